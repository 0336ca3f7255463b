// SPDX-License-Identifier: GPL-3.0-or-later
#include "../core/settings_model_parts.h"
#include "recording/core/capture_control.h"
#include "recording/core/recording_settings_model.h"
#include "recording/core/settings_store_io.h"
#include "recording/core/user_asker.h"
#include "recording/ui/settings_window.h"
#include "support/fakes.h"
#include "support/widgets.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

using namespace quillora;
using quillora::test::child;

namespace {

// Builds a SettingsWindow over the RecordingSettingsModel from SettingsModelParts, with the fake
// clock at 14:05 and the programmed times at 14:20 and 14:35. The model's Record-button requests
// are kept both as the latest value and as an ordered call list. This lets a test tell an
// untouched state from a request that repeated it.
class SettingsWindowTest : public ::testing::Test, protected test::SettingsModelParts {
protected:
    SettingsWindowTest() {
        fake.clock->set(QDateTime(QDate(2009, 3, 15), QTime(14, 5, 0)));
        settings.startTime = now().addSecs(900);
        settings.stopTime = settings.startTime.addSecs(900);
        // Every request is appended in order; tests clear the list after open() so that only the
        // selection under test counts.
        QObject::connect(&model, &RecordingSettingsModel::recordButtonRequested,
                         [this](bool enabled) {
                             mainRecordEnabled = enabled;
                             mainRecordCalls << enabled;
                         });
    }
    // Because the QPointer becomes null when its window is deleted elsewhere, this delete is
    // harmless after a close that deleted the window.
    ~SettingsWindowTest() override { delete window.data(); }

    // The window made anew, as the next use after a close makes it.
    SettingsWindow& open() {
        delete window.data();
        model.refresh(); // the record may have been changed by the test
        window = new SettingsWindow(model);
        return *window;
    }
    QRadioButton* radio(const char* name) { return child<QRadioButton>(window, name); }
    // isVisibleTo the window itself tells whether the child would show, even while the window has
    // never been shown.
    bool shown(const char* name) { return child<QWidget>(window, name)->isVisibleTo(window); }
    QDateTime now() const { return fake.clock->now(); }

    // A reference to the base's model, so the tests, the signal connection and every window share
    // one object.
    RecordingSettingsModel& model = settingsModel;
    bool mainRecordEnabled = true;
    QList<bool> mainRecordCalls;
    QPointer<SettingsWindow> window;
};

} // namespace

TEST_F(SettingsWindowTest, LoadSelectsTheOptionsOfTheRecordAndNoneForOddValues) {
    // 12345 matches no rate option, so no rate is checked; 1 channel, 8 bits and no automatic save
    // select Mono, 8 bits and Option10.
    settings.sampleRate = 12345;
    settings.channelCount = 1;
    settings.bitsPerSample = 8;
    settings.automaticSave = false;
    SettingsWindow& w = open();
    for (const char* rate :
         {"optRate44100", "optRate22050", "optRate11025", "optRate8000", "optRate6000"})
        EXPECT_FALSE(radio(rate)->isChecked()) << rate;
    EXPECT_TRUE(radio("optMono")->isChecked());
    EXPECT_TRUE(radio("opt8bits")->isChecked());
    EXPECT_TRUE(radio("optRecordImmediate")->isChecked());
    EXPECT_TRUE(radio("Option10")->isChecked());
    EXPECT_FALSE(shown("frmTimes"));
    EXPECT_FALSE(w.isModal());             // modal only where the recorder shows it with exec()
    EXPECT_EQ(settings.sampleRate, 12345); // still records with the stored rate
}

// A programmed recording under way has a start in the past: showing it changes nothing.
TEST_F(SettingsWindowTest, LoadingInProgrammedModeShowsTheTimesAndLeavesThem) {
    settings.recordImmediate = false;
    settings.startTime = now().addSecs(-60);
    // The stop keeps the 14:35 set in the constructor, so the test can show that loading moves
    // neither time.
    const QDateTime stop = settings.stopTime;
    open();
    EXPECT_TRUE(shown("frmTimes"));
    EXPECT_TRUE(shown("lblTimes"));
    EXPECT_TRUE(radio("optRecordProgrammed")->isChecked());
    EXPECT_TRUE(mainRecordCalls.isEmpty());
    EXPECT_EQ(settings.startTime, now().addSecs(-60));
    EXPECT_EQ(settings.stopTime, stop);
    // The start at 14:05 minus 60 s reads 14:04 and the stop 14:35; the two lines are joined by CR
    // LF.
    EXPECT_EQ(child<QLabel>(window, "lblTimes")->text(),
              QStringLiteral("Start time:  2009-3-15 14:04:00\r\nStop time:  2009-3-15 14:35:00"));
}

