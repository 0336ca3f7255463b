// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "product/titles.h"
#include "recording/core/capture_control.h"
#include "recording/core/recording_settings_model.h"
#include "recording/core/user_asker.h"
#include "support/fakes.h"

namespace quillora::test {

// A recording settings model on fake platform services, with what it is made of. The capture
// control reports through the asker, as in the program.
struct SettingsModelParts {
    SettingsModelParts() { captureControl.reportThrough(&asker); }

    fakes::FakePlatform fake;
    RecordingSettings settings;
    CaptureControl captureControl{*fake.mci, settings};
    DeferredAsker asker{*fake.dialogs, QStringLiteral("岚舟网络收音机"), kApplicationTitle};
    RecordingSettingsModel settingsModel{
        RecordingSettingsServices{.captureControl = captureControl,
                                  .settings = settings,
                                  .clock = *fake.clock,
                                  .asker = asker,
                                  .dateTimeText = DateTimeText{QStringLiteral("yyyy-M-d")},
                                  .recordingsFolder = QStringLiteral("/home/u/录音文件")}};
};

} // namespace quillora::test
