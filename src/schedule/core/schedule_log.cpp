// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/core/schedule_log.h"

namespace quillora {

Q_LOGGING_CATEGORY(scheduleLog, "quillora.schedule")

} // namespace quillora
