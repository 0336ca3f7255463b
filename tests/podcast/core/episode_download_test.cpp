// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/episode_download.h"
#include "podcast/support/feed_fixtures.h"
#include "podcast/support/podcast_server.h"
#include "podcast/support/recording_delays.h"
#include "support/files.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Each test gets a fresh temporary folder, server, network manager and delay recorder, so files,
// requests and recorded waits never carry over from one test to the next.
class EpisodeDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A few seconds of sound: larger than one read of the network, so that a cut falls in
        // the middle of the transfer.
        static const QByteArray sound = test::soxMp3(20, 523);
        // The sound is made once, through the static, for all tests. The size check stops every
        // test early when sox fails, rather than letting the cut tests run on a file too small to
        // cut midway.
        ASSERT_GT(sound.size(), 40000) << "sox could not make an MP3";
        mp3 = sound;
        // The target sits in a subfolder that does not exist yet, so a download has to create it;
        // tests that plant a part file first make the folder with mkpath.
        target = QDir(folder.path()).filePath("Feed/2024-06-30 Lesson.mp3");
        // A two-second idle limit stops a stalled transfer from holding a test for long; the
        // failure test lowers it further.
        policy.idleTimeoutMs = 2000;
    }

    // Every served episode carries this one etag. The tests expect it to come back through
    // validatorKnown and to be sent as If-Range when a download resumes.
    test::Resource episode() const {
        test::Resource r;
        r.body = mp3;
        r.contentType = "audio/mpeg";
        r.etag = "\"sound-1\"";
        return r;
    }

    DownloadOrder order(const QByteArray& path = "/ep.mp3") const {
        // The 0 and {} are the expected length and the validator, which tests later set by name on
        // their copy of the order.
        return DownloadOrder{"ep", server.url(path), target, 0, {}};
    }

    // Runs the order through a queue to its end.
    DownloadEnd download(const DownloadOrder& o) {
        // The queue lives only for this call. The connected lambdas fill end and validator, and
        // waiting on end is how the call learns the queue is done.
        DownloadQueue queue(network, delays, policy);
        std::optional<DownloadEnd> end;
        QObject::connect(&queue, &DownloadQueue::finished,
                         [&end](const QString&, const DownloadEnd& e) { end = e; });
        QObject::connect(&queue, &DownloadQueue::validatorKnown,
                         [this](const QString&, const QByteArray& v) { validator = v; });
        queue.add(o);
        EXPECT_TRUE(test::waitUntil([&end] { return end.has_value(); }, 60000));
        // On a timeout the expectation above fails and a default DownloadEnd comes back, so the
        // caller's own assertions report the failure.
        return end.value_or(DownloadEnd{});
    }

    // The in-progress file is the target's name with .part added. Tests use it both to plant
    // leftovers and to check that nothing is left behind.
    QString part() const { return target + ".part"; }

    QTemporaryDir folder;
    test::PodcastServer server;
    QNetworkAccessManager network;
    test::RecordingDelays delays;
    DownloadPolicy policy;
    QByteArray mp3;
    QString target;
    QByteArray validator;
};

} // namespace

TEST_F(EpisodeDownloadTest, AWholeDownloadIsRenamedFromItsPartAndPrivate) {
    server.put("/ep.mp3", episode());
    const DownloadEnd end = download(order());
    ASSERT_TRUE(end.ok) << end.error.toStdString();
    EXPECT_EQ(test::readFile(target), mp3);
    EXPECT_FALSE(QFile::exists(part()));
    // Qt keeps group rights in 0x0070 and others' rights in 0x0007, so any read, write or execute
    // right outside the owner makes this nonzero.
    EXPECT_EQ(QFileInfo(target).permissions() & 0x0077, 0); // nobody but the owner
    EXPECT_EQ(validator, "\"sound-1\"");
    // Identity encoding keeps the bytes on disk equal to the bytes that a later Range header
    // counts.
    EXPECT_EQ(server.requestsFor("/ep.mp3").value(0).header("Accept-Encoding"), "identity");
}

