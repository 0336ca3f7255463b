// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/recording_names.h"

#include "platform/date_time_text.h"

namespace quillora {

namespace {

QString fileNameOf(QString text, QChar colonBecomes) {
    text.replace(QLatin1Char(':'), colonBecomes);
    text.replace(QLatin1Char(' '), QLatin1Char('_'));
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    return text + QStringLiteral(".wav");
}

QString span(const RecordingSettings& settings, const DateTimeText& form) {
    return form.text(settings.startTime) + QStringLiteral("到") + form.text(settings.stopTime);
}

} // namespace

QString scheduleLines(const RecordingSettings& settings, const DateTimeText& form) {
    return QStringLiteral("Start time:  ") + form.text(settings.startTime) +
           QStringLiteral("\r\nStop time:  ") + form.text(settings.stopTime);
}

QString suggestedSaveName(const RecordingSettings& settings, const DateTimeText& form) {
    if (!settings.midiFileName.isEmpty()) {
        QString name = settings.midiFileName;
        return name.replace(QStringLiteral("MID"), QStringLiteral("wav"));
    }
    return fileNameOf(kMainRecordingPrefix + span(settings, form), QLatin1Char('-'));
}

QString automaticSaveName(const QString& prefix, const RecordingSettings& settings,
                          const DateTimeText& form) {
    return fileNameOf(prefix + span(settings, form), QLatin1Char('.'));
}

} // namespace quillora
