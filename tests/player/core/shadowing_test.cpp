// SPDX-License-Identifier: GPL-3.0-or-later
// Shadowing: the attempts kept beside a recording, and a round's steps over the player and the
// voice recorder (the platform's fakes; the real ones are in the sound tests).
#include "player/core/shadowing_attempts.h"
#include "player/core/shadowing_session.h"
#include "support/fakes.h"
#include "support/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;
using quillora::test::writeFile;
using Step = ShadowingSession::Step;

namespace {

// Keeps a temporary folder that holds the recording; the name has a space in it, and the attempts'
// folder is named from it.
class ShadowingAttemptsTest : public ::testing::Test {
protected:
    QString recording() const { return folder_.filePath(QStringLiteral("lesson 3.mp3")); }
    // Records an attempt as the voice recorder would: the file at the path asked for.
    QString recordAttempt(ShadowingAttempts& attempts, const Span& sentence) {
        // An empty path means no folder could be had for the attempt, and problem() then says why.
        const QString path = attempts.pathForNew(sentence);
        EXPECT_FALSE(path.isEmpty()) << attempts.problem().toStdString();
        // Only the file's existence matters, so four bytes stand in for the recorded sound.
        EXPECT_TRUE(writeFile(path, "RIFF"));
        attempts.keep(sentence, path);
        return path;
    }

    QTemporaryDir folder_;
};

TEST_F(ShadowingAttemptsTest, AttemptsAreKeptBesideTheRecordingOnePerSentence) {
    ShadowingAttempts attempts(recording());
    const QString first = recordAttempt(attempts, {12340, 15000});
    // The folder is the recording's path with ".shadowing" added, and the file name is the
    // sentence's start in milliseconds, zero-padded to nine digits: 12340 gives
    // sentence-000012340.wav.
    EXPECT_EQ(first,
              folder_.filePath(QStringLiteral("lesson 3.mp3.shadowing/sentence-000012340.wav")));
    recordAttempt(attempts, {2000, 4000});
    // The same sentence found a little earlier under another shortest pause: its new attempt
    // replaces the one before.
    const QString again = recordAttempt(attempts, {12200, 15000});
    // The attempt at 12200 replaced the one at 12340, and the replaced file is gone from the disk.
    EXPECT_FALSE(QFile::exists(first));

    // A second object reads what the first left on the disk, so the attempts outlive the object
    // that recorded them.
    ShadowingAttempts reopened(recording());
    reopened.load();
    ASSERT_EQ(reopened.attempts().size(), 2);
    // After load the test expects the attempts ordered by start: 2000 before 12200.
    EXPECT_EQ(reopened.attempts()[0].sentenceStartMs, 2000);
    EXPECT_EQ(reopened.attempts()[1].path, again);
    // The kept attempt starts at 12200; it is found for a sentence starting 200 ms earlier (12000)
    // or 250 ms later (12450), but not 400 ms later (12600).
    const struct {
        Span sentence;
        QString found; // empty: none
    } lookups[] = {
        {{12200, 15000}, again},
        {{12000, 15000}, again}, // the attempt started within the sentence
        {{12450, 15000}, again}, // or a little before it
        {{12600, 15000}, {}},    // but not long before it
        {{2000, 4000}, reopened.attempts()[0].path},
        {{5000, 6000}, {}},
    };
    for (const auto& lookup : lookups) {
        SCOPED_TRACE(lookup.sentence.startMs);
        // attemptAt gives no value when no kept attempt matches the sentence.
        const std::optional<ShadowingAttempt> found = reopened.attemptAt(lookup.sentence);
        EXPECT_EQ(found ? found->path : QString(), lookup.found);
    }
}

TEST_F(ShadowingAttemptsTest, AFolderThatCannotBeWrittenSendsTheAttemptsToTheFallback) {
    // A recording inside something that is not a folder: nothing can be written beside it, even
    // by root.
    const QString notAFolder = folder_.filePath(QStringLiteral("disc"));
    // A plain file named "disc" stands where the recording's folder would be, so no folder can be
    // made beside the recording.
    ASSERT_TRUE(writeFile(notAFolder, "x"));
    const QString onDisc = notAFolder + QStringLiteral("/lesson.mp3");
    const QString fallback = folder_.filePath(QStringLiteral("data/shadowing"));
    {
        ShadowingAttempts withoutFallback(onDisc);
        // Without a fallback, pathForNew gives up with an empty path and a problem text.
        EXPECT_TRUE(withoutFallback.pathForNew({0, 1000}).isEmpty());
        EXPECT_TRUE(withoutFallback.problem().startsWith(QStringLiteral("无法保存跟读录音")));
    }
    // With a fallback, the attempts go to a folder of the recording's own under the fallback
    // folder.
    ShadowingAttempts attempts(onDisc, fallback);
    const QString path = recordAttempt(attempts, {0, 1000});
    EXPECT_TRUE(path.startsWith(attempts.fallbackFolderPath() + u'/'));
    EXPECT_TRUE(attempts.fallbackFolderPath().startsWith(fallback + u'/'));
    const QFileDevice::Permissions permissions =
        QFileInfo(attempts.fallbackFolderPath()).permissions();
    // The fallback folder is readable by neither the group nor others.
    EXPECT_FALSE(permissions.testAnyFlags(QFileDevice::ReadGroup | QFileDevice::ReadOther));

    // Reopening with the same fallback finds the attempt there, even though nothing lies beside
    // the recording.
    ShadowingAttempts reopened(onDisc, fallback);
    reopened.load();
    ASSERT_EQ(reopened.attempts().size(), 1);
    EXPECT_EQ(reopened.attempts()[0].path, path);
    // Another recording's attempts are elsewhere.
    EXPECT_NE(ShadowingAttempts(folder_.filePath(QStringLiteral("other/lesson.mp3")), fallback)
                  .fallbackFolderPath(),
              reopened.fallbackFolderPath());
}

TEST_F(ShadowingAttemptsTest, TheNewerOfTwoAttemptsAtOneStartWins) {
    const QString fallback = folder_.filePath(QStringLiteral("data"));
    ShadowingAttempts attempts(recording(), fallback);
    const QString beside = attempts.pathForNew({1000, 2000});
    // The fallback folder is made by hand so that a file of the same name can be written in both
    // places.
    QDir().mkpath(attempts.fallbackFolderPath());
    const QString aside =
        QDir(attempts.fallbackFolderPath()).filePath(QFileInfo(beside).fileName());
    ASSERT_TRUE(writeFile(beside, "RIFF"));
    ASSERT_TRUE(writeFile(aside, "RIFF"));
    // The file's time can only be set through an open file; it is opened for writing as well as
    // reading.
    QFile older(beside);
    ASSERT_TRUE(older.open(QIODevice::ReadWrite));
    // Makes the file beside the recording a minute older than the one in the fallback folder.
    ASSERT_TRUE(older.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime));
    older.close();
    // Both files name the sentence at 1000, and load keeps only one attempt for it: the one with
    // the later modification time.
    attempts.load();
    ASSERT_EQ(attempts.attempts().size(), 1);
    EXPECT_EQ(attempts.attempts()[0].path, aside);
}