TEST_F(EpisodeDownloadTest, ACutConnectionIsResumedWithRangeAndTheFileIsWhole) {
    test::Resource r = episode();
    // The server drops the connection once, after two fifths of the body. For a 50000-byte file
    // that is after byte 20000, so the retry must ask for bytes=20000- and still end with all
    // 50000 bytes.
    r.cutAfter = mp3.size() * 2 / 5;
    r.cutTimes = 1;
    server.put("/ep.mp3", r);
    const DownloadEnd end = download(order());
    ASSERT_TRUE(end.ok) << end.error.toStdString();
    EXPECT_EQ(test::readFile(target), mp3); // byte for byte
    const QList<test::SeenRequest> seen = server.requestsFor("/ep.mp3");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].header("Range").isEmpty());
    EXPECT_EQ(seen[1].header("Range"), "bytes=" + QByteArray::number(r.cutAfter) + "-");
    // If-Range carries the etag, so a server whose file had changed would send the whole body
    // instead of a tail that does not match.
    EXPECT_EQ(seen[1].header("If-Range"), "\"sound-1\"");
    // Exactly one wait is recorded, and it is the retry policy's first delay: one cut leads to one
    // retry.
    EXPECT_EQ(delays.waits, QList<int>{policy.retry.firstDelayMs});
}

TEST_F(EpisodeDownloadTest, APartLeftByACrashIsResumed) {
    server.put("/ep.mp3", episode());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    // The part holds the first 5000 bytes, and the order below carries the matching validator, as
    // after a restart that followed a crash.
    ASSERT_TRUE(test::writeFile(part(), mp3.left(5000)));
    DownloadOrder o = order();
    o.validator = "\"sound-1\"";
    const DownloadEnd end = download(o);
    ASSERT_TRUE(end.ok) << end.error.toStdString();
    EXPECT_EQ(test::readFile(target), mp3);
    EXPECT_EQ(server.requestsFor("/ep.mp3").value(0).header("Range"), "bytes=5000-");
    // receivedNow counts only the bytes fetched in this run, not the 5000 already on disk.
    EXPECT_EQ(end.receivedNow, mp3.size() - 5000);
}

