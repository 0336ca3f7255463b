// SPDX-License-Identifier: GPL-3.0-or-later
// Bookmarks and saved loops per recording, kept in the settings store, and the keys' steps.
#include "platform/fakes/fakes.h"
#include "player/core/bookmarks.h"
#include "player/core/learning_model.h"
#include "player/core/position_steps.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quillora;
using fakes::FakeMediaPlayer;
using fakes::MemorySettingsStore;

namespace {

const QString kLesson = QStringLiteral("/music/lesson 3.mp3");
const QString kOther = QStringLiteral("/music/lesson 4.mp3");

// The result is clamped to 0 below and to the duration above. A duration of 0 means the length is
// unknown, so there is no upper clamp: 57000 + 5000 gives 62000.
TEST(PositionSteps, StepsStayWithinTheRecording) {
    const struct {
        qint64 position, delta, duration, expected;
    } cases[] = {
        {10000, -kPositionStepMs, 60000, 5000},
        {3000, -kPositionStepMs, 60000, 0},
        {57000, kPositionStepMs, 60000, 60000},
        {57000, kPositionStepMs, 0, 62000}, // length unknown
        {0, -kLoopNudgeMs, 60000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(steppedPosition(c.position, c.delta, c.duration), c.expected)
            << c.position << " " << c.delta << " " << c.duration;
}

// The cases show a loop point cannot come closer than 200 ms to the other point. For example, A at
// 4750 nudged by +100 stops at 4800, and B at 1250 nudged by -100 stops at 1200. The points are
// also clamped to 0 and to a known duration.
TEST(PositionSteps, NudgedLoopPointsStayInTheRecordingAndInOrder) {
    const struct {
        const char* name;
        bool end; // B nudged, else A
        Span loop;
        qint64 delta, duration;
        Span expected;
    } cases[] = {
        {"A later", false, {1000, 5000}, kLoopNudgeMs, 60000, {1100, 5000}},
        {"A earlier", false, {1000, 5000}, -kLoopNudgeMs, 60000, {900, 5000}},
        {"A before the start", false, {50, 5000}, -kLoopNudgeMs, 60000, {0, 5000}},
        {"A up to B", false, {4750, 5000}, kLoopNudgeMs, 60000, {4800, 5000}},
        {"B later", true, {1000, 5000}, kLoopNudgeMs, 60000, {1000, 5100}},
        {"B earlier", true, {1000, 5000}, -kLoopNudgeMs, 60000, {1000, 4900}},
        {"B past the end", true, {1000, 59950}, kLoopNudgeMs, 60000, {1000, 60000}},
        {"B down to A", true, {1000, 1250}, -kLoopNudgeMs, 60000, {1000, 1200}},
        {"B with the length unknown", true, {1000, 5000}, kLoopNudgeMs, 0, {1000, 5100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Span nudged = c.end ? nudgedLoopEnd(c.loop, c.delta, c.duration)
                                  : nudgedLoopStart(c.loop, c.delta, c.duration);
        EXPECT_EQ(nudged.startMs, c.expected.startMs);
        EXPECT_EQ(nudged.endMs, c.expected.endMs);
    }
}

// Positions remembered before any bookmarks existed must survive once bookmarks are added to the
// same settings.
TEST(BookmarkStoreTest, EachRecordingKeepsItsOwnBesideTheRememberedPositions) {
    MemorySettingsStore settings;
    // A settings file from before bookmarks: positions only.
    PositionMemory positions(settings);
    positions.remember(kLesson, 12000);
    BookmarkStore store(settings);
    EXPECT_TRUE(store.bookmarksOf(kLesson).isEmpty());

    // Bookmarks are given out of order here ("b" at 9000, then "a" at 2000). They read back sorted
    // by start.
    store.setBookmarksOf(kLesson, {{"b", 9000, std::nullopt}, {"a", 2000, 4000}});
    store.setBookmarksOf(kOther, {{"c", 1000, std::nullopt}});
    BookmarkStore reopened(settings);
    EXPECT_EQ(reopened.bookmarksOf(kLesson),
              (QVector<Bookmark>{{"a", 2000, 4000}, {"b", 9000, std::nullopt}}));
    EXPECT_EQ(reopened.bookmarksOf(kOther), (QVector<Bookmark>{{"c", 1000, std::nullopt}}));
    EXPECT_EQ(PositionMemory(settings).positionOf(kLesson), 12000);

    reopened.setBookmarksOf(kOther, {});
    // store was built before reopened's write and still sees the change. So bookmarksOf reads the
    // shared settings each time.
    EXPECT_TRUE(store.bookmarksOf(kOther).isEmpty());
    // PlayerBookmarks is keyed by recording path. A recording left with no bookmarks loses its key
    // altogether instead of keeping an empty list.
    EXPECT_FALSE(settings.values.value(QStringLiteral("PlayerBookmarks")).contains(kOther));
}

// The cases show that a kept entry needs a non-empty name and a numeric, non-negative startMs,
// plus an endMs not before the start if there is one. Anything else is dropped on its own, and its
// neighbours are kept.
TEST(BookmarkStoreTest, WhatCannotBeReadIsSkippedNotFatal) {
    const struct {
        const char* name;
        QString stored;
        QVector<Bookmark> read;
    } cases[] = {
        {"not JSON", QStringLiteral("{nonsense"), {}},
        {"not a list", QStringLiteral(R"({"/music/lesson 3.mp3": 7})"), {}},
        {"bad entries among good",
         QStringLiteral(R"({"/music/lesson 3.mp3": [
             {"name": "kept", "startMs": 100},
             {"name": "", "startMs": 100},
             {"name": "negative", "startMs": -5},
             {"name": "B before A", "startMs": 500, "endMs": 400},
             {"name": "text start", "startMs": "soon"},
             "not an object",
             {"name": "loop", "startMs": 200, "endMs": 900}]})"),
         {{"kept", 100, std::nullopt}, {"loop", 200, 900}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore settings;
        settings.values.insert(QStringLiteral("PlayerBookmarks"), c.stored);
        BookmarkStore store(settings);
        EXPECT_EQ(store.bookmarksOf(kLesson), c.read);
        // And a new bookmark is kept whatever was there.
        store.setBookmarksOf(kLesson, {{"new", 1, std::nullopt}});
        EXPECT_EQ(store.bookmarksOf(kLesson), (QVector<Bookmark>{{"new", 1, std::nullopt}}));
    }
}

class BookmarksModelTest : public ::testing::Test {
protected:
    BookmarksModelTest() {
        // The duration is set before the recording is chosen, so positions up to 60000 lie inside
        // it.
        player.setDuration(60000);
        model.setRecording(kLesson);
    }
    QStringList rows() const {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.data(model.index(row)).toString();
        return shown;
    }

    MemorySettingsStore settings;
    FakeMediaPlayer player;
    BookmarksModel model{settings, player};
};

TEST_F(BookmarksModelTest, BookmarksAndLoopsAreAddedInOrderNamedAndKept) {
    player.reachPosition(30000);
    // The return value is the new row. Rows are sorted by position, so the bookmark at 5000 that
    // follows also lands at row 0, ahead of 30000.
    EXPECT_EQ(model.addBookmarkHere(), 0);
    player.reachPosition(5000);
    EXPECT_EQ(model.addBookmarkHere(), 0);
    EXPECT_FALSE(model.canSaveLoop());
    // No loop is set yet, so saving gives -1.
    EXPECT_EQ(model.saveCurrentLoop(), -1);
    QSignalSpy canSave(&model, &BookmarksModel::canSaveLoopChanged);
    model.setCurrentLoop(12000, 17800);
    EXPECT_TRUE(model.canSaveLoop());
    // The spy saw exactly one change, from unable to able.
    EXPECT_EQ(canSave.size(), 1);
    // A loop at 12000 sorts between 5000 and 30000, so it becomes row 1.
    EXPECT_EQ(model.saveCurrentLoop(), 1);
    // Bookmarks ("书签") and loops ("复读") are numbered separately, in the order they were made. The
    // time is shown as m:ss.t, after a full-width space.
    EXPECT_EQ(rows(), (QStringList{"书签 2　0:05.0", "复读 1　0:12.0 – 0:17.8", "书签 1　0:30.0"}));

    // Numbers go on from the highest; a name is one trimmed line.
    model.remove(0);
    player.reachPosition(40000);
    model.addBookmarkHere();
    // Row 0 is now the loop at 12000. Tabs and newlines in the name collapse to single spaces, and
    // the ends are trimmed.
    EXPECT_TRUE(model.rename(0, QStringLiteral("  the\tlong\nsentence  ")));
    EXPECT_FALSE(model.rename(1, QStringLiteral(" \n ")));
    // Row 7 does not exist, so the rename is refused.
    EXPECT_FALSE(model.rename(7, QStringLiteral("nowhere")));
    // setData renames too: row 1 is 书签 1 at 30000, which becomes "the end".
    EXPECT_TRUE(model.setData(model.index(1), QStringLiteral("the end")));
    EXPECT_EQ(rows(), (QStringList{"the long sentence　0:12.0 – 0:17.8", "the end　0:30.0",
                                   "书签 2　0:40.0"}));

    BookmarksModel reopened(settings, player);
    reopened.setRecording(kLesson);
    EXPECT_EQ(reopened.bookmarks(), model.bookmarks());
    reopened.setRecording(kOther);
    EXPECT_EQ(reopened.rowCount(), 0);
    reopened.setRecording({});
    // With no recording chosen, adding a bookmark is refused with -1.
    EXPECT_EQ(reopened.addBookmarkHere(), -1);
    // Switching the reopened model between recordings did not erase what kLesson had stored.
    EXPECT_EQ(BookmarkStore(settings).bookmarksOf(kLesson).size(), 3);
}

TEST_F(BookmarksModelTest, APickedBookmarkPlaysFromItsPlaceAndALoopIsHandedOn) {
    player.reachPosition(5000);
    model.addBookmarkHere();
    model.setCurrentLoop(12000, 17800);
    model.saveCurrentLoop();
    QSignalSpy loops(&model, &BookmarksModel::loopPicked);
    player.reachPosition(40000);
    // The calls are cleared so that only the calls pick() makes are compared.
    player.calls.clear();

    // Picking a bookmark seeks to it and plays. Picking a loop only emits loopPicked and leaves
    // the player alone. Picking a row out of range does nothing.
    model.pick(0);
    EXPECT_EQ(player.calls, (QStringList{"position 5000", "play"}));
    EXPECT_TRUE(loops.isEmpty());
    player.calls.clear();
    model.pick(1);
    EXPECT_TRUE(player.calls.isEmpty());
    ASSERT_EQ(loops.size(), 1);
    EXPECT_EQ(loops.first(), (QList<QVariant>{qint64{12000}, qint64{17800}}));
    model.pick(2);
    EXPECT_TRUE(player.calls.isEmpty());
}

TEST_F(BookmarksModelTest, TheLoopPickedIsTheLearningModelsLoop) {
    LearningModel learning(player);
    // The loop is carried from one model to the other only by this connection.
    QObject::connect(&model, &BookmarksModel::loopPicked, &learning, &LearningModel::setLoop);
    model.setCurrentLoop(12000, 17800);
    model.saveCurrentLoop();
    model.pick(0);
    EXPECT_EQ(learning.loopStart(), 12000);
    EXPECT_EQ(learning.loopEnd(), 17800);
    // Setting the loop also moved the player to the loop's start.
    EXPECT_EQ(player.position(), 12000);
}

} // namespace
