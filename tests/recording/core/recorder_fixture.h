// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recording/core/capture_control.h"
#include "recording/core/recorder_model.h"
#include "recording/core/recording_settings_model.h"
#include "recording/core/user_asker.h"
#include "settings_model_parts.h"
#include "support/fakes.h"

#include <gtest/gtest.h>
#include <memory>

namespace quillora::test {

// One recorder model on fake platform services.
class RecorderFixture : public ::testing::Test, protected SettingsModelParts {
public:
    RecorderModel& model() { return *model_; }
    // The enabled states of Record, Stop, Play and Save, as "1010".
    QString enabledStates() const;
    // Sets the device's answer to "status capture mode".
    void deviceMode(const QString& mode) { fake.mci->answers["status capture mode"] = mode; }
    // Arms a programmed recording the way the user does: the settings window's programmed option.
    void arm() { settingsModel.chooseProgrammedRecording(); }
    // Goes back to recording by hand, as the settings window's manual option does.
    void disarm() { settingsModel.chooseManualRecording(); }
    // Lets the boxes the model asked for open and be answered.
    static void settle();
    // A model made anew, reading dates in form.
    void remake(const DateTimeText& form);

protected:
    explicit RecorderFixture(RecorderWindowKind kind = RecorderWindowKind::Main);

    RecorderWindowKind kind_;
    // What the settings model asked of the main window's Record button, last.
    bool mainRecordEnabled = true;
    int settingsWindowRequests = 0;
    // Where the model keeps captures; remake() takes a new value.
    QString spoolFolder = QStringLiteral("/cache/capture");
    // The playing station's name the model is told.
    QString stationName;
    std::unique_ptr<RecorderModel> model_;
};

} // namespace quillora::test
