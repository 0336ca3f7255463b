// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/player_model.h"
#include "player/core/recording_formats.h"
#include "recording/core/user_asker.h"
#include "support/fakes.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace quillora;
using quillora::test::waitUntil;

namespace {

// Tests PlayerModel with fakes wired in through PlayerModelServices: a temporary folder with two
// recordings, a fake player and voice recorder, settings in memory and scripted dialogs behind a
// DeferredAsker. Boxes the model asks for are shown later through the asker, so tests wait with
// boxesShown instead of checking dialogs right after the call. listen opens a recording, gives the
// fake its length and moves it to a position, which is how most tests reach a recording that is
// open and being heard. The tests cover the open dialog and its failures, the remembered position,
// transcripts beside the recording, hidden text, dictation, shadowing, bookmarks, saved loops and
// which of loop, drill or shadowing holds the player.
class PlayerModelTest : public ::testing::Test {
protected:
    // earlier.wav and next.wav exist before the model is made; each holds just four bytes, enough
    // for the tests that need a file on disk.
    PlayerModelTest() {
        writeFile("earlier.wav");
        writeFile("next.wav");
        model = makeModel();
    }

    // Several tests drop the model and make another on the same fakes, so whatever survives has to
    // come through the settings store or files.
    std::unique_ptr<PlayerModel> makeModel() {
        return std::make_unique<PlayerModel>(
            PlayerModelServices{.player = player,
                                .voiceRecorder = voice,
                                .settings = settings,
                                .asker = asker,
                                .recordingsFolder = folder.filePath("录音文件"),
                                .analysisCacheFolder = cache.path(),
                                .dictationFolder = cache.filePath("dictation"),
                                .shadowingFolder = cache.filePath("shadowing")});
    }
    void writeFile(const char* name) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
    }
    QString path(const char* name) const { return folder.filePath(name); }
    // Every box asked for so far has been shown and answered, and their answers handled.
    bool boxesShown(int count) {
        bool settled = false;
        // afterAnswers runs its callback once the asker has handled what was queued before it.
        asker.afterAnswers([&settled] { settled = true; });
        // Waits up to 2 s for that, then requires the total number of boxes shown since dialogs
        // was last cleared to equal count; a timeout or another count gives false.
        return waitUntil([&] { return settled; }, 2000) && dialogs.shown.size() == count;
    }
    // Opens a recording and plays it to ms of durationMs.
    void listen(const char* name, qint64 durationMs, qint64 ms) {
        model->openAndPlay(path(name));
        // The length arrives only with finishLoading; the remembered-position offer depends on it.
        player.finishLoading(durationMs);
        player.reachPosition(ms);
    }

    QTemporaryDir folder;
    QTemporaryDir cache;
    fakes::FakeMediaPlayer player;
    fakes::FakeVoiceRecorder voice;
    fakes::MemorySettingsStore settings;
    fakes::ScriptedDialogs dialogs;
    DeferredAsker asker{dialogs, QStringLiteral("问题"), QStringLiteral("消息")};
    std::unique_ptr<PlayerModel> model;
};

} // namespace

TEST_F(PlayerModelTest, TheOpenDialogAsksForARecordingAndTheChosenOnePlays) {
    QStringList opened;
    QObject::connect(model.get(), &PlayerModel::recordingOpened,
                     [&](const QString& file) { opened << file; });
    // No file answer is scripted, so the dialog comes back empty, as if cancelled.
    model->chooseRecording(); // cancelled
    // The box is queued, not shown, inside chooseRecording; it appears only once the asker runs.
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "the dialog opened inside the intent";
    ASSERT_TRUE(boxesShown(1));
    const FileDialogSetup& dialog = dialogs.shown.front().file;
    EXPECT_EQ(dialog.title, QStringLiteral("打开录音文件"));
    EXPECT_EQ(dialog.folder, path("录音文件"));
    EXPECT_EQ(dialog.filter, recordingFileFilter());
    EXPECT_EQ(player.calls, QStringList{});
    EXPECT_EQ(opened.size(), 0);

    dialogs.fileAnswers = {path("next.wav")};
    model->chooseRecording();
    ASSERT_TRUE(boxesShown(2));
    EXPECT_EQ(opened.size(), 1);
    // The chosen file is set on the player and played, and recordingOpened fires once with its
    // path.
    EXPECT_EQ(player.calls, (QStringList{"URL " + path("next.wav"), "play"}));
    EXPECT_EQ(model->media(), path("next.wav"));
    EXPECT_EQ(opened.front(), path("next.wav"));
}

