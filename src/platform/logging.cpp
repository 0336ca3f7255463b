// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/logging.h"

namespace quillora {

Q_LOGGING_CATEGORY(powerLog, "quillora.power")
Q_LOGGING_CATEGORY(platformLog, "quillora.platform")

} // namespace quillora
