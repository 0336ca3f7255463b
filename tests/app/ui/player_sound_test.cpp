// SPDX-License-Identifier: GPL-3.0-or-later
// The player window on libmpv, heard on the private sound server's null sink.
#include "platform/media_player.h"
#include "player/ui/player_window.h"
#include "program_fixture.h"
#include "station/ui/station_page.h"
#include "support/sound.h"
#include "support/wait.h"
#include "support/widgets.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QSlider>
#include <cmath>
#include <numbers>
#include <sndfile.h>
#include <vector>

using namespace quillora;
using quillora::test::child;
using quillora::test::waitUntil;

namespace {

// A 16-bit mono WAV file written in blocks: a tone in the given stretches, silence elsewhere.
bool writeTones(const QString& path, double seconds, const QVector<std::pair<double, double>>& on,
                double frequency = 660, int rate = 44100) {
    // Zero-initialised, then given the rate, one channel and 16-bit PCM WAV; sf_open needs these
    // fields to write.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    // Null when libsndfile cannot create the file; callers ASSERT on the false.
    if (!file)
        return false;
    // One second of samples per block, reused for every block.
    std::vector<short> block(static_cast<std::size_t>(rate));
    // Total frame count, truncated: 6 s at 44100 gives 264600 frames.
    const auto total = static_cast<qint64>(seconds * rate);
    for (qint64 start = 0; start < total; start += rate) {
        // The last block may be short: for 2.5 s at 44100 the third block holds 22050 frames, and
        // only that many are written.
        const qint64 count = std::min<qint64>(rate, total - start);
        for (qint64 i = 0; i < count; ++i) {
            // Time comes from the absolute frame index, so the sine carries on smoothly across
            // block borders.
            const double t = static_cast<double>(start + i) / rate;
            const bool sounding = std::any_of(on.begin(), on.end(), [t](const auto& span) {
                // Spans are half-open: {2, 6} sounds from 2 s up to, but not including, 6 s.
                return t >= span.first && t < span.second;
            });
            block[static_cast<std::size_t>(i)] =
                sounding
                    ? static_cast<short>(12000 * std::sin(2 * std::numbers::pi * frequency * t))
                    : 0;
        }
        // sf_writef_short counts frames; with one channel each frame is one sample.
        sf_writef_short(file, block.data(), count);
    }
    sf_close(file);
    return true;
}

class PlayerSound : public test::ProgramFixture {
protected:
    // The real media player, so the sound reaches the private server's sink and can be measured on
    // its monitor.
    PlayerSound() { useRealMediaPlayer(); }

    bool heard() {
        // Heard means the monitor's level rises above 0.05 within the wait; silent, below it,
        // means under 0.001.
        return waitUntil([] { return test::sourceLevel(test::kTestMonitor, 200) > 0.05; }, 10000);
    }
    bool silent() {
        return waitUntil([] { return test::sourceLevel(test::kTestMonitor, 300) < 0.001; }, 10000);
    }
    // Opens a file through the main window's "打开", whose dialog opens from the event loop.
    PlayerWindow& open(MainWindow& main, const QString& file) {
        fake.dialogs->fileAnswers = {file};
        child<QAction>(&main, "mnuopen")->trigger();
        // The fake uses up the queued answer when the dialog runs, so an empty list means the open
        // has gone through.
        EXPECT_TRUE(waitUntil([&] { return fake.dialogs->fileAnswers.empty(); }));
        return windows->playerWindow();
    }
    QToolButton* button(PlayerWindow& player, const char* name) {
        return child<QToolButton>(&player, name);
    }
    // The platform's media player, read directly for position, rate and URL instead of through the
    // window.
    MediaPlayer& media() { return *fake.platform.mediaPlayer; }
    bool stateBecomes(PlayerWindow& player, const QString& text) {
        return waitUntil([&] { return player.stateText() == text; }, 10000);
    }
    // Wall time for the position to move from where it is now by ms of the recording.
    qint64 wallTimeToAdvance(qint64 ms) {
        const qint64 from = media().position();
        QElapsedTimer clock;
        clock.start();
        // Returns -1 when the position never gets there within the wait, so callers checking for a
        // result above 0 fail.
        if (!waitUntil([&] { return media().position() >= from + ms; }, 20000))
            return -1;
        return clock.elapsed();
    }
};

} // namespace

