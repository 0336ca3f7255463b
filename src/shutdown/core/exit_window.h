// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quillora {

class PowerControl;

// The only code that shuts the computer down, restarts it or logs the user off. Force adds the
// platform's force flag: running programs are closed without being asked to save.
void shutdownComputer(PowerControl& power, bool force);
void restartComputer(PowerControl& power, bool force);
// Logging off needs no privilege: the privilege step is never taken.
void logOffUser(PowerControl& power, bool force);

} // namespace quillora