TEST_F(SettingsWindowTest, FutureStartIsKeptWhenProgrammedIsChosen) {
    const QDateTime start = now().addSecs(3600);
    settings.startTime = start;
    settings.stopTime = start.addSecs(60);
    open();
    // A start at 15:05 is already in the future, so choosing programmed keeps both times exactly
    // as set.
    radio("optRecordProgrammed")->click();
    EXPECT_EQ(settings.startTime, start);
    EXPECT_EQ(settings.stopTime, start.addSecs(60));
}

TEST_F(SettingsWindowTest, CancelKeepsTheChosenRateAndReturnsToManualRecording) {
    open();
    radio("optRecordProgrammed")->click();
    radio("optRate8000")->click();
    // Clicking Cancel hides the window, goes back to manual and asks for Record enabled, yet keeps
    // the 8000 rate and sends no device command.
    child<QPushButton>(window, "cmdcancle")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(settings.sampleRate, 8000);
    EXPECT_TRUE(settings.recordImmediate);
    EXPECT_TRUE(mainRecordEnabled);
    EXPECT_TRUE(fake.mci->commands.isEmpty()); // the device gets it at the next OK or Record
}

TEST_F(SettingsWindowTest, EscIsCancelAndGivesTheRecordButtonBack) {
    open().show();
    radio("optRecordProgrammed")->click();
    ASSERT_FALSE(mainRecordEnabled);
    // Escape, sent straight to the window, must act like Cancel: hidden, manual, Record given
    // back.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(settings.recordImmediate);
    EXPECT_TRUE(mainRecordEnabled);
}

TEST_F(SettingsWindowTest, OkAppliesTheFormatAndCloses) {
    open();
    radio("optMono")->click();
    child<QPushButton>(window, "cmdOke")->click();
    // Mono at the default 16 bits and 44100 Hz: alignment is 1 × 16 / 8 = 2 and bytes per second
    // 44100 × 2 = 88200.
    EXPECT_EQ(fake.mci->commands.last(), "set capture alignment 2 bitspersample 16 samplespersec "
                                         "44100 channels 1 bytespersec 88200");
    EXPECT_FALSE(window->isVisible());
}

// Each option is selected in three ways, and its effect on the record must be applied once. Only
// the programmed option requests the Record button, once with false, and shows the times frame.
TEST_F(SettingsWindowTest, EveryOptionRunsItsBehaviourOnceHoweverItIsSelected) {
    const struct {
        const char* option;
        std::function<bool(const RecordingSettings&)> applied;
    } cases[] = {
        {"optRate22050", [](const RecordingSettings& s) { return s.sampleRate == 22050; }},
        {"optRate11025", [](const RecordingSettings& s) { return s.sampleRate == 11025; }},
        {"optRate8000", [](const RecordingSettings& s) { return s.sampleRate == 8000; }},
        {"optRate6000", [](const RecordingSettings& s) { return s.sampleRate == 6000; }},
        {"optMono", [](const RecordingSettings& s) { return s.channelCount == 1; }},
        {"opt8bits", [](const RecordingSettings& s) { return s.bitsPerSample == 8; }},
        {"Option10", [](const RecordingSettings& s) { return !s.automaticSave; }},
        {"optRecordProgrammed", [](const RecordingSettings& s) { return !s.recordImmediate; }},
    };
    const struct {
        const char* how;
        std::function<void(QRadioButton*)> select;
    } ways[] = {
        {"mouse click", [](QRadioButton* option) { option->click(); }},
        {"screen reader toggle",
         [](QRadioButton* option) {
             // The toggle goes through Qt's accessibility layer as an assistive tool's would; an
             // ASSERT inside this lambda returns only from the lambda.
             QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(option);
             ASSERT_NE(accessible, nullptr);
             ASSERT_NE(accessible->actionInterface(), nullptr);
             accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
         }},
        {"code", [](QRadioButton* option) { option->setChecked(true); }},
    };
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.option) + " by " + way.how);
            // Each pass starts from a default record with a future start, so every case begins
            // from the same record and no past start has to be moved.
            settings = RecordingSettings{};
            settings.startTime = now().addSecs(900);
            settings.stopTime = settings.startTime.addSecs(900);
            open();
            // Cleared after open() so that a request made while loading is not counted against the
            // selection.
            mainRecordCalls.clear();
            way.select(radio(c.option));
            EXPECT_TRUE(radio(c.option)->isChecked());
            EXPECT_TRUE(c.applied(settings));
            if (std::string(c.option) == "optRecordProgrammed") {
                EXPECT_EQ(mainRecordCalls, QList<bool>{false});
                EXPECT_TRUE(shown("frmTimes"));
            } else {
                EXPECT_TRUE(mainRecordCalls.isEmpty());
            }
        }
    }
}

