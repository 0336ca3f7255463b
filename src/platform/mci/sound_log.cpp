// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/sound_log.h"

namespace quillora {

Q_LOGGING_CATEGORY(soundLog, "quillora.sound")

} // namespace quillora
