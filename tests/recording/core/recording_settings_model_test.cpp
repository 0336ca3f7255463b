// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's choices, without the window.
#include "recording/core/capture_control.h"
#include "recording/core/recording_settings_model.h"
#include "recording/core/user_asker.h"
#include "settings_model_parts.h"
#include "support/fakes.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// The fake clock stands at 14:05:00 on 15 March 2009, so each test starts with the start time at
// 14:20:00 and the stop time at 14:35:00.
class SettingsModelTest : public ::testing::Test, protected test::SettingsModelParts {
protected:
    SettingsModelTest() {
        fake.clock->set(QDateTime(QDate(2009, 3, 15), QTime(14, 5, 0)));
        settings.startTime = now().addSecs(900);
        settings.stopTime = settings.startTime.addSecs(900);
    }
    QDateTime now() const { return fake.clock->now(); }
    // The boxes asked for open and are answered from the event loop.
    static void settle() {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

    // model is only another name for the settings model built by the parts.
    RecordingSettingsModel& model = settingsModel;
};

} // namespace

TEST_F(SettingsModelTest, StartTimeChecks) {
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
    // Each case first puts the start and stop back at 14:20 and 14:35, so no case depends on the
    // one before it.
    for (const auto& c : cases) {
        fake.dialogs->shown.clear();
        settings.startTime = now().addSecs(900);
        settings.stopTime = now().addSecs(1800);
        // The fake answers the next input box with this text; a null QString stands for Cancel.
        fake.dialogs->inputAnswers = {c.typed};
        model.askStartTime();
        settle();
        EXPECT_EQ(fake.dialogs->messageTexts(), c.messages) << c.typed.toStdString();
        // "15:00:00" is read as a time alone on kDayZero, which is earlier than now, so it is
        // refused like 13:00. Only the 18:00 case moves the stop: max(14:35, 18:00 + 15 min) gives
        // 18:15.
        EXPECT_EQ(settings.startTime, c.start) << c.typed.toStdString();
        // A stop before the new start follows it by a quarter of an hour.
        EXPECT_EQ(settings.stopTime, std::max(now().addSecs(1800), c.start.addSecs(900)));
    }
    // shown was cleared for each case, so front() is the last case's input box; it proposes the
    // current start, 14:20:00, in the model's yyyy-M-d form.
    EXPECT_EQ(fake.dialogs->shown.front().title, QStringLiteral("开始时间"));
    EXPECT_EQ(fake.dialogs->shown.front().file.fileName, QStringLiteral("2009-3-15 14:20:00"));
}

// The start stays at 14:20:00 in every case; a refused stop leaves the 14:25:00 set before the
// call (start + 300 s).
TEST_F(SettingsModelTest, StopTimeChecks) {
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
    // "14:40:00" alone is read on kDayZero, so it comes before the start and is refused. A stop
    // equal to the start is accepted, and an unreadable text gets the invalid-time message
    // instead.
    for (const auto& c : cases) {
        fake.dialogs->shown.clear();
        settings.startTime = start;
        settings.stopTime = start.addSecs(900);
        fake.dialogs->inputAnswers = {c.typed};
        model.askStopTime();
        settle();
        EXPECT_EQ(fake.dialogs->messageTexts(), c.messages) << c.typed.toStdString();
        EXPECT_EQ(settings.stopTime, c.stop) << c.typed.toStdString();
    }
    // A stop shown before the start is proposed a quarter of an hour after the start instead.
    settings.stopTime = start.addSecs(-60);
    // The stop is now 14:19:00, one minute before the start, so the input box proposes 14:20 + 15
    // min = 14:35:00.
    fake.dialogs->shown.clear();
    model.askStopTime();
    settle();
    EXPECT_EQ(fake.dialogs->shown.front().file.fileName, QStringLiteral("2009-3-15 14:35:00"));
}

// A null answer (Cancel) leaves waveFileName empty.
TEST_F(SettingsModelTest, FileNameCancelEmptiesTheNameAndAnAnswerIsTakenAsTyped) {
    fake.dialogs->inputAnswers = {QString()};
    model.askAutomaticSaveName();
    settle();
    // The name proposed is in the recordings folder, not "C:\Radio.wav".
    EXPECT_EQ(fake.dialogs->shown.front().file.fileName,
              QStringLiteral("/home/u/录音文件/Radio.wav"));
    EXPECT_TRUE(settings.waveFileName.isEmpty());
    // The typed path is stored exactly as entered, with no folder added and no extension changed.
    fake.dialogs->inputAnswers = {QStringLiteral("/music/plan.wav")};
    model.askAutomaticSaveName();
    settle();
    EXPECT_EQ(settings.waveFileName, "/music/plan.wav");
}

TEST_F(SettingsModelTest, TheTimesTextAndTheChoiceFollowTheRecord) {
    QStringList seen;
    QObject::connect(&model, &RecordingSettingsModel::timesTextChanged,
                     [&](const QString& text) { seen << text; });
    // Choosing a programmed recording turns recordImmediate off. It may also announce the times
    // text, which is why seen is cleared before the checks.
    model.chooseProgrammedRecording();
    EXPECT_FALSE(model.recordImmediate());
    seen.clear();
    // Only the start moves, to 14:06:00; the stop keeps the fixture's 14:35:00, as the expected
    // text shows.
    settings.startTime = now().addSecs(60);
    model.refresh();
    model.refresh(); // unchanged: not announced again
    EXPECT_EQ(seen, QStringList{QStringLiteral(
                        "Start time:  2009-3-15 14:06:00\r\nStop time:  2009-3-15 14:35:00")});
    // Cancel puts the model back on immediate recording and writes that choice into the settings
    // record as well.
    model.cancel();
    EXPECT_TRUE(model.recordImmediate());
    EXPECT_TRUE(settings.recordImmediate);
}