// A round over the fake player and voice recorder: sentences at 1–3 s and 4–5.5 s.
class ShadowingSessionTest : public ::testing::Test {
protected:
    // The round runs on a paused fake player with a 6 s recording; its attempts go beside
    // lesson.mp3 in the temporary folder.
    ShadowingSessionTest() {
        session.setRecording(folder.filePath(QStringLiteral("lesson.mp3")), {});
        session.setSentences({{1000, 3000}, {4000, 5500}});
        player.setDuration(6000);
        player.changeState(MediaPlayer::Paused);
    }
    // Builds the attempt's expected path the same way: base 10, nine digits, padded with '0', so
    // 1000 gives sentence-000001000.wav.
    QString attemptPath(qint64 startMs) const {
        return folder.filePath(QStringLiteral("lesson.mp3.shadowing/sentence-%1.wav")
                                   .arg(startMs, 9, 10, QLatin1Char('0')));
    }
    // The player does what it was asked: plays (the round's own play is told as the player's).
    void playerPlays() { player.changeState(MediaPlayer::Playing); }

    QTemporaryDir folder;
    fakes::FakeMediaPlayer player;
    fakes::FakeVoiceRecorder recorder;
    ShadowingSession session{player, recorder};
};

TEST_F(ShadowingSessionTest, ARoundPlaysRecordsThenPlaysTheSentenceAndTheAttempt) {
    // 3500 lies in the pause between the sentences, and the round takes the sentence before the
    // pause, at 1000–3000.
    player.reachPosition(3500); // in the pause after the first sentence
    EXPECT_TRUE(session.canShadow());
    EXPECT_FALSE(session.canReplay());
    session.shadow();
    EXPECT_EQ(session.step(), Step::PlayingSentence);
    // The round seeks to the sentence's start and then plays.
    EXPECT_EQ(player.calls.mid(player.calls.size() - 2), (QStringList{"position 1000", "play"}));
    playerPlays();
    // Ten milliseconds short of the end, the sentence is still playing and nothing has been
    // recorded.
    player.reachPosition(2990);
    EXPECT_EQ(session.step(), Step::PlayingSentence);
    EXPECT_TRUE(recorder.calls.isEmpty());

    // At the sentence's end the round pauses the player itself; the Paused that the fake then
    // reports is the round's own and does not end it.
    player.reachPosition(3000);
    EXPECT_EQ(player.calls.last(), "pause");
    player.changeState(MediaPlayer::Paused);
    EXPECT_EQ(session.step(), Step::Recording);
    // The sentence's two seconds and one more.
    EXPECT_EQ(recorder.calls, (QStringList{"record " + attemptPath(1000) + " 3000"}));
    EXPECT_TRUE(session.statusText().contains(QStringLiteral("第 1 句")));
    // The recorder's level is passed through as the session's level while it records.
    recorder.reportLevel(0.4);
    EXPECT_DOUBLE_EQ(session.level(), 0.4);

    // The end of the recording sets the level back to 0 and plays the sentence again from its
    // start.
    recorder.finishRecording();
    EXPECT_DOUBLE_EQ(session.level(), 0);
    EXPECT_EQ(session.step(), Step::ReplayingSentence);
    EXPECT_EQ(player.calls.mid(player.calls.size() - 2), (QStringList{"position 1000", "play"}));
    playerPlays();
    // 3040 is past the 3000 end; once the player is paused the attempt is played through the
    // recorder.
    player.reachPosition(3040);
    player.changeState(MediaPlayer::Paused);
    EXPECT_EQ(session.step(), Step::PlayingAttempt);
    EXPECT_EQ(recorder.calls.last(), "play " + attemptPath(1000));

    // When the attempt has played, the round is over and its attempt is kept for the sentence.
    recorder.finishPlaying();
    EXPECT_EQ(session.step(), Step::Idle);
    EXPECT_TRUE(session.statusText().isEmpty());
    EXPECT_TRUE(session.canReplay());
    ASSERT_EQ(session.attempts().attempts().size(), 1);
    EXPECT_EQ(session.attempts().attempts()[0].path, attemptPath(1000));

    // 重放: the sentence, then the attempt, without recording.
    recorder.calls.clear();
    // The replay goes through the same steps but makes no record call, so only the attempt's play
    // reaches the recorder.
    session.replay();
    EXPECT_EQ(session.step(), Step::ReplayingSentence);
    playerPlays();
    player.reachPosition(3000);
    EXPECT_EQ(recorder.calls, (QStringList{"play " + attemptPath(1000)}));
}

