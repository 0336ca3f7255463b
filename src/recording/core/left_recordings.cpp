// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/left_recordings.h"

#include "platform/desktop_session.h"
#include "platform/dialogs.h"
#include "platform/mci/left_captures.h"
#include "platform/mci/mci.h"
#include "product/titles.h"

#include <QDir>
#include <QFile>

namespace quillora {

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

namespace {

void offer(Dialogs& dialogs, const DesktopSession& session, const LeftCapture& capture,
           const QString& recordingsFolder) {
    const QString question = QStringLiteral("发现上次未保存的录音（%1），是否保存？")
                                 .arg(recordingLengthText(capture.milliseconds()));
    const bool yes = dialogs.question(question, kApplicationTitle);
    if (session.isEnding())
        return;
    if (!yes) {
        QFile::remove(capture.path);
        return;
    }
    FileDialogSetup setup;
    setup.title = QStringLiteral("保存录音文件");
    setup.folder = recordingsFolder;
    setup.fileName = QStringLiteral("录音_%1.wav")
                         .arg(capture.modified.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")));
    setup.filter = QStringLiteral("WAV file (*.wav*)|*.wav");
    setup.confirmOverwrite = true;
    const auto chosen = dialogs.saveFile(setup);
    if (!chosen || chosen->isEmpty())
        return; // kept: asked again at the next start
    if (saveCaptureFile(capture.path, *chosen, capture.format) != mci::kOk) {
        dialogs.message(QStringLiteral("保存文件失败，文件名是: ") + *chosen +
                            QStringLiteral("\r\n录音已保留，下次启动时会再次询问。"),
                        kApplicationTitle, BoxIcon::Warning);
        return;
    }
    QFile::remove(capture.path);
}

} // namespace

void offerLeftRecordings(Dialogs& dialogs, const DesktopSession& session,
                         const QString& spoolFolder, const QString& recordingsFolder) {
    if (spoolFolder.isEmpty())
        return;
    for (const LeftCapture& capture : collectLeftCaptures(spoolFolder)) {
        if (session.isEnding())
            return;
        offer(dialogs, session, capture, recordingsFolder);
    }
}

} // namespace quillora