TEST_F(PlayerSound, WaveAndMp3RecordingsOpenedFromTheMainWindowAreHeard) {
    MainWindow& main = start(true);
    // Silence first, so later level readings come only from what the test plays.
    ASSERT_TRUE(silent()) << "the private sound server cannot be read, or is not silent";
    const struct {
        const char* name;
        test::ToneFormat format;
    } files[] = {{"tone.wav", test::ToneFormat::Wav}, {"tone.mp3", test::ToneFormat::Mp3}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString path = programFolder.filePath(QString::fromLatin1(f.name));
        ASSERT_TRUE(test::writeToneFile(path, 660, 20, f.format));
        PlayerWindow& player = open(main, path);
        EXPECT_TRUE(player.isVisible());
        ASSERT_TRUE(heard());
        // The measured frequency must lie within 25 of the 660 written into the file.
        EXPECT_NEAR(test::sourceFrequency(test::kTestMonitor, 500), 660, 25);
        EXPECT_TRUE(stateBecomes(player, QStringLiteral("正在播放")));
        button(player, "cmdStop")->click();
        EXPECT_TRUE(silent());
        EXPECT_TRUE(stateBecomes(player, QStringLiteral("停止")));
    }
    EXPECT_TRUE(fake.dialogs->messageTexts().isEmpty());
}

TEST_F(PlayerSound, ANewRecordingStartsWithItsOwnSoundNotTheEndOfTheOneBefore) {
    MainWindow& main = start(true);
    const QString first = programFolder.filePath("first.wav");
    const QString second = programFolder.filePath("second.wav");
    // 440 throughout the first file, 880 from 2 s in the second, so the two can be told apart.
    ASSERT_TRUE(writeTones(first, 20, {{0, 20}}, 440));
    // The second recording opens with two seconds of silence.
    ASSERT_TRUE(writeTones(second, 6, {{2, 6}}, 880));
    // Covers opening the second file with the first file stopped and with it still playing.
    for (const bool stopFirst : {true, false}) {
        SCOPED_TRACE(stopFirst ? "stopped before" : "playing before");
        PlayerWindow& player = open(main, first);
        ASSERT_TRUE(heard());
        if (stopFirst) {
            button(player, "cmdStop")->click();
            ASSERT_TRUE(silent());
        }
        open(main, second);
        // What the sink played before the opening still comes out of its monitor for a moment;
        // a left-over buffer of the recording before would be heard for a fifth of a second.
        test::spin(100);
        // The 100 spun plus the 1200 read stay inside the second file's opening two seconds of
        // silence, so any level here comes from the first file.
        const double level = test::sourceLevel(test::kTestMonitor, 1200);
        EXPECT_LT(level, 0.01) << "the recording before was heard after the new one opened";
        // Once past 2 s, the second file's own tone is heard.
        EXPECT_TRUE(heard());
        EXPECT_EQ(media().url(), second);
    }
}

