#include "platform/fakes/fakes.h"
#include "recording/core/engine.h"
#include "recording/ui/settings_window.h"
#include "support/widgets.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

using namespace quillora;
using quillora::test::child;

namespace {

class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsWindowTest() {
        fake.clock->set(QDateTime(QDate(2009, 3, 15), QTime(14, 5, 0)));
        settings.startTime = now().addSecs(900);
        settings.stopTime = settings.startTime.addSecs(900);
    }
    ~SettingsWindowTest() override { delete window.data(); }

    // The window made anew, as the next use after a close makes it.
    SettingsWindow& open() {
        delete window.data();
        window = new SettingsWindow(
            SettingsWindowServices{engine, settings, *fake.clock, *fake.dialogs,
                                   DateTimeText{QStringLiteral("yyyy-M-d")}, [this](bool enabled) {
                                       mainRecordEnabled = enabled;
                                       mainRecordCalls << enabled;
                                   }});
        return *window;
    }
    QRadioButton* radio(const char* name) { return child<QRadioButton>(window, name); }
    bool shown(const char* name) { return child<QWidget>(window, name)->isVisibleTo(window); }
    QDateTime now() const { return fake.clock->now(); }

    fakes::FakePlatform fake;
    RecordingSettings settings;
    Engine engine{*fake.mci, *fake.dialogs, settings};
    bool mainRecordEnabled = true;
    QList<bool> mainRecordCalls;
    QPointer<SettingsWindow> window;
};

} // namespace

