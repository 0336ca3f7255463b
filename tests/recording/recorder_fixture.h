#pragma once

#include "platform/fakes/fakes.h"
#include "recording/engine.h"
#include "recording/recorder_controller.h"
#include "recording/settings_window.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace quillora::test {

// The settings window as the recorder reaches it: made on first use, hidden.
class SettingsWindowHolder final : public SettingsWindowAccess {
public:
    explicit SettingsWindowHolder(std::function<SettingsWindowServices()> services)
        : services_(std::move(services)) {}
    ~SettingsWindowHolder() override { delete window_.data(); }

    frmSettings& window() {
        if (!window_) {
            window_ = new frmSettings(services_());
            window_->Form_Load();
        }
        return *window_;
    }
    // A window made anew, as the next use after a close makes it.
    frmSettings& reload() {
        delete window_.data();
        return window();
    }
    void selectRecordImmediate() override { window().select(window().optRecordImmediate); }
    void hideTimesLabel() override { window().lblTimes->hide(); }
    QString timesLabel() override { return window().lblTimes->text(); }
    void setTimesLabel(const QString& text) override { window().lblTimes->setText(text); }
    void showModal() override { ++modalShows; }

    int modalShows = 0;

private:
    std::function<SettingsWindowServices()> services_;
    QPointer<frmSettings> window_;
};

// One recorder window's controls and controller on fake platform services.
class RecorderFixture : public ::testing::Test {
public:
    SettingsWindowServices settingsServices();
    RecorderController& controller() { return *controller_; }
    const RecorderButtons& buttons() const { return widgets.buttons; }
    // The enabled states of Record, Stop, the third button and Save, as "1010".
    QString enabledStates() const;
    // Sets the device's answer to "status capture mode".
    void deviceMode(const QString& mode) { fake.mci->answers["status capture mode"] = mode; }
    // Arms a programmed recording the way the user does: the settings window's programmed option.
    void arm() { settingsWindow.window().select(settingsWindow.window().optRecordProgrammed); }

protected:
    explicit RecorderFixture(RecorderWindowKind kind = RecorderWindowKind::Main);

    fakes::FakePlatform fake;
    RecordingSettings settings;
    Engine engine{*fake.mci, *fake.dialogs, settings};
    DateTimeText form{QStringLiteral("yyyy-M-d")};
    bool monitorBusy = false;
    bool mainRecordEnabled = true;
    QWidget window;
    RecorderWidgets widgets;
    SettingsWindowHolder settingsWindow{[this] { return settingsServices(); }};
    std::unique_ptr<RecorderController> controller_;
};

} // namespace quillora::test
