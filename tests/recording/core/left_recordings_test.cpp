// SPDX-License-Identifier: GPL-3.0-or-later
// At start, recordings that an earlier run left unsaved are offered once each.
#include "product/titles.h"
#include "recording/core/left_recordings.h"
#include "recording/core/user_asker.h"
#include "support/fakes.h"
#include "support/sound.h"

#include <QCoreApplication>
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
    // The path is built inside the given folder; the file name is used as given.
    const QString path = QDir(folder).filePath(name);
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // Opening and at once closing the file leaves a WAV header that records no sound data. The
    // samples appended afterwards are not counted in that header, which is the state a killed run
    // leaves behind.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    sf_close(file);
    QFile raw(path);
    raw.open(QIODevice::Append);
    // Each 16-bit mono frame takes 2 bytes. For example, 3 seconds gives 3 × 8000 × 2 = 48000
    // bytes, which is 24000 frames.
    raw.write(QByteArray(seconds * 8000 * 2, '\x02'));
    return path;
}

// Offers the spools in spools.path() through dialogs, with encoder, until every box was answered
// and every encoding ended; the encoding's steps run in between, with the event loop.
struct Offer {
    // Members are built in declaration order, so session and asker already exist when offer takes
    // references to them. Moving offer above either of them would hand it an unbuilt object.
    Offer(fakes::ScriptedDialogs& dialogs, RecordingEncoder& encoder, const QString& spools,
          const QString& recordings)
        : asker(dialogs, kApplicationTitle, kApplicationTitle),
          offer({.asker = asker,
                 .encoder = encoder,
                 .session = session,
                 .spoolFolder = spools,
                 .recordingsFolder = recordings}) {
        // Setting done ends the polling loop in run().
        QObject::connect(&offer, &LeftRecordingsOffer::finished, [this] { done = true; });
        // Every progress text is kept in order, so a test can compare the whole sequence,
        // including the empty text that ends it.
        QObject::connect(&offer, &LeftRecordingsOffer::savingTextChanged,
                         [this](const QString& text) { savingTexts << text; });
    }
    // The callback runs after each event-loop turn that leaves a saving text showing. That is how
    // a test drives the fake encoder while an encoding is in progress.
    void run(const std::function<void()>& whileEncoding = {}) {
        offer.start();
        // The 1000-turn cap keeps a stuck offer from hanging the test. Callers assert done
        // afterwards, so a stuck offer shows up as a failure.
        for (int turn = 0; turn < 1000 && !done; ++turn) {
            QCoreApplication::processEvents();
            if (!offer.savingText().isEmpty() && whileEncoding)
                whileEncoding();
        }
        // A box asked for last opens after the offer has ended.
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }
    fakes::FakeSession session;
    DeferredAsker asker;
    LeftRecordingsOffer offer;
    bool done = false;
    QStringList savingTexts;
};

} // namespace

// Whole seconds are truncated, not rounded: 59999 ms reads as 59 seconds. 3723000 ms splits into 1
// hour, 2 minutes and 3 seconds, and zero still shows 0 seconds.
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
        // The file is opened first because QFile sets file times only on an open file.
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::currentDateTime().addSecs(-age),
                         QFileDevice::FileModificationTime);
    }

    fakes::ScriptedDialogs dialogs;
    fakes::FakeRecordingEncoder encoder;
    // Answers are used in the order asked: Yes for saved, No for deleted, Yes for kept.
    dialogs.questionAnswers = {true, false, true};
    const QString target = QDir(recordings.path()).filePath("早上的新闻.wav");
    // Only a Yes opens a save dialog, so the two file answers go to saved and kept.
    dialogs.fileAnswers = {target, QString()}; // the third save dialog is cancelled
    Offer offer(dialogs, encoder, spools.path(), recordings.path());
    offer.run();
    ASSERT_TRUE(offer.done);

    // Question boxes carry no file-dialog title, which separates them from the save dialogs in the
    // shown list.
    QStringList asked;
    for (const auto& box : dialogs.shown)
        if (box.file.title.isEmpty())
            asked << box.text;
    EXPECT_EQ(asked, (QStringList{"发现上次未保存的录音（3秒），是否保存？",
                                  "发现上次未保存的录音（2秒），是否保存？",
                                  "发现上次未保存的录音（1秒），是否保存？"}));
    // Five boxes are three questions plus two save dialogs. Index 1 is the dialog that follows the
    // first Yes.
    ASSERT_EQ(dialogs.shown.size(), 5);
    EXPECT_EQ(dialogs.shown[1].file.folder, recordings.path());
    EXPECT_TRUE(dialogs.shown[1].file.fileName.startsWith("录音_"));
    // The same file types as every save dialog of the recorder.
    EXPECT_TRUE(dialogs.shown[1].file.filter.contains("|*.opus|"));
    // The target must hold 3 × 8000 = 24000 frames, even though the spool's header counted none.
    EXPECT_EQ(test::framesOf(target), 3 * 8000);
    EXPECT_TRUE(encoder.jobs.empty()); // WAV is the capture itself, no encoding
    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_FALSE(QFile::exists(deleted));
    EXPECT_TRUE(QFile::exists(kept));

    // Only kept is left for the next start. A single No must be the one box shown, and it deletes
    // the file.
    fakes::ScriptedDialogs nextStart;
    nextStart.questionAnswers = {false};
    Offer again(nextStart, encoder, spools.path(), recordings.path());
    again.run();
    EXPECT_EQ(nextStart.messageTexts().size() + nextStart.shown.size(), 1);
    EXPECT_FALSE(QFile::exists(kept));
}

