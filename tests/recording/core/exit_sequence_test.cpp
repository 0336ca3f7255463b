// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fakes/fakes.h"
#include "recording/core/engine.h"
#include "recording/core/exit_sequence.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(ExitSequence, CloseQuestionOnlyWhileRecordingAndNeverAtSessionEnd) {
    const struct {
        bool recording;
        bool waiting; // a stopped recording not saved
        bool sessionEnding;
        bool answer;
        const char* question; // nullptr: none asked
        bool goesOn;
    } cases[] = {
        {false, false, false, false, nullptr, true},
        {true, false, false, false, "正在录音，您确定要关闭吗？", false},
        {true, false, false, true, "正在录音，您确定要关闭吗？", true},
        {true, false, true, false, nullptr, true},
        {false, true, false, false, "你刚才的录音还没有保存，关闭将导致数据丢失！确定要关闭吗？",
         false},
        {false, true, false, true, "你刚才的录音还没有保存，关闭将导致数据丢失！确定要关闭吗？",
         true},
        {false, true, true, false, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "recording " << c.recording << ", waiting " << c.waiting
                     << ", session ending " << c.sessionEnding << ", answer " << c.answer);
        fakes::FakePlatform fake;
        fake.session->ending = c.sessionEnding;
        fake.dialogs->questionAnswers = {c.answer};
        EXPECT_EQ(closeMayGoOn(c.recording, c.waiting, *fake.session, *fake.dialogs), c.goesOn);
        ASSERT_EQ(fake.dialogs->shown.size(), c.question ? 1 : 0);
        if (c.question) {
            const auto& box = fake.dialogs->shown.front();
            EXPECT_EQ(box.text, QString::fromUtf8(c.question));
            EXPECT_EQ(box.title, QString());
            EXPECT_EQ(box.icon, BoxIcon::Question);
        }
    }
}

TEST(ExitSequence, RunsItsStepsOnceInOrderAndEndsTheProcessOnce) {
    fakes::FakePlatform fake;
    RecordingSettings settings;
    settings.sampleRate = 8000;
    Engine engine(*fake.mci, *fake.dialogs, settings);
    ExitSequence exit(settings, engine, *fake.settings, *fake.process);
    QStringList order;
    const auto closeOthers = [&] {
        order << QStringLiteral("others closed");
        exit.run(); // a window closed on the way does not start the exit again
        EXPECT_TRUE(fake.mci->commands.isEmpty());
    };

    exit.run(closeOthers);
    exit.run(closeOthers);

    EXPECT_EQ(order, QStringList{"others closed"});
    EXPECT_EQ(fake.mci->commands, QStringList{"close capture"});
    EXPECT_EQ(fake.settings->values["Rate"], "8000");
    EXPECT_EQ(fake.process->ends, 1);
}

TEST(ExitSequence, ASettingsStoreThatCannotBeWrittenIsReportedAndTheExitGoesOn) {
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable store" : "unwritable store");
        fakes::FakePlatform fake;
        fake.settings->writable = writable;
        RecordingSettings settings;
        Engine engine(*fake.mci, *fake.dialogs, settings);
        ExitSequence exit(settings, engine, *fake.settings, *fake.process);

        exit.run();

        QStringList messages;
        for (const auto& box : fake.dialogs->shown)
            messages << box.text;
        EXPECT_EQ(messages.contains(QStringLiteral("设置无法保存！")), !writable);
        EXPECT_EQ(fake.process->ends, 1);
    }
}
