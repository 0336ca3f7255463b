// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder on the real media control layer and the private sound server: what stays of a
// take in the spool folder, which the next start searches for recordings left unsaved.
#include "platform/fakes/fakes.h"
#include "platform/mci/left_captures.h"
#include "platform/mci/recording_encoder.h"
#include "platform/mci/sound_server_mci.h"
#include "product/titles.h"
#include "recording/core/capture_control.h"
#include "recording/core/recorder_model.h"
#include "recording/core/recorder_startup.h"
#include "recording/core/recording_settings_model.h"
#include "recording/core/user_asker.h"
#include "support/sound.h"
#include "support/wait.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;
using quillora::test::waitUntil;

namespace {

const QString kUnsavedLossQuestion =
    QStringLiteral("你刚才的录音还没有保存，继续将导致数据丢失！继续吗？");

// The offline window's recorder, as `quillora --offline` has it, recording a tone.
class SpooledRecorder : public ::testing::Test {
protected:
    SpooledRecorder() {
        captureControl.reportThrough(&asker);
        prepareRecorder(settings, captureControl, *fake.settings, *fake.clock);
    }

    static void settle() {
        for (int turn = 0; turn < 6; ++turn)
            QCoreApplication::processEvents();
    }
    // Records the tone for a while, the monitor ticking.
    void recordAWhile() {
        model.record();
        settle();
        ASSERT_TRUE(waitUntil([&] {
            model.tick();
            return model.deviceMode() == DeviceMode::Recording;
        }));
        test::spin(700);
        model.tick();
    }
    // Saves the waiting take as name in the recordings folder; returns when the save is done.
    void saveAs(const QString& name) {
        fake.dialogs->fileAnswers = {saved.filePath(name)};
        model.saveRecording();
        settle();
        waitUntil([&] { return !model.saving(); }, 20000);
        settle();
    }
    QStringList spoolFiles() const {
        return QDir(spools.path()).entryList({QStringLiteral("capture-*")}, QDir::Files);
    }
    // The device goes as it does at the program's end: what the next start would offer.
    QList<LeftCapture> leftAtTheNextStart() {
        captureControl.closeCaptureDevice();
        return collectLeftCaptures(spools.path());
    }

    QTemporaryDir spools;
    QTemporaryDir saved;
    test::TonePlayer tone{440};
    fakes::FakePlatform fake;
    SoundServerMci mci{test::kTestMonitor, spools.path()};
    ThreadedRecordingEncoder encoder;
    RecordingSettings settings;
    CaptureControl captureControl{mci, settings};
    DeferredAsker asker{*fake.dialogs, QStringLiteral("岚舟网络收音机"), kApplicationTitle};
    DateTimeText form{QStringLiteral("yyyy-M-d")};
    RecordingSettingsModel settingsModel{RecordingSettingsServices{.captureControl = captureControl,
                                                                   .settings = settings,
                                                                   .clock = *fake.clock,
                                                                   .asker = asker,
                                                                   .dateTimeText = form}};
    RecorderModel model{RecorderServices{.captureControl = captureControl,
                                         .settings = settings,
                                         .settingsModel = settingsModel,
                                         .store = *fake.settings,
                                         .clock = *fake.clock,
                                         .asker = asker,
                                         .dateTimeText = form,
                                         .recordingsFolder = saved.path(),
                                         .spoolFolder = spools.path(),
                                         .encoder = encoder},
                        RecorderWindowKind::Offline};
};

} // namespace

// 录音, sound for a while, 设置 and 是 to "你正在录音，继续将导致录音停止！继续吗？": the capture
// stays in the spool folder, 保存 saves it, the next 录音 asks before it makes way for a new one,
// and a program that ends leaves it for the next start's question.
TEST_F(SpooledRecorder, ATakeStoppedBySettingsWaitsInTheSpoolFolder) {
    ASSERT_TRUE(tone.playing()) << "the private sound server is not running";
    recordAWhile();
    fake.dialogs->questionAnswers = {true};
    model.openSettings();
    settle();
    model.tick();

    EXPECT_TRUE(model.recordingWaiting());
    EXPECT_TRUE(model.saveEnabled());
    const QStringList spooled = spoolFiles();
    ASSERT_EQ(spooled.size(), 1);

    fake.dialogs->shown.clear();
    fake.dialogs->questionAnswers = {false};
    model.record();
    settle();
    ASSERT_EQ(fake.dialogs->shown.size(), 1) << "the take was given up without a question";
    EXPECT_EQ(fake.dialogs->shown.front().text, kUnsavedLossQuestion);
    EXPECT_EQ(spoolFiles(), spooled);
    EXPECT_TRUE(model.saveEnabled());

    const QList<LeftCapture> left = leftAtTheNextStart();
    ASSERT_EQ(left.size(), 1);
    EXPECT_GT(left.front().milliseconds(), 500);
}

// A save that fails (a name the file system refuses) and then succeeds: nothing of the take stays
// among the spools, neither the device's capture nor a copy staged for the failed try, so the
// next start finds nothing to offer.
TEST_F(SpooledRecorder, NothingOfATakeSavedAfterAFailedTryStaysAmongTheSpools) {
    ASSERT_TRUE(tone.playing()) << "the private sound server is not running";
    const QString tooLong(300, QLatin1Char('a'));
    const struct {
        const char* failing;    // the extension of the name that fails
        const char* succeeding; // the extension of the name that then saves
    } cases[] = {{"mp3", "wav"}, {"mp3", "mp3"}, {"wav", "wav"}, {"flac", "wav"}, {"wav", "ogg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + " then " + c.succeeding);
        recordAWhile();
        model.stop();
        settle();
        ASSERT_TRUE(model.recordingWaiting());

        saveAs(tooLong + QLatin1Char('.') + QLatin1String(c.failing));
        EXPECT_TRUE(model.recordingWaiting()) << "the failed save lost the take";
        const QString target = QStringLiteral("C.") + QLatin1String(c.succeeding);
        saveAs(target);
        EXPECT_FALSE(model.recordingWaiting())
            << fake.dialogs->messageTexts().join('|').toStdString();
        EXPECT_GT(test::framesOf(saved.filePath(target)), 0);

        EXPECT_TRUE(leftAtTheNextStart().isEmpty());
        EXPECT_TRUE(spoolFiles().isEmpty()) << spoolFiles().join(' ').toStdString();
        // The next case starts from an empty spool folder, whatever this one left.
        for (const QString& left : spoolFiles())
            QFile::remove(QDir(spools.path()).filePath(left));
        QFile::remove(saved.filePath(target));
    }
}
