// The player window on Qt Multimedia, heard on the private sound server's null sink.
#include "platform/media_player.h"
#include "player/ui/player_window.h"
#include "program_fixture.h"
#include "station/ui/station_page.h"
#include "support/sound.h"
#include "support/wait.h"
#include "support/widgets.h"

#include <QElapsedTimer>

using namespace quillora;
using quillora::test::child;
using quillora::test::waitUntil;

namespace {

class PlayerSound : public test::ProgramFixture {
protected:
    PlayerSound() { useRealMediaPlayer(); }

    bool heard() {
        return waitUntil([] { return test::sourceLevel(test::kTestMonitor, 200) > 0.05; }, 10000);
    }
    bool silent() {
        return waitUntil([] { return test::sourceLevel(test::kTestMonitor, 300) < 0.001; }, 10000);
    }
    // Opens a file through the main window's "打开".
    PlayerWindow& open(MainWindow& main, const QString& file) {
        fake.dialogs->fileAnswers = {file};
        child<QAction>(&main, "mnuopen")->trigger();
        return windows->playerWindow();
    }
    QToolButton* button(PlayerWindow& player, const char* name) {
        return child<QToolButton>(&player, name);
    }
    MediaPlayer& media() { return *fake.platform.mediaPlayer; }
    bool stateBecomes(PlayerWindow& player, const QString& text) {
        return waitUntil([&] { return player.stateText() == text; }, 10000);
    }
};

} // namespace

TEST_F(PlayerSound, WaveAndMp3RecordingsOpenedFromTheMainWindowAreHeard) {
    MainWindow& main = start(true);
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
        EXPECT_NEAR(test::sourceFrequency(test::kTestMonitor, 500), 660, 25);
        EXPECT_TRUE(stateBecomes(player, QStringLiteral("正在播放")));
        button(player, "cmdStop")->click();
        EXPECT_TRUE(silent());
        EXPECT_TRUE(stateBecomes(player, QStringLiteral("停止")));
    }
    EXPECT_TRUE(fake.dialogs->messageTexts().isEmpty());
}

TEST_F(PlayerSound, PauseResumesWhereItStoppedAndScansMoveThePosition) {
    MainWindow& main = start(true);
    const QString path = programFolder.filePath("long.wav");
    ASSERT_TRUE(test::writeToneFile(path, 660, 60, test::ToneFormat::Wav));
    PlayerWindow& player = open(main, path);
    ASSERT_TRUE(heard());
    ASSERT_TRUE(waitUntil([&] { return media().position() > 1000; }));

    button(player, "cmdPause")->click();
    EXPECT_TRUE(stateBecomes(player, QStringLiteral("暂停")));
    EXPECT_TRUE(silent());
    const qint64 paused = media().position();
    button(player, "cmdPlay")->click();
    EXPECT_TRUE(heard());
    EXPECT_TRUE(stateBecomes(player, QStringLiteral("正在播放")));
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
    EXPECT_GT(media().position() - before, 3 * clock.elapsed() / 2) << "not faster than real time";

    const qint64 beforeReverse = media().position();
    button(player, "cmdFastReverse")->click();
    EXPECT_TRUE(stateBecomes(player, QStringLiteral("快退")));
    EXPECT_TRUE(waitUntil([&] { return media().position() < beforeReverse - 1000; }, 5000));
    button(player, "cmdPlay")->click(); // the next play ends the scan
    EXPECT_TRUE(stateBecomes(player, QStringLiteral("正在播放")));
}

TEST_F(PlayerSound, OpeningThePlayerStopsTheStationOnThePage) {
    MainWindow& main = startWithToneStation(QStringLiteral("英国BBC World Service"), 440);
    main.stationPage().clickAnchorsContaining(QStringLiteral("英国BBC"));
    ASSERT_TRUE(heard()) << "the station's tone never reached the sound server";

    const QString quiet = programFolder.filePath("quiet.wav");
    ASSERT_TRUE(test::writeToneFile(quiet, 0, 5, test::ToneFormat::Wav));
    open(main, quiet);
    EXPECT_TRUE(silent());
}

TEST_F(PlayerSound, ACorruptRecordingIsSaidByName) {
    MainWindow& main = start(true);
    const QString corrupt = programFolder.filePath("corrupt.wav");
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("RIFF\x10\0\0\0WAVEjunk", 16) + QByteArray(4000, '\x7f'));
    file.close();
    open(main, corrupt);
    ASSERT_TRUE(waitUntil([&] { return !fake.dialogs->messageTexts().isEmpty(); }, 10000));
    EXPECT_TRUE(fake.dialogs->messageTexts().front().contains("corrupt.wav"));
}