TEST_F(PlayerSound, PauseResumesWhereItStoppedAndScansMoveThePosition) {
    MainWindow& main = start(true);
    const QString path = programFolder.filePath("long.wav");
    ASSERT_TRUE(test::writeToneFile(path, 660, 60, test::ToneFormat::Wav));
    PlayerWindow& player = open(main, path);
    ASSERT_TRUE(heard());
    // Plays past one second so that pausing has a position worth returning to.
    ASSERT_TRUE(waitUntil([&] { return media().position() > 1000; }));

    button(player, "cmdPause")->click();
    EXPECT_TRUE(stateBecomes(player, QStringLiteral("暂停")));
    EXPECT_TRUE(silent());
    const qint64 paused = media().position();
    button(player, "cmdPlay")->click();
    EXPECT_TRUE(heard());
    EXPECT_TRUE(stateBecomes(player, QStringLiteral("正在播放")));
    // Resuming lands within 100 before and 3000 after the paused position, so it does not start
    // the file over.
    EXPECT_GE(media().position(), paused - 100);
    EXPECT_LT(media().position(), paused + 3000);

    button(player, "cmdFastForward")->click();
    EXPECT_TRUE(stateBecomes(player, QStringLiteral("快进")));
    // Measured once the scan runs: the change of rate may take the pipeline a moment.
    const qint64 asked = media().position();
    ASSERT_TRUE(waitUntil([&] { return media().position() > asked + 1000; }));
    const qint64 before = media().position();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return clock.elapsed() >= 1000; }));
    // Over 1000 ms of wall time the position must move more than 1500, half again faster than real
    // time.
    EXPECT_GT(media().position() - before, 3 * clock.elapsed() / 2) << "not faster than real time";

    const qint64 beforeReverse = media().position();
    button(player, "cmdFastReverse")->click();
    EXPECT_TRUE(stateBecomes(player, QStringLiteral("快退")));
    // Reverse has to move the position back by more than 1000 within the wait.
    EXPECT_TRUE(waitUntil([&] { return media().position() < beforeReverse - 1000; }, 5000));
    button(player, "cmdPlay")->click(); // the next play ends the scan
    EXPECT_TRUE(stateBecomes(player, QStringLiteral("正在播放")));
}

TEST_F(PlayerSound, OpeningThePlayerStopsTheStationOnThePage) {
    MainWindow& main = startWithToneStation(QStringLiteral("英国BBC World Service"), 440);
    main.stationPage().clickStation(QStringLiteral("英国BBC"), {});
    ASSERT_TRUE(heard()) << "the station's tone never reached the sound server";

    const QString quiet = programFolder.filePath("quiet.wav");
    // A file named quiet with tone frequency 0, so silence after opening it means the station on
    // the page has stopped.
    ASSERT_TRUE(test::writeToneFile(quiet, 0, 5, test::ToneFormat::Wav));
    open(main, quiet);
    EXPECT_TRUE(silent());
}

TEST_F(PlayerSound, ACorruptRecordingIsSaidOnceByNameAndThePlayerKeepsItsMedia) {
    MainWindow& main = start(true);
    const QString good = programFolder.filePath("good.wav");
    ASSERT_TRUE(test::writeToneFile(good, 660, 20, test::ToneFormat::Wav));
    open(main, good);
    ASSERT_TRUE(heard());
    const QString corrupt = programFolder.filePath("corrupt.wav");
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A 16-byte header followed by 4000 filler bytes, making a file that begins like a WAV but
    // cannot be played.
    file.write(QByteArray("RIFF\x10\0\0\0WAVEjunk", 16) + QByteArray(4000, '\x7f'));
    file.close();
    open(main, corrupt);
    ASSERT_TRUE(waitUntil([&] { return !fake.dialogs->messageTexts().isEmpty(); }, 10000));
    EXPECT_TRUE(fake.dialogs->messageTexts().front().contains("corrupt.wav"));
    // The condition never holds, so this just waits, giving a second message time to appear.
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(fake.dialogs->messageTexts().size(), 1);
    // The player still holds the good file after the failed open.
    EXPECT_EQ(media().url(), good);
}

