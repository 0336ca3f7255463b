// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/left_recordings.h"

#include "platform/desktop_session.h"
#include "platform/mci/mci.h"
#include "platform/mci/recording_encoder.h"
#include "recording/core/save_formats.h"
#include "recording/core/user_asker.h"

#include <QDir>
#include <QFile>

namespace quillora {

// Whole seconds only, the rest is dropped. Example: 3725400 ms is 3725 s, so hours 1, minutes 62 %
// 60 = 2, seconds 5, giving "1小时2分5秒". Once there are hours, minutes show even when zero
// ("1小时0分0秒"), and under a second gives "0秒".
QString recordingLengthText(qint64 milliseconds) {
    const qint64 seconds = milliseconds / 1000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString secondsText = QStringLiteral("%1秒").arg(seconds % 60);
    if (hours > 0)
        return QStringLiteral("%1小时%2分").arg(hours).arg(minutes) + secondsText;
    if (minutes > 0)
        return QStringLiteral("%1分").arg(minutes) + secondsText;
    return secondsText;
}

LeftRecordingsOffer::LeftRecordingsOffer(LeftRecordingsServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

void LeftRecordingsOffer::start() {
    // Without a spool folder nothing is collected, and offerNext emits finished at once.
    if (!services_.spoolFolder.isEmpty())
        waiting_ = collectLeftCaptures(services_.spoolFolder);
    offerNext();
}

void LeftRecordingsOffer::offerNext() {
    // Every path of an offer ends back here. When the session is ending, the captures still
    // waiting stay on disk for the next start.
    if (waiting_.isEmpty() || services_.session.isEnding()) {
        Q_EMIT finished();
        return;
    }
    // Taken off the front, so each capture is offered once per run and one question is open at a
    // time.
    offer(waiting_.takeFirst());
}

void LeftRecordingsOffer::offer(const LeftCapture& capture) {
    const QString question = QStringLiteral("发现上次未保存的录音（%1），是否保存？")
                                 .arg(recordingLengthText(capture.milliseconds()));
    // The capture is held by value in the callbacks, since it has already left waiting_.
    services_.asker.askYesNo(question, [this, capture](bool yes) {
        // The answer is checked again: a box closed by the session's end must neither delete nor
        // save.
        if (services_.session.isEnding()) {
            offerNext();
            return;
        }
        if (!yes) {
            QFile::remove(capture.path);
            offerNext();
            return;
        }
        FileDialogSetup setup;
        setup.title = QStringLiteral("保存录音文件");
        setup.folder = services_.recordingsFolder;
        setup.fileName = QStringLiteral("录音_%1.wav")
                             .arg(capture.modified.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")));
        setup.filter = saveDialogFilter();
        setup.confirmOverwrite = true;
        services_.asker.askSaveFile(setup, [this, capture](const std::optional<QString>& chosen) {
            saveAs(capture, chosen);
        });
    });
}

void LeftRecordingsOffer::saveAs(const LeftCapture& capture, const std::optional<QString>& chosen) {
    if (!chosen || chosen->isEmpty()) {
        offerNext(); // kept: asked again at the next start
        return;
    }
    // An encoding calls offerNext itself when it ends, so this returns without moving on.
    if (saveFormatOfFileName(*chosen) != SaveFormat::Wav) {
        encode(capture, *chosen);
        return;
    }
    // The spool file is removed only on mci::kOk; otherwise it stays to be offered again.
    if (saveCaptureFile(capture.path, *chosen, capture.format) == mci::kOk)
        QFile::remove(capture.path);
    else
        sayNotSaved(*chosen, QString());
    offerNext();
}

void LeftRecordingsOffer::encode(const LeftCapture& capture, const QString& path) {
    setSavingText(savingProgressText(0));
    const EncodingJob job{.capture = capture.path,
                          .target = path,
                          .format = saveFormatOfFileName(path),
                          .tags = recordingTags(QString(), capture.modified)};
    services_.encoder.start(
        job, this, [this](int percent) { setSavingText(savingProgressText(percent)); },
        [this, job](const QString& error) {
            setSavingText({});
            // An empty error means the file was written, and only then does the spool copy go.
            if (error.isEmpty())
                QFile::remove(job.capture);
            else
                sayNotSaved(job.target, error);
            offerNext();
        });
}

void LeftRecordingsOffer::sayNotSaved(const QString& path, const QString& reason) {
    // The WAV path passes no reason, so the reason line is left out.
    services_.asker.tell(
        QStringLiteral("保存文件失败，文件名是: ") + path +
            (reason.isEmpty() ? QString() : QStringLiteral("\r\n原因: ") + reason) +
            QStringLiteral("\r\n录音已保留，下次启动时会再次询问。"),
        BoxIcon::Warning);
}

void LeftRecordingsOffer::setSavingText(const QString& text) {
    // Emits only on a real change, so repeated progress percentages send no duplicate signal.
    if (savingText_ != text)
        Q_EMIT savingTextChanged(savingText_ = text);
}

} // namespace quillora
