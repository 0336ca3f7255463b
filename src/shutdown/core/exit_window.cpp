// SPDX-License-Identifier: GPL-3.0-or-later
#include "shutdown/core/exit_window.h"

#include "platform/power_control.h"

namespace quillora {

namespace {

// Shutdown and restart share this path: force is ORed into the action flags, and the shutdown
// privilege is enabled with those same flags only when the platform says that step applies, before
// the exit call.
void exitWithPrivilege(PowerControl& power, unsigned action, bool force) {
    const unsigned flags = force ? action | kExitForce : action;
    if (power.privilegeStepApplies())
        power.enableShutdownPrivilege(flags);
    power.exitWindows(flags);
}

} // namespace

void shutdownComputer(PowerControl& power, bool force) {
    exitWithPrivilege(power, kExitShutdown, force);
}

void restartComputer(PowerControl& power, bool force) {
    exitWithPrivilege(power, kExitReboot, force);
}

void logOffUser(PowerControl& power, bool force) {
    power.exitWindows(force ? kExitLogOff | kExitForce : kExitLogOff);
}

} // namespace quillora
