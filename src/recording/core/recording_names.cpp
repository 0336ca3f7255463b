// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/recording_names.h"

#include "platform/date_time_text.h"

namespace quillora {

namespace {

// For example, "a b/c:d" with '-' for the colon becomes "a_b-c-d.wav".
QString fileNameOf(QString text, QChar colonBecomes) {
    text.replace(QLatin1Char(':'), colonBecomes);
    text.replace(QLatin1Char(' '), QLatin1Char('_'));
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    return text + QStringLiteral(".wav");
}

bool late(const QDateTime& planned, const QDateTime& real) {
    // Counts as late only when both times are valid and the real one is more than kLateStepSeconds
    // after the planned one; a delay of exactly that margin is on time.
    return planned.isValid() && real.isValid() && real > planned.addSecs(kLateStepSeconds);
}

// The times the recording really holds: the programmed ones, unless a step ran late.
QString span(const RecordingSettings& settings, const DateTimeText& form) {
    // Each end is chosen separately, so a late start can pair with an on-time stop.
    const QDateTime start =
        late(settings.startTime, settings.startedAt) ? settings.startedAt : settings.startTime;
    const QDateTime stop =
        late(settings.stopTime, settings.stoppedAt) ? settings.stoppedAt : settings.stopTime;
    return form.text(start) + QStringLiteral("到") + form.text(stop);
}

} // namespace

QString scheduleLines(const RecordingSettings& settings, const DateTimeText& form) {
    return QStringLiteral("Start time:  ") + form.text(settings.startTime) +
           QStringLiteral("\r\nStop time:  ") + form.text(settings.stopTime);
}

QString suggestedSaveName(const RecordingSettings& settings, const DateTimeText& form) {
    // A MIDI file name takes precedence over the generated one. The replace is case-sensitive and
    // hits every "MID" in the name, so "song.MID" becomes "song.wav".
    if (!settings.midiFileName.isEmpty()) {
        QString name = settings.midiFileName;
        return name.replace(QStringLiteral("MID"), QStringLiteral("wav"));
    }
    // The save name turns colons into '-'; automaticSaveName uses '.' instead.
    return fileNameOf(kMainRecordingPrefix + span(settings, form), QLatin1Char('-'));
}

QString lateStartNote(const RecordingSettings& settings, const DateTimeText& form) {
    // Empty when the start was on time or either time is invalid; otherwise a single CRLF-ended
    // line.
    if (!late(settings.startTime, settings.startedAt))
        return QString();
    return QStringLiteral("计划录音开始晚了：原定 %1 开始，实际从 %2 才开始录音。\r\n")
        .arg(form.text(settings.startTime), form.text(settings.startedAt));
}

QString automaticSaveName(const QString& prefix, const RecordingSettings& settings,
                          const DateTimeText& form) {
    return fileNameOf(prefix + span(settings, form), QLatin1Char('.'));
}

} // namespace quillora
