// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace quillora {

// Diagnostics of the sound card's capture and playback: "quillora.sound".
Q_DECLARE_LOGGING_CATEGORY(soundLog)

} // namespace quillora
