/*
 * Tests the frmSettings window reached through RecorderFixture, where the fake clock stands at
 * 14:05 and the programmed times default to 14:20 and 14:35. Each test reopens the window so that
 * Form_Load runs on the record as the test left it. It then drives option selections and button
 * handlers, and checks the record, the fake dialogs' messages and prompts, the device commands and
 * the main Record flag. Typed times reach the window as the fake dialogs' queued input answers,
 * one per prompt.
 */
#include "recorder_fixture.h"

using namespace quillora;

namespace {

class SettingsWindow : public test::RecorderFixture {
protected:
    // Deletes the window the fixture made and builds a new one, so loading sees settings the test
    // changed after construction.
    frmSettings& open() { return settingsWindow.reload(); }
    QDateTime now() const { return fake.clock->now(); }
};

} // namespace

TEST_F(SettingsWindow, LoadSelectsTheOptionsOfTheRecordAndNoneForOddValues) {
    // 12345 matches no rate option, so no rate radio should be checked, while the record keeps the
    // value.
    settings.SampleRate = 12345;
    settings.ChannelCount = 1;
    settings.BitsPerSample = 8;
    settings.AutomaticSave = false;
    frmSettings& w = open();
    for (QRadioButton* rate :
         {w.optRate44100, w.optRate22050, w.optRate11025, w.optRate8000, w.optRate6000})
        EXPECT_FALSE(rate->isChecked());
    EXPECT_TRUE(w.optMono->isChecked());
    EXPECT_TRUE(w.opt8bits->isChecked());
    EXPECT_TRUE(w.optRecordImmediate->isChecked());
    EXPECT_TRUE(w.Option10->isChecked());
    EXPECT_FALSE(w.frmTimes->isVisibleTo(&w));
    EXPECT_EQ(settings.SampleRate, 12345); // still records with the stored rate
}

TEST_F(SettingsWindow, LoadingInProgrammedModeMovesAPastStart) {
    settings.RecordImmediate = false;
    settings.StartTime = now().addSecs(-60);
    frmSettings& w = open();
    EXPECT_TRUE(w.frmTimes->isVisibleTo(&w));
    EXPECT_TRUE(w.lblTimes->isVisibleTo(&w));
    EXPECT_FALSE(mainRecordEnabled);
    // A start one minute in the past is moved to now plus 900 s (14:20) and the stop to 14:35;
    // programmed mode also turns the main Record flag off through the fixture's callback.
    EXPECT_EQ(settings.StartTime, now().addSecs(900));
    EXPECT_EQ(settings.StopTime, now().addSecs(1800));
}

TEST_F(SettingsWindow, FutureStartIsKeptWhenProgrammedIsChosen) {
    const QDateTime start = now().addSecs(3600);
    settings.StartTime = start;
    settings.StopTime = start.addSecs(60);
    frmSettings& w = open();
    // With the start an hour ahead, choosing programmed moves neither time, unlike a past start at
    // load.
    w.select(w.optRecordProgrammed);
    EXPECT_EQ(settings.StartTime, start);
    EXPECT_EQ(settings.StopTime, start.addSecs(60));
}

TEST_F(SettingsWindow, StartTimeChecks) {
    frmSettings& w = open();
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
    // Each case resets the times to 14:20 and 14:35 and queues the typed text as the only input
    // answer; every rejected or cancelled entry leaves the start at 14:20.
    for (const auto& c : cases) {
        fake.dialogs->shown.clear();
        settings.StartTime = now().addSecs(900);
        settings.StopTime = now().addSecs(1800);
        fake.dialogs->inputAnswers = {c.typed};
        w.cmdStartTime_Click();
        EXPECT_EQ(fake.dialogs->messageTexts(), c.messages) << c.typed.toStdString();
        // For the accepted 18:00 start the stop becomes the later of 14:35 and 18:15, so 18:15; in
        // the other cases it stays 14:35.
        EXPECT_EQ(settings.StartTime, c.start) << c.typed.toStdString();
        // A stop before the new start follows it by a quarter of an hour.
        EXPECT_EQ(settings.StopTime, std::max(now().addSecs(1800), c.start.addSecs(900)));
    }
    // The prompt's title and its proposed text, the current 14:20 start in the fixture's yyyy-M-d
    // form, are read from the last case's dialog.
    EXPECT_EQ(fake.dialogs->shown.front().title, QStringLiteral("开始时间"));
    EXPECT_EQ(fake.dialogs->shown.front().file.fileName, QStringLiteral("2009-3-15 14:20:00"));
}

TEST_F(SettingsWindow, StopTimeChecks) {
    frmSettings& w = open();
    // start is 14:20, and each case sets the stop to 14:35 before prompting.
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
        settings.StartTime = start;
        settings.StopTime = start.addSecs(900);
        fake.dialogs->inputAnswers = {c.typed};
        w.cmdStopTime_Click();
        EXPECT_EQ(fake.dialogs->messageTexts(), c.messages) << c.typed.toStdString();
        EXPECT_EQ(settings.StopTime, c.stop) << c.typed.toStdString();
    }
    // A stop shown before the start is proposed a quarter of an hour after the start instead.
    settings.StopTime = start.addSecs(-60);
    fake.dialogs->shown.clear();
    w.cmdStopTime_Click();
    // With the stop at 14:19, before the 14:20 start, the prompt proposes 14:20 plus 900 s, which
    // is 14:35.
    EXPECT_EQ(fake.dialogs->shown.front().file.fileName, QStringLiteral("2009-3-15 14:35:00"));
}

TEST_F(SettingsWindow, CancelKeepsTheChosenRateAndReturnsToManualRecording) {
    frmSettings& w = open();
    w.select(w.optRecordProgrammed);
    w.optRate8000->click();
    // Cancel returns to manual recording and turns Record back on, but the 8000 rate already
    // written to the record stays.
    w.cmdcancle_Click();
    EXPECT_EQ(settings.SampleRate, 8000);
    EXPECT_TRUE(settings.RecordImmediate);
    EXPECT_TRUE(mainRecordEnabled);
    EXPECT_TRUE(fake.mci->commands.isEmpty()); // the device gets it at the next OK or Record
}

TEST_F(SettingsWindow, OkAppliesTheFormatAndFileNameCancelEmptiesTheName) {
    frmSettings& w = open();
    w.optMono->click();
    w.cmdOke_Click();
    // Mono with the default 16 bits at 44100: alignment is 1 × 16 / 8 = 2 and bytes per second
    // 44100 × 2 = 88200.
    EXPECT_EQ(fake.mci->commands.last(), "set capture alignment 2 bitspersample 16 samplespersec "
                                         "44100 channels 1 bytespersec 88200");
    // A null input answer stands for Cancel and empties WaveFileName; a typed path is stored as
    // given.
    fake.dialogs->inputAnswers = {QString()};
    w.cmdFileName_Click();
    EXPECT_TRUE(settings.WaveFileName.isEmpty());
    fake.dialogs->inputAnswers = {QStringLiteral("/music/plan.wav")};
    w.cmdFileName_Click();
    EXPECT_EQ(settings.WaveFileName, "/music/plan.wav");
}
