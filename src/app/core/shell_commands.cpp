// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/shell_commands.h"

#include "platform/shell.h"
#include "player/core/recording_formats.h"
#include "recording/core/user_asker.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace quillora {

void openWebPage(Shell& shell, const QString& url) {
    shell.openUrl(url);
}

void showHelpFile(Shell& shell, const QString& programFolder) {
    shell.startProgram(QStringLiteral("xdg-open"), {QDir(programFolder).filePath(kHelpFileName)});
}

void openFolder(Shell& shell, const QString& folder) {
    shell.openUrl(QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded));
}

namespace {

void playChosenRecording(UserAsker& asker, const std::optional<QString>& chosen,
                         const std::function<void(const QString&)>& play) {
    if (!chosen || chosen->isEmpty())
        return; // cancelled: nothing happens
    const QFileInfo file(*chosen);
    if (!file.isFile() || !file.isReadable()) {
        asker.tell(QStringLiteral("无法打开录音文件“%1”：%2")
                       .arg(QDir::toNativeSeparators(*chosen), file.exists()
                                                                   ? QStringLiteral("没有读取权限")
                                                                   : QStringLiteral("文件不存在")),
                   BoxIcon::Warning);
        return;
    }
    play(file.absoluteFilePath());
}

} // namespace

void openRecordingFile(UserAsker& asker, const QString& recordingsFolder,
                       std::function<void(const QString&)> play) {
    FileDialogSetup setup;
    setup.title = QStringLiteral("打开录音文件");
    setup.folder = recordingsFolder;
    setup.filter = recordingFileFilter();
    asker.askOpenFile(setup,
                      [&asker, play = std::move(play)](const std::optional<QString>& chosen) {
                          playChosenRecording(asker, chosen, play);
                      });
}

QString aboutVersionText(const QString& version) {
    QStringList parts = version.split(QLatin1Char('.'));
    while (parts.size() < 3)
        parts << QStringLiteral("0");
    QStringList numbers;
    for (int part = 0; part < 3; ++part)
        numbers << QString::number(parts[part].toInt());
    return numbers.join(QLatin1Char('.'));
}

} // namespace quillora
