// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/mci/wave_device.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace quillora {

// A capture spool that a run of the program left behind when it ended without cleaning up.
struct LeftCapture {
    QString path;
    qint64 frames = 0;
    WaveFormat format;
    QDateTime modified;

    qint64 milliseconds() const { return frames * 1000 / format.sampleRate; }
};

// Makes the sizes in a WAV file's header agree with the sound the file holds: a capture cut off
// before its header was last written plays to its end. Cuts off a partial frame at the end.
// False when the file is not a WAV file of whole chunks up to its sound.
bool repairWaveHeader(const QString& path, qint64* frames = nullptr, WaveFormat* format = nullptr);

// The spools in folder that no running device holds, newest first, with their headers repaired.
// Spools that hold no sound are removed; files that are no WAV file are left alone. What earlier
// runs left half made goes first: the files of saves they listed (see PartialFile) and copies of
// spools they did not finish.
QList<LeftCapture> collectLeftCaptures(const QString& folder);

} // namespace quillora
