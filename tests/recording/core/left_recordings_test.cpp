// SPDX-License-Identifier: GPL-3.0-or-later
// At start, recordings that an earlier run left unsaved are offered once each.
#include "platform/fakes/fakes.h"
#include "recording/core/left_recordings.h"
#include "support/sound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>

using namespace quillora;

namespace {

// A mono 8000 Hz spool of the given length whose header says nothing of its sound, as a run
// killed before its first header update leaves it.
QString leaveSpool(const QString& folder, const QString& name, int seconds) {
    const QString path = QDir(folder).filePath(name);
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    sf_close(file);
    QFile raw(path);
    raw.open(QIODevice::Append);
    raw.write(QByteArray(seconds * 8000 * 2, '\x02'));
    return path;
}

// Question boxes that the end of the session closes while they wait: no answer was given.
class ClosedBySessionEnd final : public Dialogs {
public:
    explicit ClosedBySessionEnd(fakes::FakeSession& session) : session_(session) {}
    void message(const QString&, const QString&, BoxIcon) override {}
    bool question(const QString&, const QString&, BoxIcon) override {
        ++questions;
        session_.ending = true;
        return false;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> openFile(const FileDialogSetup&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogSetup&) override { return std::nullopt; }
    int questions = 0;

private:
    fakes::FakeSession& session_;
};

} // namespace

TEST(LeftRecordings, LengthsReadAsPeopleSayThem) {
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {{0, "0秒"}, {59999, "59秒"}, {61000, "1分1秒"}, {3723000, "1小时2分3秒"}};
    for (const auto& c : cases)
        EXPECT_EQ(recordingLengthText(c.ms), QString::fromUtf8(c.text)) << c.ms;
}

TEST(LeftRecordings, YesSavesNoDeletesCancelKeepsForNextTime) {
    QTemporaryDir spools;
    QTemporaryDir recordings;
    const QString saved = leaveSpool(spools.path(), "capture-aaaaaa.wav", 3);
    const QString deleted = leaveSpool(spools.path(), "capture-bbbbbb.wav", 2);
    const QString kept = leaveSpool(spools.path(), "capture-cccccc.wav", 1);
    // Offered newest first.
    for (const auto& [path, age] : {std::pair{saved, 10}, {deleted, 20}, {kept, 30}}) {
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::currentDateTime().addSecs(-age),
                         QFileDevice::FileModificationTime);
    }

    fakes::FakeSession session;
    fakes::ScriptedDialogs dialogs;
    dialogs.questionAnswers = {true, false, true};
    const QString target = QDir(recordings.path()).filePath("早上的新闻.wav");
    dialogs.fileAnswers = {target, QString()}; // the third save dialog is cancelled
    offerLeftRecordings(dialogs, session, spools.path(), recordings.path());

    QStringList asked;
    for (const auto& box : dialogs.shown)
        if (box.file.title.isEmpty())
            asked << box.text;
    EXPECT_EQ(asked, (QStringList{"发现上次未保存的录音（3秒），是否保存？",
                                  "发现上次未保存的录音（2秒），是否保存？",
                                  "发现上次未保存的录音（1秒），是否保存？"}));
    ASSERT_EQ(dialogs.shown.size(), 5);
    EXPECT_EQ(dialogs.shown[1].file.folder, recordings.path());
    EXPECT_TRUE(dialogs.shown[1].file.fileName.startsWith("录音_"));
    EXPECT_EQ(test::framesOf(target), 3 * 8000);
    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_FALSE(QFile::exists(deleted));
    EXPECT_TRUE(QFile::exists(kept));

    fakes::ScriptedDialogs nextStart;
    nextStart.questionAnswers = {false};
    offerLeftRecordings(nextStart, session, spools.path(), recordings.path());
    EXPECT_EQ(nextStart.messageTexts().size() + nextStart.shown.size(), 1);
    EXPECT_FALSE(QFile::exists(kept));
}

TEST(LeftRecordings, AnOfferClosedByTheSessionEndKeepsEveryRecording) {
    QTemporaryDir spools;
    QTemporaryDir recordings;
    const QStringList left = {leaveSpool(spools.path(), "capture-aaaaaa.wav", 2),
                              leaveSpool(spools.path(), "capture-bbbbbb.wav", 1)};
    fakes::FakeSession session;
    ClosedBySessionEnd dialogs(session);
    offerLeftRecordings(dialogs, session, spools.path(), recordings.path());

    EXPECT_EQ(dialogs.questions, 1); // nothing more is asked once the session ends
    for (const QString& path : left)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}