// The recording lasts the sentence's length divided by the rate, plus 1000 ms: 2000/1.0 + 1000 =
// 3000; at 0.5 the 1500 ms sentence gives 3000 + 1000 = 4000; at 1.25 it gives 1200 + 1000 = 2200.
TEST_F(ShadowingSessionTest, TheRecordingLastsTheSentenceAtItsSpeedAndASecond) {
    const struct {
        double rate;
        qint64 position;
        QString recorded;
    } cases[] = {
        {1.0, 0, "record " + attemptPath(1000) + " 3000"}, // before the first: the first
        {0.5, 4200, "record " + attemptPath(4000) + " 4000"},
        {1.25, 5900, "record " + attemptPath(4000) + " 2200"}, // after the last: the last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        // Ends the round of the previous case before the next one starts.
        session.stop();
        recorder.calls.clear();
        player.setRate(c.rate);
        player.reachPosition(c.position);
        session.shadow();
        playerPlays();
        // The sentence the round chose; reaching its end is what starts the recording.
        const Span sentence = *session.currentSentence();
        player.reachPosition(sentence.endMs);
        EXPECT_EQ(recorder.calls, QStringList{c.recorded});
    }
}

TEST_F(ShadowingSessionTest, TheLearnerTakingThePlayerOverEndsTheRound) {
    const struct {
        const char* name;
        Step at;
        MediaPlayer::PlayState learnersState;
    } cases[] = {
        {"pauses the sentence", Step::PlayingSentence, MediaPlayer::Paused},
        {"stops the sentence", Step::ReplayingSentence, MediaPlayer::Stopped},
        {"plays while recording", Step::Recording, MediaPlayer::Playing},
        {"plays over the attempt", Step::PlayingAttempt, MediaPlayer::Playing},
    };
    // Each case drives the round to its step, then the learner sets the player's state, which the
    // round did not ask for.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.changeState(MediaPlayer::Paused);
        player.reachPosition(1500);
        recorder.calls.clear();
        session.shadow();
        playerPlays();
        // To reach any later step, the sentence is played to its end and the pause reported.
        if (c.at != Step::PlayingSentence) {
            player.reachPosition(3000);
            player.changeState(MediaPlayer::Paused);
        }
        // The recording's end starts the replay of the sentence, which is reported as playing.
        if (c.at == Step::ReplayingSentence || c.at == Step::PlayingAttempt) {
            recorder.finishRecording();
            playerPlays();
        }
        // The replay's end and pause move the round on to the attempt.
        if (c.at == Step::PlayingAttempt) {
            player.reachPosition(3000);
            player.changeState(MediaPlayer::Paused);
        }
        ASSERT_EQ(session.step(), c.at);
        // Remembers how many calls the player has had, to show the round makes none when it ends.
        const qsizetype playerCalls = player.calls.size();
        player.changeState(c.learnersState);
        EXPECT_EQ(session.step(), Step::Idle);
        // The learner's player is left as the learner set it.
        EXPECT_EQ(player.calls.size(), playerCalls);
        EXPECT_FALSE(recorder.recording());
        EXPECT_FALSE(recorder.playing());
        // Reaching the sentence's end again does nothing once the round is over: no pause and no
        // recording.
        player.reachPosition(3000);
        EXPECT_EQ(session.step(), Step::Idle);
    }
}

