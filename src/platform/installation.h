#pragma once

#include <QString>

namespace quillora {

// Values chosen when the program is installed, read once at start.
struct InstallationSettings {
    QString ProbeUrl = QStringLiteral("http://www.baidu.com/");
    // "builtin": the program serves its own station site on a loopback port.
    QString StationSite = QStringLiteral("builtin");
    QString MakerHomePage = QStringLiteral("https://quillora.invalid/");
    QString MakerMailAddress = QStringLiteral("quillora@quillora.invalid");
    // The sound server source the recorder records: what the speakers play by default.
    QString CaptureSource = QStringLiteral("@DEFAULT_MONITOR@");
    // "system": the shutdown timer's actions go to the system; "dry-run": they are only written
    // to standard error, for trying the program out.
    QString PowerActions = QStringLiteral("system");
    // The public station directory the built-in site searches; empty switches the search off.
    QString StationDirectory = QStringLiteral("https://all.api.radio-browser.info");
};

inline const QString kBuiltinSite = QStringLiteral("builtin");

// Reads installation.ini from the program folder, or the file named by the environment variable
// QUILLORA_INSTALLATION when it is set. Missing keys, a missing file or an unreadable one leave
// the defaults.
InstallationSettings loadInstallationSettings(const QString& programFolder);

} // namespace quillora
