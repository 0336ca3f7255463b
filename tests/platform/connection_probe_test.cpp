// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/connection_probe.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <optional>

using namespace quillora;

namespace {

// Probes one URL with a fresh probe, waits up to 5 s, and returns nullopt when no answer came;
// elapsedMs gets the time to the answer or to the timeout.
std::optional<bool> probeOnce(const QString& url, qint64* elapsedMs = nullptr) {
    TcpConnectionProbe probe{QUrl(url)};
    // The asker lives until return, so its answer is delivered.
    QObject context;
    std::optional<bool> answer;
    QElapsedTimer timer;
    timer.start();
    probe.probe(&context, [&](bool connected) { answer = connected; });
    EXPECT_FALSE(answer.has_value()) << "the answer must come later, not inside the call";
    test::waitUntil([&] { return answer.has_value(); }, 5000);
    if (elapsedMs)
        *elapsedMs = timer.elapsed();
    // A nullopt compares unequal to both true and false, so a probe that never answers fails the
    // checks below.
    return answer;
}

} // namespace

TEST(TcpConnectionProbe, AnswersTrueWhenTheHostAcceptsAndFalseWhenNothingListens) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const int openPort = server.serverPort();
    EXPECT_EQ(probeOnce(QStringLiteral("http://127.0.0.1:%1/").arg(openPort)), true);

    server.close();
    qint64 elapsed = 0;
    EXPECT_EQ(probeOnce(QStringLiteral("http://127.0.0.1:%1/").arg(openPort), &elapsed), false);
    // With nothing listening the connection is refused at once, so the false must come well under
    // 2 s, not from a timeout.
    EXPECT_LT(elapsed, 2000);
}

TEST(TcpConnectionProbe, UnusableAddressAnswersFalse) {
    EXPECT_EQ(probeOnce(QStringLiteral("not a url")), false);
    // One address does not parse as a URL; the other names a host under .invalid, which never
    // resolves; both must answer false, not hang.
    EXPECT_EQ(probeOnce(QStringLiteral("http://host.invalid/")), false);
}

TEST(TcpConnectionProbe, AnswerIsDroppedWhenTheAskerIsGone) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    TcpConnectionProbe probe{QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()))};
    bool answered = false;
    {
        QObject context;
        // The asker is destroyed at the end of this block, before the event loop runs, so its
        // answer must never reach the callback.
        probe.probe(&context, [&](bool) { answered = true; });
    }
    // A probe asked at the same moment by a living asker: once it has its answer, the dropped
    // one would have had its own.
    QObject living;
    bool livingAnswered = false;
    probe.probe(&living, [&](bool) { livingAnswered = true; });
    ASSERT_TRUE(test::waitUntil([&] { return livingAnswered; }));
    // A short spin after the living answer lets any already queued answer for the dead asker
    // arrive before the check.
    test::waitUntil([] { return false; }, 20); // events already queued are delivered
    EXPECT_FALSE(answered);
}