TEST(LeftRecordings, AnotherFormatIsEncodedOffTheBoxesAndAFailureKeepsTheRecording) {
    QTemporaryDir spools;
    QTemporaryDir recordings;
    const QString spool = leaveSpool(spools.path(), "capture-aaaaaa.wav", 2);
    const QString target = QDir(recordings.path()).filePath("news.flac");
    fakes::FakeRecordingEncoder encoder;

    // The failing pass must run first: a success removes the spool, and the second pass would then
    // have nothing to offer.
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "failing" : "succeeding");
        fakes::ScriptedDialogs dialogs;
        dialogs.questionAnswers = {true};
        dialogs.fileAnswers = {target};
        Offer offer(dialogs, encoder, spools.path(), recordings.path());
        // The encoder reports 42% and then finishes. An empty error text means success; a
        // non-empty one is the failure reason.
        offer.run([&] {
            encoder.report(42);
            encoder.finish(fails ? QStringLiteral("磁盘已满") : QString());
        });
        ASSERT_TRUE(offer.done);
        ASSERT_FALSE(encoder.jobs.empty());
        EXPECT_EQ(encoder.jobs.back().job.capture, spool);
        EXPECT_EQ(encoder.jobs.back().job.target, target);
        EXPECT_EQ(encoder.jobs.back().job.format, SaveFormat::Flac);
        EXPECT_EQ(encoder.jobs.back().job.tags.software, "Quillora");
        // Progress starts at 0%, then follows the report, and ends with an empty text once
        // encoding is over.
        EXPECT_EQ(offer.savingTexts, (QStringList{"正在保存 0%", "正在保存 42%", ""}));
        // The spool survives exactly when encoding failed, so it can be offered again.
        EXPECT_EQ(QFile::exists(spool), fails);
        EXPECT_EQ(dialogs.messageTexts(),
                  fails ? QStringList{"保存文件失败，文件名是: " + target +
                                      "\r\n原因: 磁盘已满\r\n录音已保留，下次启动时会再次询问。"}
                        : QStringList{});
    }
}

TEST(LeftRecordings, AnOfferClosedByTheSessionEndKeepsEveryRecording) {
    QTemporaryDir spools;
    QTemporaryDir recordings;
    const QStringList left = {leaveSpool(spools.path(), "capture-aaaaaa.wav", 2),
                              leaveSpool(spools.path(), "capture-bbbbbb.wav", 1)};
    fakes::ScriptedDialogs dialogs;
    fakes::FakeRecordingEncoder encoder;
    // Both answers are No, which would delete the spools if acted on. The files stay only because
    // the offer stops acting once the session ends.
    dialogs.questionAnswers = {false, false}; // what a box closed from outside answers
    Offer offer(dialogs, encoder, spools.path(), recordings.path());
    // The session is marked ending while the first box is still open.
    dialogs.whileQuestionOpen = [&](const QString&) { offer.session.ending = true; };
    offer.run();

    EXPECT_TRUE(offer.done);
    EXPECT_EQ(dialogs.shown.size(), 1); // nothing more is asked once the session ends
    for (const QString& path : left)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}
