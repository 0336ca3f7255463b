// SPDX-License-Identifier: GPL-3.0-or-later
// A shadowing round on real sound: espeak-ng's sentence played by the media player into the
// private server's null sink, the learner's voice (a tone played into the same sink) recorded
// from its monitor, then the sentence and the attempt heard on the monitor one after the other.
#include "platform/mci/sound_server_voice_recorder.h"
#include "platform/mpv_media_player.h"
#include "player/core/shadowing_session.h"
#include "support/sound.h"
#include "support/spoken_programme.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace quillora;
using Step = ShadowingSession::Step;

namespace {

TEST(ShadowingOnSound, TheSentenceTheVoiceThenBothAreHeard) {
    QTemporaryDir folder;
    test::ProgrammeMaker maker(folder.filePath(QStringLiteral("pieces")));
    const test::Speaker speaker{QStringLiteral("en-us"), 170};
    constexpr double kPauseSeconds = 1.0;
    ASSERT_TRUE(
        maker.say(QStringLiteral("Practice makes perfect, they say."), speaker, kPauseSeconds) &&
        maker.say(QStringLiteral("Say it again."), speaker, kPauseSeconds))
        << maker.error().toStdString();
    const QString lesson = folder.filePath(QStringLiteral("lesson.wav"));
    ASSERT_TRUE(maker.write(lesson));
    const Span sentence{maker.sentenceStartsMs()[0],
                        maker.sentenceStartsMs()[1] - static_cast<qint64>(kPauseSeconds * 1000)};

    MpvMediaPlayer player;
    player.setUrl(lesson);
    ASSERT_TRUE(test::waitForSignal(&player, &MediaPlayer::mediaLoaded));
    SoundServerVoiceRecorder recorder(test::kTestMonitor, folder.filePath(QStringLiteral("spool")));
    ShadowingSession session(player, recorder);
    session.setRecording(lesson, {});
    session.setSentences({sentence});
    QSignalSpy levels(&session, &ShadowingSession::levelChanged);
    QSignalSpy recorded(&session, &ShadowingSession::attemptRecorded);

    session.shadow();
    ASSERT_EQ(session.step(), Step::PlayingSentence);
    EXPECT_GT(test::sourceLevel(test::kTestMonitor, 300), 0.01); // the sentence is heard
    ASSERT_TRUE(test::waitUntil([&] { return session.step() != Step::PlayingSentence; }));
    ASSERT_EQ(session.step(), Step::Recording) << session.statusText().toStdString();
    // The player stopped at the sentence's end.
    EXPECT_NEAR(static_cast<double>(player.position()), static_cast<double>(sentence.endMs), 300);
    {
        test::TonePlayer voice(330);
        ASSERT_TRUE(test::waitUntil([&] { return session.step() != Step::Recording; }));
    }
    ASSERT_EQ(recorded.size(), 1) << session.statusText().toStdString();
    const QString attempt = recorded.first().first().toString();
    EXPECT_EQ(session.attempts().attemptAt(sentence)->path, attempt);
    // The sentence's length and a second, to the frame.
    const qint64 expectedFrames = (sentence.endMs - sentence.startMs + 1000) * 441 / 10;
    EXPECT_NEAR(static_cast<double>(test::framesOf(attempt)), static_cast<double>(expectedFrames),
                2);
    EXPECT_NEAR(test::toneFrequency(attempt), 330, 15);
    double peak = 0;
    for (const QList<QVariant>& level : levels)
        peak = std::max(peak, level.first().toDouble());
    EXPECT_GT(peak, 0.3); // the voice on the meter
    EXPECT_DOUBLE_EQ(session.level(), 0);

    ASSERT_EQ(session.step(), Step::ReplayingSentence);
    EXPECT_GT(test::sourceLevel(test::kTestMonitor, 300), 0.01);
    ASSERT_TRUE(test::waitUntil([&] { return session.step() != Step::ReplayingSentence; }));
    ASSERT_EQ(session.step(), Step::PlayingAttempt) << session.statusText().toStdString();
    // The attempt is what plays now: heard through a second recorder, whose file leaves out the
    // gaps a busy machine makes in the sound.
    SoundServerVoiceRecorder listener(test::kTestMonitor, folder.filePath(QStringLiteral("ear")));
    const QString heard = folder.filePath(QStringLiteral("heard.wav"));
    ASSERT_TRUE(listener.record(heard, 400)) << listener.problem().toStdString();
    ASSERT_TRUE(test::waitForSignal(&listener, &VoiceRecorder::recorded));
    EXPECT_NEAR(test::toneFrequency(heard), 330, 15);
    ASSERT_TRUE(test::waitUntil([&] { return session.step() == Step::Idle; }));
    EXPECT_TRUE(session.statusText().isEmpty()) << session.statusText().toStdString();
    EXPECT_TRUE(session.canReplay());
}

} // namespace
