// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_shell.h"
#include "platform/installation.h"
#include "platform/logging.h"
#include "platform/mci/sound_server_mci.h"
#include "platform/mci/sound_server_voice_recorder.h"
#include "platform/mpv_media_player.h"
#include "platform/platform.h"
#include "platform/private_folder.h"
#include "platform/qt_desktop_session.h"
#include "platform/qt_dialogs.h"

#include <QDir>
#include <QStandardPaths>
#include <QSystemTrayIcon>

namespace quillora {

Platform makeDesktopPlatform(const InstallationSettings& installation, bool startOffline) {
    Platform platform;
    platform.clock = std::make_unique<SystemClock>();
    platform.settings = std::make_unique<QtSettingsStore>();
    if (startOffline)
        platform.probe = std::make_unique<NoConnectionProbe>();
    else
        platform.probe = std::make_unique<TcpConnectionProbe>(QUrl(installation.probeUrl));
    platform.shell = std::make_unique<DesktopShell>();
    platform.dialogs = std::make_unique<QtDialogs>();
    platform.process = std::make_unique<QtProcessControl>();
    platform.session =
        std::make_unique<QtDesktopSession>([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
    // The user's cache (captures, sentences found, directory answers) is the user's alone.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!makePrivateFolder(cache))
        qCWarning(platformLog) << "cannot make the user's cache folder private" << cache;
    // The capture is spooled in the user's cache, on disk: a long recording never sits in memory.
    platform.spoolFolder = QDir(cache).filePath(QStringLiteral("capture"));
    platform.mci =
        std::make_unique<SoundServerMci>(installation.captureSource, platform.spoolFolder);
    platform.encoder = std::make_unique<ThreadedRecordingEncoder>();
    // The learner's voice comes from the default source (a microphone, never a monitor) and is
    // spooled apart from the recorder's captures, which are offered again after a crash.
    platform.voiceRecorder = std::make_unique<SoundServerVoiceRecorder>(
        QString(), QDir(cache).filePath(QStringLiteral("voice")));
    platform.mediaPlayer = std::make_unique<MpvMediaPlayer>();
    if (installation.powerActions.compare(QStringLiteral("dry-run"), Qt::CaseInsensitive) == 0)
        platform.power = std::make_unique<DryRunPowerControl>();
    else
        platform.power = std::make_unique<LogindPowerControl>(
            QDBusConnection::systemBus(), qEnvironmentVariable("XDG_SESSION_ID"));
    platform.instance = std::make_unique<RuntimeFolderLock>();
    return platform;
}

} // namespace quillora
