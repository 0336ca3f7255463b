#include "platform/installation.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace quillora {

namespace {

void take(const QSettings& file, const char* key, QString& field) {
    const QVariant value = file.value(QLatin1String(key));
    if (value.isValid() && !value.toString().trimmed().isEmpty())
        field = value.toString().trimmed();
}

} // namespace

InstallationSettings loadInstallationSettings(const QString& programFolder) {
    InstallationSettings settings;
    QString path = qEnvironmentVariable("QUILLORA_INSTALLATION");
    if (path.isEmpty())
        path = QDir(programFolder).filePath(QStringLiteral("installation.ini"));
    if (!QFileInfo(path).isFile())
        return settings;
    const QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return settings;
    take(file, "ProbeUrl", settings.ProbeUrl);
    take(file, "StationSite", settings.StationSite);
    take(file, "MakerHomePage", settings.MakerHomePage);
    take(file, "MakerMailAddress", settings.MakerMailAddress);
    take(file, "CaptureSource", settings.CaptureSource);
    take(file, "PowerActions", settings.PowerActions);
    // Here an empty value means something: no directory.
    if (file.contains(QStringLiteral("StationDirectory")))
        settings.StationDirectory =
            file.value(QStringLiteral("StationDirectory")).toString().trimmed();
    return settings;
}

} // namespace quillora