TEST_F(ShadowingSessionTest, TheRoundsOwnPlayAndPauseToldLateDoNotEndIt) {
    player.reachPosition(1500);
    session.shadow();
    // The sentence ends before the player has told that it plays.
    player.reachPosition(3000);
    ASSERT_EQ(session.step(), Step::Recording);
    playerPlays();
    player.changeState(MediaPlayer::Paused);
    EXPECT_EQ(session.step(), Step::Recording);
    EXPECT_TRUE(recorder.recording());
    // Then the learner plays: that is the learner's.
    playerPlays();
    EXPECT_EQ(session.step(), Step::Idle);
    EXPECT_FALSE(recorder.recording());
}

TEST_F(ShadowingSessionTest, AFailedRecordingIsSaidAndKeepsNoAttempt) {
    const struct {
        const char* name;
        // Only one of the two texts is set in each case, so the status expected below is their
        // concatenation.
        QString refusal; // refused at the start
        QString failure; // or failed on the way
    } cases[] = {
        {"no microphone", QStringLiteral("无法录音：没有麦克风"), {}},
        {"microphone gone", {}, QStringLiteral("录音中断：录音设备已断开")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the second case the refusal is empty, so the recorder starts and fails later.
        recorder.refusal = c.refusal;
        player.reachPosition(1500);
        session.shadow();
        playerPlays();
        player.reachPosition(3000);
        if (!c.failure.isEmpty())
            recorder.failRecording(c.failure);
        EXPECT_EQ(session.step(), Step::Idle);
        EXPECT_EQ(session.statusText(), c.refusal + c.failure);
        EXPECT_FALSE(session.canReplay());
        EXPECT_TRUE(session.attempts().attempts().isEmpty());
    }
}

TEST_F(ShadowingSessionTest, ASentenceThatRunsToTheEndOfTheRecordingIsRecordedAfterIt) {
    // The only sentence ends at 6000, the recording's duration.
    session.setSentences({{1000, 6000}});
    player.reachPosition(2000);
    session.shadow();
    playerPlays();
    // The position stops short of 6000; the MediaEnded that follows ends the sentence, and the
    // recording lasts 5000 + 1000 = 6000 ms.
    player.reachPosition(5980);
    player.changeState(MediaPlayer::MediaEnded);
    EXPECT_EQ(session.step(), Step::Recording);
    EXPECT_EQ(recorder.calls, (QStringList{"record " + attemptPath(1000) + " 6000"}));
}

TEST_F(ShadowingSessionTest, ANewRecordingEndsTheRoundAndShowsItsOwnAttempts) {
    player.reachPosition(1500);
    session.shadow();
    playerPlays();
    player.reachPosition(3000);
    ASSERT_EQ(session.step(), Step::Recording);
    const QString other = folder.filePath(QStringLiteral("other.mp3"));
    // A new recording in the middle of a round stops the recorder and goes back to Idle.
    session.setRecording(other, {});
    EXPECT_EQ(session.step(), Step::Idle);
    EXPECT_FALSE(recorder.recording());
    // The new recording has no sentences until setSentences is called, so it cannot be shadowed
    // yet.
    EXPECT_FALSE(session.canShadow()); // until its sentences are found
    session.setSentences({{1000, 3000}});
    EXPECT_TRUE(session.canShadow());
    // The attempt at 1000 belongs to lesson.mp3, so other.mp3 has none to replay.
    EXPECT_FALSE(session.canReplay());
}

} // namespace
