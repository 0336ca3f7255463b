#pragma once

#include "platform/fakes/fakes.h"
#include "recording/core/engine.h"
#include "recording/core/recorder_model.h"

#include <gtest/gtest.h>
#include <memory>

namespace quillora::test {

// The settings window as the recorder reaches it, without a window: it keeps the times label and
// which recording option is selected, and selecting the manual option does to the record and the
// main window's Record button what that option does.
class SettingsWindowStandIn final : public SettingsWindowAccess {
public:
    SettingsWindowStandIn(RecordingSettings& settings, std::function<void(bool)> setMainRecord)
        : settings_(settings), setMainRecord_(std::move(setMainRecord)) {}

    void selectRecordImmediate() override;
    void hideTimesLabel() override { timesLabelShown = false; }
    QString timesLabel() override { return times; }
    void setTimesLabel(const QString& text) override { times = text; }
    void showModal() override { ++modalShows; }
    // The programmed option chosen, as the user chooses it.
    void selectRecordProgrammed(const QDateTime& now);

    bool programmedSelected = false;
    bool timesLabelShown = false;
    QString times;
    int modalShows = 0;

private:
    RecordingSettings& settings_;
    std::function<void(bool)> setMainRecord_;
};

// One recorder model on fake platform services.
class RecorderFixture : public ::testing::Test {
public:
    RecorderModel& model() { return *model_; }
    // The enabled states of Record, Stop, the third button and Save, as "1010".
    QString enabledStates() const;
    // Sets the device's answer to "status capture mode".
    void deviceMode(const QString& mode) { fake.mci->answers["status capture mode"] = mode; }
    // Arms a programmed recording the way the user does: the settings window's programmed option.
    void arm() { settingsWindow.selectRecordProgrammed(fake.clock->now()); }
    // A model made anew, reading dates in form.
    void remake(const DateTimeText& form);

protected:
    explicit RecorderFixture(RecorderWindowKind kind = RecorderWindowKind::Main);

    RecorderWindowKind kind_;
    fakes::FakePlatform fake;
    RecordingSettings settings;
    Engine engine{*fake.mci, *fake.dialogs, settings};
    bool programmedStepBusy = false;
    bool mainRecordEnabled = true;
    SettingsWindowStandIn settingsWindow{settings, [this](bool on) { mainRecordEnabled = on; }};
    std::unique_ptr<RecorderModel> model_;
};

} // namespace quillora::test
