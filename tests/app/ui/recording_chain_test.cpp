// SPDX-License-Identifier: GPL-3.0-or-later
// The main window records what its station page plays, on the real sound server and the real
// media control layer, and saves it through the save dialog.
#include "program_fixture.h"
#include "station/ui/station_page.h"
#include "support/sound.h"
#include "support/wait.h"
#include "support/widgets.h"

#include <QDir>
#include <QFile>
#include <QWebEngineView>
#include <sndfile.h>
#include <thread>

using namespace quillora;
using quillora::test::waitUntil;

namespace {
class RecordingChain : public test::ProgramFixture {};
} // namespace

TEST_F(RecordingChain, TheMainWindowRecordsThePagesStationAndSavesIt) {
    useRealSoundDevices();
    MainWindow& main = startWithToneStation(QStringLiteral("美国之音 Voice of America"), 660);

    main.startListening(QStringLiteral("美国之音"));
    ASSERT_TRUE(waitUntil([] { return test::sourceLevel(test::kTestMonitor, 200) > 0.05; }, 10000));

    test::child<QToolButton>(&main, "cmdRecord")->click();
    EXPECT_TRUE(waitUntil([&] { return main.recorder().deviceMode() == DeviceMode::Recording; }));
    test::spin(1500);
    const QString saved = programFolder.filePath(QStringLiteral("录音文件/chain.wav"));
    fake.dialogs->fileAnswers = {saved};
    test::child<QToolButton>(&main, "cmdStop")->click();

    ASSERT_TRUE(waitUntil([&] { return QFile::exists(saved); }, 5000))
        << fake.dialogs->messageTexts().join('|').toStdString();
    EXPECT_NEAR(test::toneFrequency(saved), 660, 20);
    EXPECT_GT(QFileInfo(saved).size(), 44100 * 4); // more than a second of 16-bit stereo
    EXPECT_TRUE(waitUntil([&] { return main.recorder().deviceMode() == DeviceMode::Stopped; }));
    EXPECT_TRUE(fake.dialogs->messageTexts().isEmpty());
}

// A format other than WAV is encoded off the user-interface thread: the file is complete with its
// tags, the copy staged for the encoder is gone, and the recording no longer waits.
TEST_F(RecordingChain, TheMainWindowSavesARecordingAsFlacWithItsStationAsTitle) {
    useRealSoundDevices();
    useRealEncoder();
    MainWindow& main = startWithToneStation(QStringLiteral("美国之音 Voice of America"), 660);
    main.startListening(QStringLiteral("美国之音"));
    ASSERT_TRUE(waitUntil([] { return test::sourceLevel(test::kTestMonitor, 200) > 0.05; }, 10000));

    // The test page shows nothing of its player: the page's report that the station plays is
    // given here.
    Q_EMIT main.stationPlaying(QStringLiteral("美国之音"));
    test::child<QToolButton>(&main, "cmdRecord")->click();
    EXPECT_TRUE(waitUntil([&] { return main.recorder().deviceMode() == DeviceMode::Recording; }));
    test::spin(1500);
    const QString saved = programFolder.filePath(QStringLiteral("录音文件/chain.flac"));
    fake.dialogs->fileAnswers = {saved};
    QStringList savingTexts;
    QObject::connect(&main.recorder(), &RecorderModel::savingTextChanged,
                     [&](const QString& text) { savingTexts << text; });
    test::child<QToolButton>(&main, "cmdStop")->click();

    ASSERT_TRUE(waitUntil([&] { return !main.recorder().recordingWaiting(); }, 10000))
        << fake.dialogs->messageTexts().join('|').toStdString();
    EXPECT_EQ(savingTexts.first(), QStringLiteral("正在保存 0%"));
    EXPECT_EQ(savingTexts.last(), QString());
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(saved).constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_GT(info.frames, 44100); // more than a second
    const char* title = sf_get_string(file, SF_STR_TITLE);
    EXPECT_TRUE(title && QString::fromUtf8(title).contains(QStringLiteral("美国之音")));
    sf_close(file);
    EXPECT_NEAR(test::toneFrequency(saved), 660, 20);
    EXPECT_TRUE(QDir(fake.platform.spoolFolder)
                    .entryList({QStringLiteral("capture-saving-*")}, QDir::Files)
                    .isEmpty());
    EXPECT_TRUE(fake.dialogs->messageTexts().isEmpty());
}