TEST_F(PlayerSound, StopThenPlayIsHeardEveryTime) {
    MainWindow& main = start(true);
    const QString path = programFolder.filePath("tone.wav");
    ASSERT_TRUE(test::writeToneFile(path, 660, 30, test::ToneFormat::Wav));
    PlayerWindow& player = open(main, path);
    ASSERT_TRUE(heard());
    // Eight rounds, to catch a stop and play that only fails now and then.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        button(player, "cmdStop")->click();
        ASSERT_TRUE(stateBecomes(player, QStringLiteral("停止")));
        ASSERT_TRUE(silent());
        button(player, "cmdPlay")->click();
        ASSERT_TRUE(stateBecomes(player, QStringLiteral("正在播放")));
        ASSERT_TRUE(heard());
        EXPECT_LT(media().position(), 5000) << "play after stop starts from the beginning";
    }
}

TEST_F(PlayerSound, FastForwardToTheEndThenFastReversePlaysFromTheStart) {
    MainWindow& main = start(true);
    const QString path = programFolder.filePath("tone.wav");
    ASSERT_TRUE(test::writeToneFile(path, 660, 20, test::ToneFormat::Wav));
    PlayerWindow& player = open(main, path);
    ASSERT_TRUE(heard());
    // 17000 of the 20 s file, so the fast-forward scan reaches the end quickly.
    media().setPosition(17000);
    button(player, "cmdFastForward")->click();
    ASSERT_TRUE(stateBecomes(player, QStringLiteral("停止"))) << "the scan reaches the end";
    button(player, "cmdFastReverse")->click();
    EXPECT_TRUE(stateBecomes(player, QStringLiteral("快退")));
    // From the end, fast reverse reaches the start and plays on from there.
    ASSERT_TRUE(stateBecomes(player, QStringLiteral("正在播放")));
    EXPECT_TRUE(heard());
    EXPECT_LT(media().position(), 5000);
    EXPECT_GT(wallTimeToAdvance(1000), 0) << "the position stands still";
}

TEST_F(PlayerSound, AFastDragOverATwoHourRecordingPlaysOnWhereItWasLeft) {
    MainWindow& main = start(true);
    const QString path = programFolder.filePath("two-hours.wav");
    // A rate of 8000 keeps the two hours at 57.6 million frames, 115.2 MB of samples, instead of
    // 635 MB at 44100.
    ASSERT_TRUE(writeTones(path, 7200, {{0, 7200}}, 660, 8000));
    PlayerWindow& player = open(main, path);
    ASSERT_TRUE(heard());
    auto* slider = child<QSlider>(&player, "positionSlider");
    // A maximum over 7,000,000 means the 7,200,000 ms duration has reached the slider.
    ASSERT_TRUE(waitUntil([&] { return slider->maximum() > 7000000; }));
    slider->setSliderDown(true);
    // 301 positions 20000 apart, from 0 to 6,000,000, with events processed after each so every
    // move is delivered as a real drag would be.
    for (int step = 0; step <= 300; ++step) {
        slider->setSliderPosition(step * 20000);
        QCoreApplication::processEvents();
    }
    slider->setSliderDown(false);
    EXPECT_TRUE(stateBecomes(player, QStringLiteral("正在播放")));
    ASSERT_TRUE(waitUntil([&] { return media().position() >= 6000000; }));
    EXPECT_TRUE(heard());
    EXPECT_GT(wallTimeToAdvance(1000), 0) << "stuck after the drag";
    // Ends near 6,000,000, the last dragged position; the second played for wallTimeToAdvance fits
    // inside the 10000 allowed.
    EXPECT_NEAR(static_cast<double>(media().position()), 6000000, 10000);
}

