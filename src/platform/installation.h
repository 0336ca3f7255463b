// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace quillora {

// Values chosen when the program is installed, read once at start.
struct InstallationSettings {
    QString probeUrl = QStringLiteral("http://www.baidu.com/");
    // "builtin": the program serves its own station site on a loopback port.
    QString stationSite = QStringLiteral("builtin");
    QString makerHomePage = QStringLiteral("https://quillora.invalid/");
    QString makerMailAddress = QStringLiteral("quillora@quillora.invalid");
    // The sound server source the recorder records: what the speakers play by default.
    QString captureSource = QStringLiteral("@DEFAULT_MONITOR@");
    // "system": the shutdown timer's actions go to the system; "dry-run": they are only written
    // to standard error, for trying the program out.
    QString powerActions = QStringLiteral("system");
    // The public station directory the built-in site searches; empty switches the search off.
    QString stationDirectory = QStringLiteral("https://all.api.radio-browser.info");
    // The podcast directory's search address, answering in the iTunes Search API's form; empty
    // switches 搜索播客 off.
    QString podcastDirectory = QStringLiteral("https://itunes.apple.com/search");
};

inline const QString kBuiltinSite = QStringLiteral("builtin");

// Reads installation.ini from the program folder, or the file named by the environment variable
// QUILLORA_INSTALLATION when it is set. Missing keys, a missing file or an unreadable one leave
// the defaults.
InstallationSettings loadInstallationSettings(const QString& programFolder);

// An http or https address with a host: the only pages the program hands to the desktop.
bool isWebPageAddress(const QString& address);
// A plain mail address, local part "@" domain, that a "mailto:" link carries and nothing more.
bool isPlainMailAddress(const QString& address);
// A probe address names a host and, when it gives one, a port from 1 to 65535.
bool isProbeAddress(const QString& address);

// Puts every value that cannot be used back to its default: a probe address that cannot be
// probed, a home page or podcast directory that is not a web address, a mail address that is
// not plain. Gives one
// message for each, for the user to be told once.
QStringList refuseUnusableSettings(InstallationSettings& settings);

} // namespace quillora
