#pragma once

#include <QString>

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
};

inline const QString kBuiltinSite = QStringLiteral("builtin");

// Reads installation.ini from the program folder, or the file named by the environment variable
// QUILLORA_INSTALLATION when it is set. Missing keys, a missing file or an unreadable one leave
// the defaults.
InstallationSettings loadInstallationSettings(const QString& programFolder);

} // namespace quillora