TEST_F(SettingsWindowTest, SelectingTheSelectedOptionAgainRunsNothing) {
    open();
    mainRecordCalls.clear();
    model.chooseManualRecording(); // selected at load
    // Clicking the option that is already checked must run nothing, so the call list stays empty.
    radio("optRecordImmediate")->click();
    EXPECT_TRUE(mainRecordCalls.isEmpty());
    radio("optRecordProgrammed")->click();
    model.chooseManualRecording(); // as a recorder's stop does
    // Choosing programmed asks for false, and the model's own switch back to manual asks for true.
    // The window follows that switch: manual is checked and the times label is hidden.
    EXPECT_EQ(mainRecordCalls, (QList<bool>{false, true}));
    EXPECT_TRUE(radio("optRecordImmediate")->isChecked());
    EXPECT_FALSE(shown("lblTimes"));
}

TEST_F(SettingsWindowTest, SaveFormatComesFromTheStoreAndTheChoiceGoesBackToIt) {
    // A store without the value, as every settings file written before, loads WAV.
    fakes::MemorySettingsStore store;
    loadRecordingSettings(settings, store);
    settings.recordImmediate = false; // the saving options show with programmed recording
    open();
    QComboBox* formats = child<QComboBox>(window, "cboSaveFormat");
    EXPECT_TRUE(shown("cboSaveFormat"));
    // The format box lives in the frame named frmManualAuto, which shows with programmed
    // recording.
    EXPECT_EQ(formats->parentWidget()->objectName(), "frmManualAuto");
    QStringList offered;
    for (int i = 0; i < formats->count(); ++i)
        offered << formats->itemText(i);
    EXPECT_EQ(offered, (QStringList{"WAV", "FLAC", "OGG", "OPUS", "MP3"}));
    EXPECT_EQ(formats->currentText(), "WAV");

    // Storing Opus, clearing the record and loading again shows that the choice round-trips
    // through the store into the window.
    settings.saveFormat = SaveFormat::Opus;
    storeRecordingSettings(settings, store);
    settings = RecordingSettings{};
    settings.recordImmediate = false;
    loadRecordingSettings(settings, store);
    formats = child<QComboBox>(&open(), "cboSaveFormat");
    EXPECT_EQ(formats->currentText(), "OPUS");

    // The user picks the next one down, by keyboard as by mouse.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Down from OPUS, the fourth of five entries, selects MP3, the last, and the change reaches
    // the record and the model without OK.
    QApplication::sendEvent(formats, &down);
    EXPECT_EQ(formats->currentText(), "MP3");
    EXPECT_EQ(settings.saveFormat, SaveFormat::Mp3);
    EXPECT_EQ(model.saveFormat(), SaveFormat::Mp3);
    // Stored and then loaded into a fresh record, MP3 comes back from the store.
    storeRecordingSettings(settings, store);
    RecordingSettings reloaded;
    loadRecordingSettings(reloaded, store);
    EXPECT_EQ(reloaded.saveFormat, SaveFormat::Mp3);
}