TEST_F(PlayerSound, SlowerSpeedsKeepThePitchAndMoveThePositionAtTheirRate) {
    MainWindow& main = start(true);
    const QString path = programFolder.filePath("tone.wav");
    ASSERT_TRUE(test::writeToneFile(path, 660, 60, test::ToneFormat::Wav));
    PlayerWindow& player = open(main, path);
    ASSERT_TRUE(heard());
    auto* speed = child<QComboBox>(&player, "speedBox");
    for (const double rate : {0.5, 0.75}) {
        SCOPED_TRACE(rate);
        speed->setCurrentIndex(speed->findData(rate));
        // setCurrentIndex does not emit activated, so the signal is emitted here as a user's
        // choice would.
        Q_EMIT speed->activated(speed->currentIndex());
        ASSERT_TRUE(waitUntil([&] { return media().rate() == rate; }));
        waitUntil([] { return false; }, 500); // the filter settles
        // The median of three readings: a busy machine can drop a block from one of them.
        std::vector<double> readings;
        for (int i = 0; i < 3; ++i)
            readings.push_back(test::sourceFrequency(test::kTestMonitor, 500));
        std::sort(readings.begin(), readings.end());
        // Pitch kept: the median reading must lie within 2% of 660, that is 13.2.
        EXPECT_NEAR(readings[1], 660, 660 * 0.02);
        const qint64 wall = wallTimeToAdvance(1500);
        // At 0.5, 1500 of recording takes 3000 ms of wall time, allowed 450 either way; at 0.75 it
        // takes 2000, allowed 300.
        EXPECT_NEAR(static_cast<double>(wall), 1500 / rate, 1500 / rate * 0.15);
    }
}

TEST_F(PlayerSound, SentenceStepsLandOnTheBurstsAndALoopRepeatsWithItsGap) {
    MainWindow& main = start(true);
    const QString path = programFolder.filePath("bursts.wav");
    // Bursts at 1, 4, 7 and 10 s, 2 s each, and a long one from 13 s.
    ASSERT_TRUE(writeTones(path, 40, {{1, 3}, {4, 6}, {7, 9}, {10, 12}, {13, 40}}));
    PlayerWindow& player = open(main, path);
    ASSERT_TRUE(heard());
    auto* next = button(player, "nextSentence");
    // nextSentence turns on only once the player has found sentences in the file.
    ASSERT_TRUE(waitUntil([&] { return next->isEnabled(); })) << "no sentences found";

    // 4500 lies inside the burst at 4 s, so next goes to the start of the following burst, 7000.
    media().setPosition(4500);
    next->click();
    EXPECT_NEAR(static_cast<double>(media().position()), 7000, 50);
    // Played on to 7800, still in that burst, repeat returns to its start at 7000.
    ASSERT_TRUE(waitUntil([&] { return media().position() >= 7800; }));
    button(player, "repeatSentence")->click();
    EXPECT_NEAR(static_cast<double>(media().position()), 7000, 50);
    EXPECT_TRUE(heard());

    child<QComboBox>(&player, "loopGapBox")->setCurrentIndex(1);   // 1 s
    child<QComboBox>(&player, "loopCountBox")->setCurrentIndex(2); // 3 times
    media().setPosition(10000);
    ASSERT_TRUE(waitUntil([&] { return media().position() >= 10000; }));
    // A is set at 10000, the start of the burst at 10 s, then the test waits for its end at 12000.
    button(player, "loopStart")->click();
    ASSERT_TRUE(waitUntil([&] { return media().position() >= 12000; }));
    QElapsedTimer clock;
    clock.start();
    // B is set once the position has reached 12000, and the timing starts there.
    button(player, "loopEnd")->click();
    EXPECT_TRUE(child<QLabel>(&player, "StatusBar1Panel3")
                    ->text()
                    .startsWith(QStringLiteral("复读 A 0:10.")));
    ASSERT_TRUE(waitUntil([&] { return media().position() > 12500; }, 15000));
    // 9500 is three passes of 2000 plus a 1000 pause after each, 9000, and 500 more to get past
    // 12500.
    EXPECT_NEAR(static_cast<double>(clock.elapsed()), 9500, 800)
        << "three passes of 2 s with a 1 s pause after each, then on past B";
    // The status panel is cleared once the loop has finished.
    EXPECT_TRUE(child<QLabel>(&player, "StatusBar1Panel3")->text().isEmpty());
}
