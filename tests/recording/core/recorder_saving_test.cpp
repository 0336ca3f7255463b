// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a recording in the formats other than WAV: staged among the spools, encoded off the
// user-interface thread, its progress shown, and nothing lost when the encoding fails.
#include "platform/mci/mci.h"
#include "recorder_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quillora;

namespace {

class SavingRecorder : public test::RecorderFixture {
protected:
    explicit SavingRecorder(RecorderWindowKind kind = RecorderWindowKind::Main)
        : RecorderFixture(kind) {
        spoolFolder = spools.path();
        stationName = QStringLiteral("BBC World Service");
        remake(DateTimeText{QStringLiteral("yyyy-M-d")});
        QObject::connect(model_.get(), &RecorderModel::savingTextChanged,
                         [this](const QString& text) { savingTexts << text; });
        fake.mci->answers["status capture position"] = "4200";
    }

    // Records and stops by hand, answering the save dialog with path.
    void recordAndSaveAs(const QString& path) {
        fake.dialogs->fileAnswers = {path};
        model().record();
        settle();
        model().stop();
        settle();
    }
    // The capture control's last save went to the staging file; the test's fake device makes it
    // there.
    QString stagedCopy() {
        const QString command = fake.mci->commands.filter("save capture ").last();
        const QString staged = command.mid(QStringLiteral("save capture ").size());
        QFile file(staged);
        file.open(QIODevice::WriteOnly);
        return staged;
    }
    const EncodingJob& lastJob() const { return fake.encoder->jobs.back().job; }

    QTemporaryDir spools;
    QStringList savingTexts;
};

class OfflineSavingRecorder : public SavingRecorder {
protected:
    OfflineSavingRecorder() : SavingRecorder(RecorderWindowKind::Offline) {}
};

} // namespace

TEST_F(SavingRecorder, AnotherFormatIsEncodedFromAStagedSpoolWithItsProgressShown) {
    recordAndSaveAs(QStringLiteral("/music/news.FLAC"));
    ASSERT_EQ(fake.encoder->jobs.size(), 1u);
    const QString staged = stagedCopy();
    EXPECT_EQ(QFileInfo(staged).absolutePath(), QDir(spools.path()).absolutePath());
    // The spools' own pattern: a run that ends while encoding leaves it to be offered.
    EXPECT_TRUE(QFileInfo(staged).fileName().startsWith("capture-"));
    EXPECT_TRUE(staged.endsWith(".wav"));
    EXPECT_EQ(lastJob().capture, staged);
    EXPECT_EQ(lastJob().target, "/music/news.FLAC");
    EXPECT_EQ(lastJob().format, SaveFormat::Flac);
    EXPECT_EQ(lastJob().tags.title, "BBC World Service");
    EXPECT_EQ(lastJob().tags.date, "2009-03-15T14:05:00");
    EXPECT_EQ(lastJob().tags.software, "Quillora");
    EXPECT_TRUE(model().recordingWaiting()); // until the file is really written

    fake.encoder->report(42);
    EXPECT_EQ(model().savingText(), "正在保存 42%");
    fake.encoder->finish();
    settle();
    EXPECT_EQ(savingTexts, (QStringList{"正在保存 0%", "正在保存 42%", ""}));
    EXPECT_FALSE(model().recordingWaiting());
    EXPECT_FALSE(QFile::exists(staged));
    EXPECT_TRUE(fake.dialogs->messageTexts().isEmpty());
}

TEST_F(SavingRecorder, WavIsTheDevicesOwnSaveWithoutEncoding) {
    recordAndSaveAs(QStringLiteral("/music/news.wav"));
    EXPECT_EQ(fake.mci->commands.last(), "save capture /music/news.wav");
    EXPECT_TRUE(fake.encoder->jobs.empty());
    EXPECT_FALSE(model().recordingWaiting());
    EXPECT_TRUE(savingTexts.isEmpty());
}

TEST_F(OfflineSavingRecorder, AFailedEncodingKeepsTheRecordingSaysWhyAndTheNextTrySucceeds) {
    recordAndSaveAs(QString()); // the offline window offers no dialog at Stop
    fake.dialogs->fileAnswers = {QStringLiteral("/full/news.opus")};
    model().saveRecording();
    settle();
    ASSERT_EQ(fake.encoder->jobs.size(), 1u);
    const QString staged = stagedCopy();
    model().saveRecording(); // a second Save while the first encodes does nothing
    settle();
    EXPECT_EQ(fake.encoder->jobs.size(), 1u);

    fake.encoder->finish(QStringLiteral("磁盘已满"));
    settle();
    EXPECT_EQ(fake.dialogs->messageTexts(),
              QStringList{"保存文件失败，文件名是: /full/news.opus\r\n原因: 磁盘已满\r\n"
                          "录音已保留，可以再次保存。"});
    EXPECT_EQ(fake.dialogs->shown.back().icon, BoxIcon::Warning);
    EXPECT_TRUE(QFile::exists(staged));
    EXPECT_TRUE(model().recordingWaiting());
    EXPECT_TRUE(model().saveEnabled());
    EXPECT_TRUE(model().savingText().isEmpty());

    fake.dialogs->fileAnswers = {QStringLiteral("/music/news.opus")};
    model().saveRecording();
    settle();
    ASSERT_EQ(fake.encoder->jobs.size(), 2u);
    EXPECT_EQ(lastJob().capture, staged); // the kept copy again, not a second one
    fake.encoder->finish();
    settle();
    EXPECT_FALSE(QFile::exists(staged));
    EXPECT_FALSE(model().recordingWaiting());
    EXPECT_FALSE(model().saveEnabled());
}