TEST_F(PlayerModelTest, ARecordingThatCannotBeOpenedIsSaidByNameAndThePlayerKeepsItsMedia) {
    model->openAndPlay(path("earlier.wav"));
    // next.wav exists but the fake refuses it with this reason; gone.wav does not exist at all.
    player.failToOpen(path("next.wav"), QStringLiteral("Could not determine type of stream."));
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {{"gone.wav", "文件不存在"}, {"next.wav", "Could not determine type"}};
    int told = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        player.calls.clear();
        model->openAndPlay(path(c.file));
        // told counts the boxes so far, one more per failing case.
        ASSERT_TRUE(boxesShown(++told));
        const QString text = dialogs.messageTexts().last();
        EXPECT_TRUE(text.startsWith(QStringLiteral("无法打开录音文件“"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.file))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
        // After a failed open the model still reports the earlier recording as its media.
        EXPECT_EQ(model->media(), path("earlier.wav"));
        EXPECT_FALSE(player.calls.contains("play")) << "the media it went back to plays not";
    }
}

// A remembered position is offered once the recording's length shows it is still inside: a
// recording cut shorter since, or a position near either end, is not worth going back to.
TEST_F(PlayerModelTest, TheRememberedPositionIsOfferedOnlyWhereTheRecordingStillHoldsIt) {
    // Each case hears earlier.wav to heardMs, later finds it lengthNowMs long and either offers
    // 2:05 (125000 ms) or not: 100000 is shorter than the position, 2000 is near the start, and
    // 598000 is 2 s from the end of 600000.
    const struct {
        const char* what;
        qint64 heardMs;
        qint64 lengthNowMs;
        bool answer;
        bool asked;
        QStringList calls;
    } cases[] = {
        {"taken", 125000, 600000, true, true, {"position 125000", "play"}},
        {"declined", 125000, 600000, false, true, {"play"}},
        {"the file is shorter now", 125000, 100000, true, false, {"play"}},
        {"near the start", 2000, 600000, true, false, {"play"}},
        {"heard to the end", 598000, 600000, true, false, {"play"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old model goes before the player's URL and settings are reset, so it cannot save
        // anything into the cleared store.
        model.reset();
        player.setUrl(path("other.wav")); // a fresh start: nothing of the case before
        settings.values.clear();
        model = makeModel();
        listen("earlier.wav", 600000, c.heardMs);
        // Opening next.wav leaves earlier.wav, after which its position is found remembered.
        listen("next.wav", 60000, 30000);
        player.calls.clear();
        dialogs.shown.clear();
        dialogs.questionAnswers = {c.answer};
        model->openAndPlay(path("earlier.wav"));
        // The offer can only come once the length is known.
        player.finishLoading(c.lengthNowMs);
        if (c.asked) {
            ASSERT_TRUE(boxesShown(1));
            EXPECT_EQ(dialogs.shown.front().text,
                      QStringLiteral("上次听到 2:05，从那里继续播放吗？"));
            ASSERT_TRUE(waitUntil([&] { return player.calls.contains("play"); }, 2000));
        } else {
            // When no offer is due, boxesShown(1) fails; if a box did show, its text is printed.
            EXPECT_FALSE(boxesShown(1)) << dialogs.shown.front().text.toStdString();
        }
        // Taking the offer seeks then plays; declining or no offer plays from where the recording
        // opened.
        EXPECT_EQ(player.calls, QStringList{"URL " + path("earlier.wav")} + c.calls);
        dialogs.questionAnswers.clear();
    }
}

TEST_F(PlayerModelTest, WhereTheListenerStoppedOutlivesTheModel) {
    // Unlike the case above, no other recording is opened; dropping the model is enough to keep
    // the position.
    listen("earlier.wav", 600000, 125000);
    model.reset();
    model = makeModel();
    dialogs.questionAnswers = {true};
    model->openAndPlay(path("earlier.wav"));
    player.finishLoading(600000);
    ASSERT_TRUE(boxesShown(1));
    EXPECT_TRUE(player.calls.contains("position 125000"));
}

namespace {

// Writes text beside a recording of the fixture's folder.
bool writeBeside(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// A lyrics file beside the recording gives its lines with their times: the steps go from cue to
// cue, not from pause to pause, and the line playing follows the position.
TEST_F(PlayerModelTest, ATimedTranscriptBesideTheRecordingLeadsTheSentenceSteps) {
    ASSERT_TRUE(writeBeside(path("earlier.lrc"), "[00:01.00]First line.\n[00:04.50]Second line.\n"
                                                 "[00:09.00]Third line.\n"));
    QList<int> cues;
    QObject::connect(model.get(), &PlayerModel::currentCueChanged, [&](int cue) { cues << cue; });
    model->openAndPlay(path("earlier.wav"));
    // The cues are at 1000, 4500 and 9000 ms.
    player.finishLoading(12000);
    ASSERT_EQ(model->transcript().texts(),
              (QStringList{"First line.", "Second line.", "Third line."}));
    EXPECT_TRUE(model->transcriptNote().isEmpty());
    SoundMap pauses; // the pauses would put the sentences elsewhere
    pauses.sentences = {{500, 2000}, {2600, 7000}, {7600, 11000}};
    model->learning().setSoundMap(pauses);

    player.reachPosition(5000);
    model->learning().nextSentence();
    // From 5000, inside the second cue, next goes to the third cue at 9000 and not to the map's
    // 7600.
    EXPECT_EQ(player.position(), 9000);
    model->learning().previousSentence();
    // Previous from 9000 returns to 4500, the second cue.
    EXPECT_EQ(player.position(), 4500);
    model->playCue(0);
    EXPECT_EQ(player.position(), 1000);
    // The cue followed each move: 5000 entered cue 1, 9000 cue 2, 4500 cue 1 again and playCue(0)
    // cue 0.
    EXPECT_EQ(cues, (QList<int>{1, 2, 1, 0}));
}

TEST_F(PlayerModelTest, APlainTextIsLaidOverThePausesAndMarkedApproximate) {
    ASSERT_TRUE(writeBeside(path("earlier.txt"), "One sentence here. Another one there."));
    model->openAndPlay(path("earlier.wav"));
    player.finishLoading(8000);
    // Before a map there is nothing to time the text against.
    EXPECT_FALSE(model->transcript().isTimed()) << "no pauses to lay it over yet";
    SoundMap pauses;
    pauses.sentences = {{400, 3000}, {3800, 7000}};
    model->learning().setSoundMap(pauses);
    ASSERT_TRUE(model->transcript().isApproximate());
    EXPECT_EQ(model->transcriptNote(), QStringLiteral("（大致对齐）"));
    // Two sentences of text meet two sentences of map, so the second cue starts at the second
    // sentence's 3800.
    EXPECT_EQ(model->transcript().cues()[1].startMs, 3800);
    player.reachPosition(4000);
    // 4000 falls in the second sentence, so the current cue is 1.
    EXPECT_EQ(model->currentCue(), 1);
}

TEST_F(PlayerModelTest, ATranscriptThatCannotBeReadIsNamedInOneLineAndTheRecordingPlays) {
    // An empty subtitle file cannot be read.
    ASSERT_TRUE(writeBeside(path("earlier.srt"), ""));
    model->openAndPlay(path("earlier.wav"));
    EXPECT_TRUE(model->transcript().isEmpty());
    EXPECT_TRUE(
        model->transcriptNote().startsWith(QStringLiteral("无法读取字幕文件 earlier.srt：")))
        << model->transcriptNote().toStdString();
    // The note names the file and its reason on one line.
    EXPECT_FALSE(model->transcriptNote().contains(u'\n'));
    EXPECT_TRUE(player.calls.contains("play"));
    model->openAndPlay(path("next.wav")); // without a transcript: nothing of the one before
    // Opening a recording without a transcript clears both the note and the transcript of the last
    // one.
    EXPECT_TRUE(model->transcriptNote().isEmpty());
    EXPECT_TRUE(model->transcript().isEmpty());
}

TEST_F(PlayerModelTest, HidingTheTextIsAToggle) {
    QList<bool> told;
    QObject::connect(model.get(), &PlayerModel::textHiddenChanged, [&](bool on) { told << on; });
    // Text starts shown, so the first toggle hides it.
    model->toggleTextHidden();
    EXPECT_TRUE(model->textHidden());
    model->setTextHidden(true);
    model->toggleTextHidden();
    // setTextHidden(true) while hidden gives no signal, so only the two toggles are told.
    EXPECT_EQ(told, (QList<bool>{true, false}));
}

// What is typed for a sentence is kept beside the recording as it is typed, checked word by word
// against the transcript's line, and there again when the recording is opened again.
TEST_F(PlayerModelTest, DictationIsKeptAsTypedCheckedAndThereAgainOnReopening) {
    ASSERT_TRUE(writeBeside(path("earlier.lrc"),
                            "[00:01.00]The quick brown fox.\n[00:04.00]Jumps over it.\n"));
    // 1500 falls in the first cue, 1000–4000, so dictation is on sentence 0.
    listen("earlier.wav", 8000, 1500);
    DictationModel& dictation = model->dictation();
    ASSERT_EQ(dictation.sentence(), 0);
    ASSERT_TRUE(dictation.canCheck());
    dictation.setTyped(0, QStringLiteral("the quick brown box"));
    // The typed text is saved in a json file beside the recording as soon as it is set.
    EXPECT_TRUE(QFile::exists(path("earlier.wav") + ".dictation.json")) << "kept as typed";
    const DictationComparison checked = dictation.check(0);
    // "the", "quick" and "brown" match "The quick brown" despite the lowercase "the"; "box"
    // against "fox." is wrong.
    EXPECT_EQ(checked.correct, 3);
    EXPECT_EQ(checked.wrong, 1);
    // 3 correct of 4 words is 75%; sentence 1, untyped, is left out of the score.
    EXPECT_DOUBLE_EQ(dictation.score().percent(), 75.0) << "only the sentences typed count";

    model.reset();
    model = makeModel();
    model->openAndPlay(path("earlier.wav"));
    EXPECT_EQ(model->dictation().typed(0), QStringLiteral("the quick brown box"));
    EXPECT_TRUE(model->dictation().typed(1).isEmpty());
}

// Shadowing and bookmarks follow the recording open: its sentences (the transcript's cues, else
// the pauses found), its attempts beside it and its bookmarks; another recording has its own.
TEST_F(PlayerModelTest, OpeningARecordingHandsItsSentencesAndFileToShadowingAndBookmarks) {
    ASSERT_TRUE(writeBeside(path("earlier.lrc"), "[00:01.00]First line.\n[00:04.00]Second.\n"));
    const Bookmark saved{QStringLiteral("开头"), 1500, std::nullopt};
    // A bookmark at 1500 ms is stored for earlier.wav before the model opens it.
    BookmarkStore(settings).setBookmarksOf(path("earlier.wav"), {saved});
    listen("earlier.wav", 8000, 4200);
    EXPECT_EQ(model->bookmarks().bookmarks(), QVector<Bookmark>{saved});
    ASSERT_TRUE(model->shadowing().canShadow());
    // At 4200 the second cue runs from 4000 to the recording's end at 8000.
    EXPECT_EQ(model->shadowing().currentSentence(), (Span{4000, 8000}));
    model->shadowing().shadow();
    player.changeState(MediaPlayer::Playing);
    // Reaching the sentence's end at 8000 starts recording the attempt into a folder beside the
    // recording.
    player.reachPosition(8000);
    ASSERT_EQ(voice.calls.size(), 1);
    EXPECT_TRUE(voice.calls.front().startsWith("record " + path("earlier.wav.shadowing/")))
        << voice.calls.front().toStdString();

    listen("next.wav", 9000, 2500);
    EXPECT_TRUE(model->bookmarks().bookmarks().isEmpty());
    // Opening next.wav ends the round and shows next.wav's bookmarks, of which there are none.
    EXPECT_EQ(model->shadowing().step(), ShadowingSession::Step::Idle) << "the round ended";
    EXPECT_FALSE(model->shadowing().canShadow()) << "no sentences found yet";
    SoundMap pauses;
    pauses.sentences = {{500, 2000}, {2400, 6000}};
    model->learning().setSoundMap(pauses);
    // Without a transcript the pauses give the sentences, and 2500 lies in 2400–6000.
    EXPECT_EQ(model->shadowing().currentSentence(), (Span{2400, 6000}));
    EXPECT_EQ(model->bookmarks().addBookmarkHere(), 0);
    EXPECT_EQ(BookmarkStore(settings).bookmarksOf(path("next.wav")).size(), 1);
    // The new bookmark is kept under next.wav; earlier.wav keeps only its own one.
    EXPECT_EQ(BookmarkStore(settings).bookmarksOf(path("earlier.wav")).size(), 1);
}

TEST_F(PlayerModelTest, TheLoopSetIsTheOneSavedAndASavedLoopPickedBecomesTheLoop) {
    listen("earlier.wav", 60000, 20000);
    BookmarksModel& bookmarks = model->bookmarks();
    LearningModel& learning = model->learning();
    // With no loop there is nothing to save.
    EXPECT_FALSE(bookmarks.canSaveLoop());
    learning.setLoop(12000, 15500);
    ASSERT_TRUE(bookmarks.canSaveLoop());
    const int row = bookmarks.saveCurrentLoop();
    // The saved bookmark keeps the loop's end as its endMs.
    ASSERT_EQ(bookmarks.bookmark(row)->endMs, 15500);
    learning.clearLoop();
    EXPECT_FALSE(bookmarks.canSaveLoop());

    player.reachPosition(30000);
    player.calls.clear();
    // Picking the saved loop from 30000 makes it the loop again and seeks to A, then plays.
    bookmarks.pick(row);
    EXPECT_EQ(learning.loopStart(), 12000);
    EXPECT_EQ(learning.loopEnd(), 15500);
    EXPECT_EQ(player.calls, (QStringList{"position 12000", "play"}));
}

// A loop, the sentence drill and a shadowing round each move the player: the one started last
// has it, and whichever ran before lets go.
TEST_F(PlayerModelTest, TheLoopTheDrillOrShadowingStartedLastHasThePlayer) {
    enum What { Loop, Drill, Shadowing };
    // Each branch returns the void result of its call, so the lambda starts one of the three.
    const auto start = [this](What what) {
        switch (what) {
        case Loop:
            return model->learning().setLoop(2500, 5000);
        case Drill:
            return model->drill().start();
        case Shadowing:
            return model->shadowing().shadow();
        }
    };
    const auto running = [this](What what) {
        switch (what) {
        case Loop:
            return model->learning().looping();
        case Drill:
            return model->drill().active();
        case Shadowing:
            return model->shadowing().step() != ShadowingSession::Step::Idle;
        }
        return false;
    };
    const struct {
        What first, then;
    } cases[] = {{Loop, Shadowing}, {Drill, Shadowing}, {Shadowing, Loop}, {Shadowing, Drill}};
    SoundMap pauses;
    pauses.sentences = {{500, 2000}, {2400, 6000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.then);
        // Reopening earlier.wav at 3000 puts each case inside the sentence 2400–6000 of the map
        // set next.
        listen("earlier.wav", 9000, 3000);
        model->learning().setSoundMap(pauses);
        player.changeState(MediaPlayer::Playing);
        start(c.first);
        ASSERT_TRUE(running(c.first));
        start(c.then);
        EXPECT_TRUE(running(c.then));
        EXPECT_FALSE(running(c.first));
        // All three are stopped so the next case starts with none of them running.
        model->drill().stop();
        model->learning().clearLoop();
        model->shadowing().stop();
    }
}
