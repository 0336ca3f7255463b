// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock.h"
#include "platform/connection_probe.h"
#include "platform/desktop_session.h"
#include "platform/dialogs.h"
#include "platform/instance_lock.h"
#include "platform/mci/mci.h"
#include "platform/mci/recording_encoder.h"
#include "platform/media_player.h"
#include "platform/power_control.h"
#include "platform/process_control.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/voice_recorder.h"

#include <memory>

namespace quillora {

struct InstallationSettings;

// Every platform service the program's logic calls, chosen in one place: the desktop set for
// the program, fakes for the tests.
struct Platform {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<ConnectionProbe> probe;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<ProcessControl> process;
    std::unique_ptr<DesktopSession> session;
    std::unique_ptr<Mci> mci;
    // Saves recordings in the formats other than WAV, off the user-interface thread.
    std::unique_ptr<RecordingEncoder> encoder;
    std::unique_ptr<MediaPlayer> mediaPlayer;
    std::unique_ptr<PowerControl> power;
    std::unique_ptr<InstanceLock> instance;
    // Records the learner's voice for shadowing, and plays it back.
    std::unique_ptr<VoiceRecorder> voiceRecorder;
    // Where recordings are kept on disk while they are made (the capture spools).
    QString spoolFolder;
};

// Started offline, the program's probe finds no connection without trying one.
Platform makeDesktopPlatform(const InstallationSettings& installation, bool startOffline = false);

} // namespace quillora