TEST_F(EpisodeDownloadTest, AResumeTheServerCannotServeStartsCleanFromTheBeginning) {
    struct Case {
        const char* what;
        bool ranges;
        QByteArray validator;
        QByteArray partBytes;
    };
    // Each case makes the old part unusable. A server that ignores Range answers 200 with the
    // whole file. An etag other than "old" makes If-Range return the whole file. A part 10 bytes
    // longer than the file cannot be a prefix of it. The filler bytes differ from the MP3, so any
    // reuse would spoil the result.
    const Case cases[] = {
        {"server ignores Range", false, "\"sound-1\"", QByteArray(3000, 'x')},
        {"file changed since the part began", true, "\"old\"", QByteArray(3000, 'y')},
        {"part longer than the file", true, "\"sound-1\"", QByteArray(mp3.size() + 10, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Resource r = episode();
        r.ranges = c.ranges;
        server.put("/ep.mp3", r);
        // Removing the target and rewriting the part stop a case from starting with the previous
        // case's finished file.
        QFile::remove(target);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        ASSERT_TRUE(test::writeFile(part(), c.partBytes));
        DownloadOrder o = order();
        o.validator = c.validator;
        const DownloadEnd end = download(o);
        ASSERT_TRUE(end.ok) << end.error.toStdString();
        EXPECT_EQ(test::readFile(target), mp3);
        EXPECT_FALSE(QFile::exists(part()));
    }
}

TEST_F(EpisodeDownloadTest, APartThatIsAlreadyWholeIsTakenAsItIs) {
    server.put("/ep.mp3", episode());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    // A part that already holds the whole MP3 makes the resume ask for bytes starting at the
    // file's size, and no byte lies there.
    ASSERT_TRUE(test::writeFile(part(), mp3));
    DownloadOrder o = order();
    o.validator = "\"sound-1\"";
    const DownloadEnd end = download(o);
    ASSERT_TRUE(end.ok) << end.error.toStdString();
    EXPECT_EQ(test::readFile(target), mp3);
    EXPECT_EQ(server.requestsFor("/ep.mp3").size(), 1); // answered 416: nothing more to send
}

TEST_F(EpisodeDownloadTest, FailuresAreSaidAndLeaveNoFileThatLooksWhole) {
    // A short idle limit and a single attempt make every failure final at once, with no retry
    // delays.
    policy.idleTimeoutMs = 300;
    policy.retry.attempts = 1;
    test::Resource loopA;
    // Two temporary redirects that point at each other form a loop, which the download has to
    // detect and report.
    loopA.status = 302;
    loopA.location = "/loop-b.mp3";
    test::Resource loopB = loopA;
    loopB.location = "/loop-a.mp3";
    server.put("/loop-a.mp3", loopA);
    server.put("/loop-b.mp3", loopB);
    test::Resource stalls = episode();
    // The server stops sending halfway without closing, so only the idle limit ends the transfer.
    stalls.stallAfter = mp3.size() / 2;
    server.put("/stalls.mp3", stalls);
    test::Resource unsized = episode();
    // With no Content-Length and a cut after half the body on every try, only the order's
    // expectedLength, set below, shows that the file came short. One hundred cuts outlast any
    // retry.
    unsized.sendLength = false;
    unsized.cutAfter = mp3.size() / 2;
    unsized.cutTimes = 100;
    server.put("/short.mp3", unsized);
    server.put("/ep.mp3", episode());

    struct Case {
        QByteArray path;
        qint64 expectedLength;
        bool diskFull;
        QString said;
        bool partStays; // what came can be resumed later
    };
    // Only the stall and the short body leave a non-empty part that can be resumed. No case may
    // leave the target, which would look whole. The expected texts mean loop, no response for a
    // long time, incomplete, and not enough disk space.
    const Case cases[] = {
        {"/missing.mp3", 0, false, "404", false},
        {"/loop-a.mp3", 0, false, "循环", false},
        {"/stalls.mp3", 0, false, "长时间没有响应", true},
        {"/short.mp3", mp3.size(), false, "不完整", true},
        {"/ep.mp3", 0, true, "磁盘空间不足", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QFile::remove(target);
        QFile::remove(part());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        if (c.diskFull) { // every write fails as on a full disk
            // /dev/full rejects every write with a no-space error, and linking the part to it
            // sends the download's writes there. The link leads to a device, not a regular file,
            // so the part check below reads false for this case.
            ASSERT_TRUE(QFile::link("/dev/full", part()));
        }
        DownloadOrder o = order(c.path);
        o.expectedLength = c.expectedLength;
        const DownloadEnd end = download(o);
        EXPECT_FALSE(end.ok);
        EXPECT_TRUE(end.error.contains(c.said)) << end.error.toStdString();
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(QFileInfo(part()).isFile() && QFileInfo(part()).size() > 0, c.partStays);
    }
    server.openGate();
}

TEST_F(EpisodeDownloadTest, TwoDownloadsRunAtATime) {
    test::Resource r = episode();
    // Gated responses are held by the server until openGate, so the downloads that started stay
    // running and can be counted.
    r.gated = true;
    for (const char* path : {"/1.mp3", "/2.mp3", "/3.mp3", "/4.mp3"})
        server.put(path, r);
    DownloadQueue queue(network, delays, policy);
    QStringList finished;
    int mostRunning = 0;
    QObject::connect(&queue, &DownloadQueue::started,
                     [&] { mostRunning = std::max(mostRunning, queue.runningCount()); });
    QObject::connect(&queue, &DownloadQueue::finished,
                     [&finished](const QString& id, const DownloadEnd& end) {
                         EXPECT_TRUE(end.ok) << end.error.toStdString();
                         finished << id;
                     });
    for (int i = 1; i <= 4; ++i)
        queue.add(DownloadOrder{QString::number(i),
                                server.url("/" + QByteArray::number(i) + ".mp3"),
                                QDir(folder.path()).filePath(QStringLiteral("%1.mp3").arg(i)),
                                0,
                                {}});
    // A second order with id 1 and a different target, added while the first is queued or running.
    // The test expects it to be dropped: no fifth request and no again.mp3.
    queue.add(
        DownloadOrder{"1", server.url("/1.mp3"), QDir(folder.path()).filePath("again.mp3"), 0, {}});
    // Two requests held at the gate mean two downloads are running.
    ASSERT_TRUE(test::waitUntil([this] { return server.waitingAtGate() == 2; }));
    // The queue starts the third only once one of these has ended: no request can be on its
    // way yet.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(queue.runningCount(), 2);
    server.openGate();
    ASSERT_TRUE(test::waitUntil([&finished] { return finished.size() == 4; }, 60000));
    EXPECT_EQ(mostRunning, 2);
    EXPECT_EQ(server.highestConcurrency(), 2);
    EXPECT_EQ(server.requests().size(), 4); // the repeated order was not downloaded twice
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath("again.mp3")));
}
