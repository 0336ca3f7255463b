// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "schedule/core/listening_schedule.h"

#include <QByteArray>
#include <QString>

namespace quillora {

inline const QString kScheduleFileName = QStringLiteral("ZarudEdad.ini");

// Text in code page 936 (GBK), as the schedule file is read by the tools that use it; a
// character the code page lacks becomes "?".
QByteArray toCodePage936(const QString& text);

// The schedule file's bytes: a line per plan, startText TAB endText TAB stationName, each ended
// by CR LF; an empty schedule is zero bytes.
QByteArray scheduleFileBytes(const ListeningSchedule& schedule);

// Writes the whole schedule to path, replacing what the file held. The reason on failure.
struct SaveOutcome {
    bool saved = true;
    QString reason;
};
SaveOutcome saveSchedule(const ListeningSchedule& schedule, const QString& path);

} // namespace quillora
