// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/shadowing_attempts.h"

#include "platform/private_folder.h"
#include "player/core/learner_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace quillora {

namespace {

// An attempt may have started this much before the sentence it belongs to.
constexpr qint64 kEarlierStartMs = 300;

QString attemptName(qint64 sentenceStartMs) {
    // Zero-padded to nine digits: a start of 12340 gives "sentence-000012340.wav"; a longer start
    // just takes more digits.
    return QStringLiteral("sentence-%1.wav").arg(sentenceStartMs, 9, 10, QLatin1Char('0'));
}

std::optional<qint64> startOfName(const QString& name) {
    // One to twelve digits, padded or not; any other name is not an attempt.
    static const QRegularExpression pattern(QStringLiteral("^sentence-(\\d{1,12})\\.wav$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

// A folder that exists or could be made, where files can be made.
bool writableFolder(const QString& folder) {
    // mkpath makes the folder where it is missing; the writable check then decides whether it can
    // be used.
    return QDir().mkpath(folder) && QFileInfo(folder).isWritable();
}

} // namespace

ShadowingAttempts::ShadowingAttempts(QString recordingPath, QString fallbackFolder)
    : recordingPath_(std::move(recordingPath)), fallbackFolder_(std::move(fallbackFolder)) {}

QString ShadowingAttempts::besideFolder(const QString& recordingPath) {
    return recordingPath + QStringLiteral(".shadowing");
}

QString ShadowingAttempts::fallbackFolderPath() const {
    return fallbackPathFor(recordingPath_, fallbackFolder_, QStringLiteral(".shadowing"));
}

QVector<ShadowingAttempt> ShadowingAttempts::readFolder(const QString& folder) const {
    QVector<ShadowingAttempt> found;
    // An empty path, as when there is no fallback folder, holds nothing.
    if (folder.isEmpty())
        return found;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("sentence-*.wav")}, QDir::Files);
    // Files the glob lets through but the strict pattern does not, such as "sentence-x.wav", are
    // skipped.
    for (const QFileInfo& file : files)
        if (const auto start = startOfName(file.fileName()))
            found.append({*start, file.absoluteFilePath(), file.lastModified()});
    return found;
}

// Where both folders hold an attempt at the same start, the newer one is the last.
void ShadowingAttempts::load() {
    attempts_.clear();
    if (recordingPath_.isEmpty())
        return;
    QVector<ShadowingAttempt> all =
        readFolder(besideFolder(recordingPath_)) + readFolder(fallbackFolderPath());
    // By start, and for one start the newest first, so the loop below keeps only the newest of
    // each: two attempts at 12340 from both folders leave the later one.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return a.sentenceStartMs != b.sentenceStartMs ? a.sentenceStartMs < b.sentenceStartMs
                                                      : a.made > b.made;
    });
    for (const ShadowingAttempt& attempt : all)
        if (attempts_.isEmpty() || attempts_.last().sentenceStartMs != attempt.sentenceStartMs)
            attempts_.append(attempt);
}

QVector<ShadowingAttempt> ShadowingAttempts::attemptsAt(const Span& sentence) const {
    QVector<ShadowingAttempt> at;
    for (const ShadowingAttempt& attempt : attempts_)
        if (attempt.sentenceStartMs >= sentence.startMs - kEarlierStartMs &&
            attempt.sentenceStartMs < std::max(sentence.endMs, sentence.startMs + 1))
            at.append(attempt);
    return at;
}

std::optional<ShadowingAttempt> ShadowingAttempts::attemptAt(const Span& sentence) const {
    const QVector<ShadowingAttempt> at = attemptsAt(sentence);
    if (at.isEmpty())
        return std::nullopt;
    // The start nearest the sentence's wins; on a tie min_element keeps the first, which is the
    // earlier start, as attempts_ is sorted.
    return *std::min_element(at.begin(), at.end(), [&](const auto& a, const auto& b) {
        return std::abs(a.sentenceStartMs - sentence.startMs) <
               std::abs(b.sentenceStartMs - sentence.startMs);
    });
}

QString ShadowingAttempts::pathForNew(const Span& sentence) {
    // Cleared on each call, so problem() speaks only of the last one.
    problem_.clear();
    if (recordingPath_.isEmpty())
        return {};
    const QString beside = besideFolder(recordingPath_);
    // The folder beside the recording is used whenever it can be written; the fallback only
    // otherwise.
    if (writableFolder(beside))
        return QDir(beside).filePath(attemptName(sentence.startMs));
    // The learner's own attempts kept in the learner's data are theirs alone.
    const QString fallback = fallbackFolderPath();
    if (!fallback.isEmpty() && makePrivateFolder(fallback) && writableFolder(fallback))
        return QDir(fallback).filePath(attemptName(sentence.startMs));
    // The message names the folder beside the recording.
    problem_ = QStringLiteral("无法保存跟读录音：%1 无法写入").arg(beside);
    return {};
}

void ShadowingAttempts::keep(const Span& sentence, const QString& path) {
    // Absolute, to compare with the absolute paths readFolder records.
    const QString kept = QFileInfo(path).absoluteFilePath();
    for (const ShadowingAttempt& earlier : attemptsAt(sentence))
        if (earlier.path != kept)
            QFile::remove(earlier.path);
    // Read again, so the list holds the new file and none of the removed ones.
    load();
}

} // namespace quillora