TEST_F(SettingsWindowTest, LoadSelectsTheOptionsOfTheRecordAndNoneForOddValues) {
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

TEST_F(SettingsWindowTest, LoadingInProgrammedModeMovesAPastStart) {
    settings.recordImmediate = false;
    settings.startTime = now().addSecs(-60);
    open();
    EXPECT_TRUE(shown("frmTimes"));
    EXPECT_TRUE(shown("lblTimes"));
    EXPECT_FALSE(mainRecordEnabled);
    EXPECT_EQ(settings.startTime, now().addSecs(900));
    EXPECT_EQ(settings.stopTime, now().addSecs(1800));
}

TEST_F(SettingsWindowTest, FutureStartIsKeptWhenProgrammedIsChosen) {
    const QDateTime start = now().addSecs(3600);
    settings.startTime = start;
    settings.stopTime = start.addSecs(60);
    open();
    radio("optRecordProgrammed")->click();
    EXPECT_EQ(settings.startTime, start);
    EXPECT_EQ(settings.stopTime, start.addSecs(60));
}

TEST_F(SettingsWindowTest, StartTimeChecks) {
    SettingsWindow& w = open();
    const struct {
        QString typed; // a null text answers Cancel
        QStringList messages;
        QDateTime start;
    } cases[] = {
        {QString(), {}, now().addSecs(900)},
        {QStringLiteral(""), {}, now().addSecs(900)},
        {QStringLiteral("soon"), {QStringLiteral("你输入的时间无效!")}, now().addSecs(900)},
        {QStringLiteral("2009-3-15 13:00:00"),
         {QStringLiteral("开始时间不能早于现在时间！")},
         now().addSecs(900)},
        {QStringLiteral("15:00:00"),
         {QStringLiteral("开始时间不能早于现在时间！")},
         now().addSecs(900)},
        {QStringLiteral("2009-3-15 18:00:00"), {}, QDateTime(QDate(2009, 3, 15), QTime(18, 0))},
    };
    for (const auto& c : cases) {
        fake.dialogs->shown.clear();
        settings.startTime = now().addSecs(900);
        settings.stopTime = now().addSecs(1800);
        fake.dialogs->inputAnswers = {c.typed};
        w.askStartTime();
        EXPECT_EQ(fake.dialogs->messageTexts(), c.messages) << c.typed.toStdString();
        EXPECT_EQ(settings.startTime, c.start) << c.typed.toStdString();
        // A stop before the new start follows it by a quarter of an hour.
        EXPECT_EQ(settings.stopTime, std::max(now().addSecs(1800), c.start.addSecs(900)));
    }
    EXPECT_EQ(fake.dialogs->shown.front().title, QStringLiteral("开始时间"));
    EXPECT_EQ(fake.dialogs->shown.front().file.fileName, QStringLiteral("2009-3-15 14:20:00"));
}

TEST_F(SettingsWindowTest, StopTimeChecks) {
    SettingsWindow& w = open();
    const QDateTime start = now().addSecs(900);
    const struct {
        QString typed;
        QStringList messages;
        QDateTime stop;
    } cases[] = {
        {QStringLiteral("2009-3-15 14:10:00"),
         {QStringLiteral("结束时间必须晚于开始时间!")},
         start.addSecs(300)},
        {QStringLiteral("14:40:00"),
         {QStringLiteral("结束时间必须晚于开始时间!")},
         start.addSecs(300)},
        {QStringLiteral("2009-3-15 14:20:00"), {}, start}, // equal is taken
        {QStringLiteral("2009-3-15 15:00:00"), {}, QDateTime(QDate(2009, 3, 15), QTime(15, 0))},
        {QStringLiteral("x"), {QStringLiteral("你输入的时间无效!")}, start.addSecs(900)},
    };
    for (const auto& c : cases) {
        fake.dialogs->shown.clear();
        settings.startTime = start;
        settings.stopTime = start.addSecs(900);
        fake.dialogs->inputAnswers = {c.typed};
        w.askStopTime();
        EXPECT_EQ(fake.dialogs->messageTexts(), c.messages) << c.typed.toStdString();
        EXPECT_EQ(settings.stopTime, c.stop) << c.typed.toStdString();
    }
    // A stop shown before the start is proposed a quarter of an hour after the start instead.
    settings.stopTime = start.addSecs(-60);
    fake.dialogs->shown.clear();
    w.askStopTime();
    EXPECT_EQ(fake.dialogs->shown.front().file.fileName, QStringLiteral("2009-3-15 14:35:00"));
}

TEST_F(SettingsWindowTest, CancelKeepsTheChosenRateAndReturnsToManualRecording) {
    SettingsWindow& w = open();
    radio("optRecordProgrammed")->click();
    radio("optRate8000")->click();
    w.cancel();
    EXPECT_EQ(settings.sampleRate, 8000);
    EXPECT_TRUE(settings.recordImmediate);
    EXPECT_TRUE(mainRecordEnabled);
    EXPECT_TRUE(fake.mci->commands.isEmpty()); // the device gets it at the next OK or Record
}

TEST_F(SettingsWindowTest, OkAppliesTheFormatAndFileNameCancelEmptiesTheName) {
    SettingsWindow& w = open();
    radio("optMono")->click();
    w.confirm();
    EXPECT_EQ(fake.mci->commands.last(), "set capture alignment 2 bitspersample 16 samplespersec "
                                         "44100 channels 1 bytespersec 88200");
    fake.dialogs->inputAnswers = {QString()};
    w.askAutomaticSaveName();
    EXPECT_TRUE(settings.waveFileName.isEmpty());
    fake.dialogs->inputAnswers = {QStringLiteral("/music/plan.wav")};
    w.askAutomaticSaveName();
    EXPECT_EQ(settings.waveFileName, "/music/plan.wav");
}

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
            settings = RecordingSettings{};
            settings.startTime = now().addSecs(900);
            settings.stopTime = settings.startTime.addSecs(900);
            open();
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
    SettingsWindow& w = open();
    mainRecordCalls.clear();
    w.selectRecordImmediate(); // selected at load
    radio("optRecordImmediate")->click();
    EXPECT_TRUE(mainRecordCalls.isEmpty());
    radio("optRecordProgrammed")->click();
    w.selectRecordImmediate();
    EXPECT_EQ(mainRecordCalls, (QList<bool>{false, true}));
    EXPECT_FALSE(shown("lblTimes"));
}
