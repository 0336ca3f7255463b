// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/core/sound_map.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

namespace quillora {

// The learner's last recorded attempt at one sentence.
struct ShadowingAttempt {
    qint64 sentenceStartMs = 0;
    QString path;
    QDateTime made;
};

// The attempts at a recording's sentences, one sound file per sentence (the last attempt), kept
// in a folder beside the recording: "<recording>.shadowing/" (for "lesson 3.mp3",
// "lesson 3.mp3.shadowing/"), each named after its sentence's start ("sentence-000012340.wav"
// for 0:12.34). Where the recording's folder cannot be written (a disc, a read-only share) they
// go to a folder of the learner's own under the fallback folder, named after the recording's
// path. Both places are read.
class ShadowingAttempts {
public:
    explicit ShadowingAttempts(QString recordingPath = {}, QString fallbackFolder = {});

    static QString besideFolder(const QString& recordingPath);
    QString fallbackFolderPath() const;
    const QString& recordingPath() const { return recordingPath_; }

    // Reads what the folders hold now.
    void load();
    // The sentences' last attempts, by the sentences' starts.
    const QVector<ShadowingAttempt>& attempts() const { return attempts_; }
    // The last attempt at the sentence: the one that started at its start, or else the one
    // nearest it that started within the sentence or a little before it (the sentences found in
    // the pauses move a little when the shortest pause changes).
    std::optional<ShadowingAttempt> attemptAt(const Span& sentence) const;

    // Where a new attempt at the sentence is to be recorded, its folder made: beside the
    // recording where that folder can be written, else the fallback. Empty, with problem()
    // saying why, when neither can.
    QString pathForNew(const Span& sentence);
    // The new attempt at the sentence is in place at path: the earlier ones at it go.
    void keep(const Span& sentence, const QString& path);
    QString problem() const { return problem_; }

private:
    QVector<ShadowingAttempt> readFolder(const QString& folder) const;
    QVector<ShadowingAttempt> attemptsAt(const Span& sentence) const;

    QString recordingPath_;
    QString fallbackFolder_;
    QVector<ShadowingAttempt> attempts_;
    QString problem_;
};

} // namespace quillora
