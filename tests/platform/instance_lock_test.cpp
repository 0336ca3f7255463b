// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance_lock.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;

// Both lock objects live in this one process, yet the second still reports a copy running.
TEST(RuntimeFolderLock, TheFirstCopyHoldsItAndASecondSeesItRunning) {
    QTemporaryDir runtime;
    const QString path = runtime.filePath("quillora.lock");
    RuntimeFolderLock first(path);
    EXPECT_FALSE(first.anotherInstanceRunning());
    RuntimeFolderLock second(path);
    EXPECT_TRUE(second.anotherInstanceRunning());
}

TEST(RuntimeFolderLock, ALockLeftByAKilledCopyIsTakenOver) {
    QTemporaryDir runtime;
    const QString path = runtime.filePath("quillora.lock");
    // A lock as a copy writes it, but naming a process that has ended.
    QByteArray content;
    {
        QLockFile written(path);
        // A held QLockFile writes its own content, so reading it gives the exact layout the lock
        // expects.
        ASSERT_TRUE(written.tryLock(0));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        content = file.readAll();
        written.unlock();
    }
    QProcess ended;
    // The short sleep is started and then waited for, so its id names a process that has ended.
    ended.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
    ASSERT_TRUE(ended.waitForStarted());
    const QByteArray deadPid = QByteArray::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished());
    // Only the first line, the process id, is replaced; everything from the first newline on is
    // kept.
    content = deadPid + content.mid(content.indexOf('\n'));
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(content);
    stale.close();

    RuntimeFolderLock next(path);
    // The named process is gone, so the new lock treats the file as stale and takes it.
    EXPECT_FALSE(next.anotherInstanceRunning());
}

TEST(RuntimeFolderLock, OthersSeeItHeldWithoutTakingIt) {
    QTemporaryDir runtime;
    const QString path = runtime.filePath("quillora.lock");
    EXPECT_FALSE(runtimeFolderLockHeld(path));
    {
        RuntimeFolderLock held(path);
        EXPECT_TRUE(runtimeFolderLockHeld(path));
        EXPECT_TRUE(runtimeFolderLockHeld(path)); // looking did not take it
    }
    // Once the holder goes out of scope the lock is released. Because the earlier looks took
    // nothing, the path is seen free again.
    EXPECT_FALSE(runtimeFolderLockHeld(path));
}