TEST_F(SavingRecorder, AnEncodingThatEndsAfterANewRecordingBeganLeavesTheNewOneWaiting) {
    recordAndSaveAs(QStringLiteral("/music/first.mp3"));
    const QString staged = stagedCopy();
    fake.dialogs->fileAnswers = {QString()}; // the second take's dialog is cancelled
    model().record();
    settle();
    model().stop();
    settle();
    ASSERT_TRUE(model().recordingWaiting());
    fake.encoder->finish();
    settle();
    EXPECT_FALSE(QFile::exists(staged));
    EXPECT_TRUE(model().recordingWaiting());
}

TEST_F(SavingRecorder, TheAutomaticSaveTakesTheChosenFormatAndIsAnnouncedOnceWritten) {
    settings.saveFormat = SaveFormat::OggVorbis;
    arm();
    fake.mci->answers["status capture position"] = "900000";
    fake.clock->set(settings.startTime.addSecs(1));
    model().tick();
    settle();
    deviceMode(QStringLiteral("recording"));
    fake.clock->set(settings.stopTime.addSecs(1));
    model().tick();
    settle();

    ASSERT_EQ(fake.encoder->jobs.size(), 1u);
    const QString path =
        QStringLiteral("/program/录音文件/录音_从2009-3-15_14.20.00到2009-3-15_14.35.00.ogg");
    EXPECT_EQ(lastJob().target, path);
    EXPECT_EQ(lastJob().format, SaveFormat::OggVorbis);
    EXPECT_TRUE(fake.dialogs->messageTexts().isEmpty()); // not before the file is there
    fake.encoder->finish();
    settle();
    EXPECT_EQ(fake.dialogs->messageTexts(),
              QStringList{"你的计划录音已完成，录音已被保存！\r\n文件名: " + path});
    EXPECT_FALSE(model().recordingWaiting());
}

TEST_F(SavingRecorder, ASaveBeforeTheComputerShutsDownStaysWav) {
    settings.saveFormat = SaveFormat::Mp3;
    model().record();
    settle();
    deviceMode(QStringLiteral("recording"));
    model().tick();
    EXPECT_TRUE(model().saveBeforePowerAction());
    EXPECT_TRUE(fake.mci->commands.last().endsWith(".wav"));
    EXPECT_TRUE(fake.encoder->jobs.empty());
}

// A failed encoding keeps its copy for the next try; a next try whose copying fails keeps knowing
// it, so the try after that uses it again and it goes once the recording is saved.
TEST_F(OfflineSavingRecorder, ACopyKeptForTheNextTrySurvivesATryWhoseCopyingFailed) {
    recordAndSaveAs(QString());
    fake.dialogs->fileAnswers = {QStringLiteral("/full/news.mp3")};
    model().saveRecording();
    settle();
    const QString staged = stagedCopy();
    fake.encoder->finish(QStringLiteral("磁盘已满"));
    settle();

    fake.mci->onceResults["save capture " + staged] = mci::kFileWriteFailed;
    fake.dialogs->fileAnswers = {QStringLiteral("/music/news.mp3")};
    model().saveRecording();
    settle();
    ASSERT_EQ(fake.encoder->jobs.size(), 1u);
    EXPECT_TRUE(model().recordingWaiting());

    fake.dialogs->fileAnswers = {QStringLiteral("/music/news.mp3")};
    model().saveRecording();
    settle();
    ASSERT_EQ(fake.encoder->jobs.size(), 2u);
    EXPECT_EQ(lastJob().capture, staged);
    fake.encoder->finish();
    settle();
    EXPECT_FALSE(model().recordingWaiting());
    EXPECT_TRUE(QDir(spools.path()).entryList(QDir::Files).isEmpty());
}

// A WAV save after a failed encoding is the device's own save: the copy kept for the encoding
// goes with it.
TEST_F(OfflineSavingRecorder, AWavSaveAfterAFailedEncodingLeavesNoCopyAmongTheSpools) {
    recordAndSaveAs(QString());
    fake.dialogs->fileAnswers = {QStringLiteral("/full/news.flac")};
    model().saveRecording();
    settle();
    const QString staged = stagedCopy();
    fake.encoder->finish(QStringLiteral("磁盘已满"));
    settle();
    ASSERT_TRUE(QFile::exists(staged));

    fake.dialogs->fileAnswers = {QStringLiteral("/music/C.wav")};
    model().saveRecording();
    settle();
    EXPECT_EQ(fake.mci->commands.last(), "save capture /music/C.wav");
    EXPECT_FALSE(model().recordingWaiting());
    EXPECT_FALSE(QFile::exists(staged));
}
