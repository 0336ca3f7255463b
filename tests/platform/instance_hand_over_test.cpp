// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance_hand_over.h"
#include "support/wait.h"

#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using namespace quillora;
using quillora::test::waitUntil;

namespace {

// A later start runs in a process of its own; here its request runs on a thread of its own, so
// that the running copy's event loop can answer it meanwhile.
class LaterStart {
public:
    LaterStart(const QString& path, int waitMs, const QStringList& wishes = {}) {
        thread_.reset(QThread::create([this, path, waitMs, wishes] {
            InstanceHandOver later(path, waitMs);
            handedOver_ = later.passToRunningCopy({}, wishes);
        }));
        thread_->start();
    }
    ~LaterStart() { thread_->wait(); }
    // Waits, running the caller's event loop, until the start has its answer.
    bool handedOver() {
        EXPECT_TRUE(waitUntil([this] { return thread_->isFinished(); }, 20000));
        return handedOver_;
    }

private:
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> handedOver_ = false;
};

} // namespace

TEST(InstanceHandOverTest, EachLaterStartBringsTheRunningCopyForward) {
    QTemporaryDir runtime;
    const QString path = runtime.filePath("quillora.socket");
    InstanceHandOver running(path);
    int broughtForward = 0;
    ASSERT_TRUE(running.serve([&] { ++broughtForward; }));

    EXPECT_TRUE(LaterStart(path, 3000).handedOver());
    EXPECT_EQ(broughtForward, 1);
    EXPECT_TRUE(LaterStart(path, 3000).handedOver());
    EXPECT_EQ(broughtForward, 2);
}

TEST(InstanceHandOverTest, TheRunningCopyTakesWhatTheLaterStartWasAskedToDo) {
    QTemporaryDir runtime;
    const QString path = runtime.filePath("quillora.socket");
    InstanceHandOver running(path);
    QList<QStringList> taken;
    ASSERT_TRUE(running.serve([&](const QStringList& wishes) { taken << wishes; }));

    const QStringList wishes{"--subscribe", "https://example.org/feed.xml?a=1&b=%20 x",
                             "中文 with\nnew line"};
    EXPECT_TRUE(LaterStart(path, 3000, wishes).handedOver());
    EXPECT_TRUE(LaterStart(path, 3000).handedOver());
    EXPECT_EQ(taken, (QList<QStringList>{wishes, QStringList()}));
}

TEST(InstanceHandOverTest, WithNoCopyRunningTheStartGoesOn) {
    QTemporaryDir runtime;
    const QString path = runtime.filePath("quillora.socket");
    EXPECT_FALSE(LaterStart(path, 3000).handedOver());

    // A socket a killed copy left behind answers nothing, and the next copy takes it over.
    QFile left(path);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    EXPECT_FALSE(LaterStart(path, 3000).handedOver());
    InstanceHandOver next(path);
    EXPECT_TRUE(next.serve([] {}));
}

TEST(InstanceHandOverTest, ACopyThatDoesNotAnswerIsNotHandedOver) {
    QTemporaryDir runtime;
    const QString path = runtime.filePath("quillora.socket");
    // Listens, but never reads: a hung copy.
    QLocalServer hung;
    ASSERT_TRUE(hung.listen(path));
    EXPECT_FALSE(LaterStart(path, 300).handedOver());
}

TEST(InstanceHandOverTest, ACopyStillStartingIsWaitedFor) {
    QTemporaryDir runtime;
    const QString path = runtime.filePath("quillora.socket");
    std::atomic<bool> handedOver = false;
    std::atomic<int> asked = 0;
    std::unique_ptr<QThread> start(QThread::create([&] {
        InstanceHandOver laterStart(path, 3000);
        // The lock says a copy is starting.
        handedOver = laterStart.passToRunningCopy([&] {
            ++asked;
            return true;
        });
    }));
    start->start();
    EXPECT_TRUE(waitUntil([&] { return asked >= 3; }));
    InstanceHandOver running(path);
    int broughtForward = 0;
    ASSERT_TRUE(running.serve([&] { ++broughtForward; }));
    EXPECT_TRUE(waitUntil([&] { return start->isFinished(); }));
    start->wait();
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(broughtForward, 1);
}
