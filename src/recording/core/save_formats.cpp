// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/save_formats.h"

#include "product/titles.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace quillora {

namespace {

// A format missing from the table falls back to its first entry, WAV.
const SaveFormatType& typeOf(SaveFormat format) {
    for (const SaveFormatType& type : kSaveFormats)
        if (type.format == format)
            return type;
    return kSaveFormats.front();
}

} // namespace

QString extensionOf(SaveFormat format) {
    return typeOf(format).extension;
}

SaveFormat saveFormatOfFileName(const QString& fileName) {
    // QFileInfo::suffix is the text after the last dot of the file name, so "a.tar.FLAC" gives
    // "FLAC", which matches flac. No suffix, or an unknown one, gives WAV.
    const QString suffix = QFileInfo(fileName).suffix();
    for (const SaveFormatType& type : kSaveFormats)
        if (suffix.compare(type.extension, Qt::CaseInsensitive) == 0)
            return type.format;
    return SaveFormat::Wav;
}

QString withExtensionOf(const QString& fileName, SaveFormat format) {
    const QFileInfo name(fileName);
    // The suffix and its dot are cut off by length, so "a.wav" as FLAC gives "a" plus ".flac". A
    // name without a suffix is kept whole, and "a" gives "a.flac".
    const QString base = name.suffix().isEmpty()
                             ? fileName
                             : fileName.left(fileName.size() - name.suffix().size() - 1);
    return base + QLatin1Char('.') + extensionOf(format);
}

QString saveDialogFilter() {
    QStringList pairs;
    // Descriptions and patterns alternate, giving "WAV file (*.wav*)|*.wav|FLAC file
    // (*.flac)|*.flac|..." in table order.
    for (const SaveFormatType& type : kSaveFormats)
        pairs << type.description << QStringLiteral("*.") + type.extension;
    return pairs.join(QLatin1Char('|'));
}

// The Id128 form is 32 hex digits without braces or dashes, so the name stays a plain file name.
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

// The lines break with "\r\n", and the path is shown with the platform's separators.
QString saveFailureText(const QString& path, const QString& reason) {
    return QStringLiteral("保存文件失败，文件名是: ") + QDir::toNativeSeparators(path) +
           QStringLiteral("\r\n原因: ") + reason + QStringLiteral("\r\n录音已保留，可以再次保存。");
}

} // namespace quillora
