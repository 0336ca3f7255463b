// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/save_formats.h"

#include "product/titles.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace quillora {

namespace {

QString typeDescription(SaveFormat format) {
    switch (format) {
    case SaveFormat::Wav:
        return QStringLiteral("WAV file (*.wav*)");
    case SaveFormat::Flac:
        return QStringLiteral("FLAC file (*.flac)");
    case SaveFormat::OggVorbis:
        return QStringLiteral("Ogg Vorbis file (*.ogg)");
    case SaveFormat::Opus:
        return QStringLiteral("Opus file (*.opus)");
    case SaveFormat::Mp3:
        return QStringLiteral("MP3 file (*.mp3)");
    }
    return {};
}

} // namespace

QString saveDialogFilter() {
    QStringList pairs;
    for (const SaveFormat format : kSaveFormats)
        pairs << typeDescription(format) << QStringLiteral("*.") + extensionOf(format);
    return pairs.join(QLatin1Char('|'));
}

QString withExtensionOf(const QString& fileName, SaveFormat format) {
    const QFileInfo name(fileName);
    const QString base = name.suffix().isEmpty()
                             ? fileName
                             : fileName.left(fileName.size() - name.suffix().size() - 1);
    return base + QLatin1Char('.') + extensionOf(format);
}

QString newStagingPath(const QString& spoolFolder) {
    // The spools' own name pattern, which the next start looks for.
    return QDir(spoolFolder)
        .filePath(QStringLiteral("capture-saving-%1.wav")
                      .arg(QUuid::createUuid().toString(QUuid::Id128)));
}

RecordingTags recordingTags(const QString& stationName, const QDateTime& recordedAt) {
    return RecordingTags{
        .title = stationName, .date = recordedAt.toString(Qt::ISODate), .software = kProgramName};
}

QString savingProgressText(int percent) {
    return QStringLiteral("正在保存 %1%").arg(percent);
}

QString saveFailureText(const QString& path, const QString& reason) {
    return QStringLiteral("保存文件失败，文件名是: ") + QDir::toNativeSeparators(path) +
           QStringLiteral("\r\n原因: ") + reason + QStringLiteral("\r\n录音已保留，可以再次保存。");
}

} // namespace quillora
