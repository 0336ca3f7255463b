// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

namespace quillora {

// What the learner typed for one sentence of a recording.
struct DictationEntry {
    // The sentence's place in the transcript and its start, which together name it.
    int cueIndex = 0;
    qint64 startMs = 0;
    // The sentence's words when typed: names it still when an approximate alignment moved it.
    QString reference;
    QString typed;
    friend bool operator==(const DictationEntry&, const DictationEntry&) = default;
};

// The dictation typed for a recording, kept beside it in "<recording>.dictation.json" (for
// "lesson 3.mp3", "lesson 3.mp3.dictation.json"), each change written at once and durably: a
// crash or a power cut afterwards keeps it. A damaged file is moved aside to "<file>.bad" and
// said, never written over. Where the recording's folder cannot be written (a disc, a read-only
// share) the file goes to the fallback folder instead, named after the recording's path.
class DictationStore {
public:
    explicit DictationStore(QString recordingPath, QString fallbackFolder = {});

    static QString besidePath(const QString& recordingPath);
    QString fallbackPath() const;
    // Where the dictation is read from and written to now.
    QString filePath() const { return current_; }

    // Reads what was typed before; nothing (and no problem) when there is no file.
    void load();
    const QVector<DictationEntry>& entries() const { return entries_; }
    // The text typed for the sentence: the entry with its index and start, or with its index and
    // the same reference words; empty when there is none.
    QString typed(int cueIndex, qint64 startMs, const QString& reference = {}) const;
    // Keeps the text typed for a sentence (an empty text forgets it) and writes the file; false,
    // with problem() saying why and nothing changed, when it could not be written anywhere.
    bool setTyped(int cueIndex, qint64 startMs, const QString& reference, const QString& typed);
    // What went wrong with the file, in words for the learner; empty when nothing did.
    QString problem() const { return problem_; }

private:
    int indexOf(int cueIndex, qint64 startMs, const QString& reference) const;
    bool readFrom(const QString& path);
    bool writeTo(const QString& path, const QVector<DictationEntry>& entries);
    void setAside(const QString& path);

    QString recordingPath_;
    QString fallbackFolder_;
    QString current_;
    // False once the file beside the recording could neither be read nor moved aside: writing
    // there would lose what it holds.
    bool besideWritable_ = true;
    QVector<DictationEntry> entries_;
    QString problem_;
};

} // namespace quillora
