// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/installation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

namespace quillora {

namespace {

// Copies the trimmed text only when the key exists and is not blank, so a line such as "ProbeUrl=
// " keeps the built-in default.
void take(const QSettings& file, const char* key, QString& field) {
    const QVariant value = file.value(QLatin1String(key));
    if (value.isValid() && !value.toString().trimmed().isEmpty())
        field = value.toString().trimmed();
}

// Refuses one value: it goes back to its default, and the message names both.
void refuse(QString& field, const QString& fallback, const QString& what, QStringList& refusals) {
    // %1 is the setting's description, %2 the refused value, %3 the default. The field is replaced
    // only after the message is built, so the message still shows the old value.
    refusals << QStringLiteral("安装设置中的%1“%2”无效，将使用“%3”。").arg(what, field, fallback);
    field = fallback;
}

} // namespace

InstallationSettings loadInstallationSettings(const QString& programFolder) {
    InstallationSettings settings;
    // A non-empty QUILLORA_INSTALLATION wins over the file in the program folder.
    QString path = qEnvironmentVariable("QUILLORA_INSTALLATION");
    if (path.isEmpty())
        path = QDir(programFolder).filePath(QStringLiteral("installation.ini"));
    // A missing path, or a directory at it, leaves every default.
    if (!QFileInfo(path).isFile())
        return settings;
    const QSettings file(path, QSettings::IniFormat);
    // A file QSettings reports as malformed gives no partial reading: all defaults stay.
    if (file.status() != QSettings::NoError)
        return settings;
    take(file, "ProbeUrl", settings.probeUrl);
    take(file, "StationSite", settings.stationSite);
    take(file, "MakerHomePage", settings.makerHomePage);
    take(file, "MakerMailAddress", settings.makerMailAddress);
    take(file, "CaptureSource", settings.captureSource);
    take(file, "PowerActions", settings.powerActions);
    // Here an empty value means something: no directory.
    if (file.contains(QStringLiteral("StationDirectory")))
        settings.stationDirectory =
            file.value(QStringLiteral("StationDirectory")).toString().trimmed();
    if (file.contains(QStringLiteral("PodcastDirectory")))
        settings.podcastDirectory =
            file.value(QStringLiteral("PodcastDirectory")).toString().trimmed();
    return settings;
}

bool isWebPageAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool isPlainMailAddress(const QString& address) {
    // Letters, digits and . _ % + - before the "@", a dotted host name after it: nothing that a
    // mail program would read as a header, an attachment or another recipient.
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    return plain.match(address).hasMatch();
}

// Any scheme is accepted. QUrl::port() gives -1 when no port is written, and a port of 0 is
// refused.
bool isProbeAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const int port = url.port();
    return url.isValid() && !url.host().isEmpty() && (port == -1 || (port >= 1 && port <= 65535));
}

QStringList refuseUnusableSettings(InstallationSettings& settings) {
    // The fallbacks come from a freshly built InstallationSettings. stationSite, captureSource,
    // powerActions and stationDirectory are not checked here.
    const InstallationSettings defaults;
    QStringList refusals;
    if (!isProbeAddress(settings.probeUrl))
        refuse(settings.probeUrl, defaults.probeUrl, QStringLiteral("联网检测地址 ProbeUrl"),
               refusals);
    if (!isWebPageAddress(settings.makerHomePage))
        refuse(settings.makerHomePage, defaults.makerHomePage,
               QStringLiteral("主页地址 MakerHomePage"), refusals);
    if (!isPlainMailAddress(settings.makerMailAddress))
        refuse(settings.makerMailAddress, defaults.makerMailAddress,
               QStringLiteral("邮件地址 MakerMailAddress"), refusals);
    // An empty podcast directory is kept, since empty switches the search off rather than being
    // unusable.
    if (!settings.podcastDirectory.isEmpty() && !isWebPageAddress(settings.podcastDirectory))
        refuse(settings.podcastDirectory, defaults.podcastDirectory,
               QStringLiteral("播客目录地址 PodcastDirectory"), refusals);
    return refusals;
}

} // namespace quillora
