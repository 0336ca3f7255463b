// SPDX-License-Identifier: GPL-3.0-or-later
// The bookmarks panel shows its model and hands the learner's clicks and keys to it.
#include "platform/fakes/fakes.h"
#include "player/core/bookmarks.h"
#include "player/ui/bookmarks_panel.h"
#include "support/widgets.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quillora;
using test::child;

namespace {

// The panel is driven only through its buttons, list and keys, and the results are read back from
// the model and the fake player, so what is checked is the panel's wiring to them.
TEST(BookmarksPanelTest, AddsSavesRenamesRemovesAndPicks) {
    fakes::MemorySettingsStore settings;
    fakes::FakeMediaPlayer player;
    BookmarksModel model(settings, player);
    BookmarksPanel panel(model);
    panel.resize(400, 300);
    panel.show();
    auto* list = child<QListView>(&panel, "bookmarkList");
    auto* add = child<QToolButton>(&panel, "addBookmark");
    auto* saveLoop = child<QToolButton>(&panel, "saveLoop");
    auto* rename = child<QToolButton>(&panel, "renameBookmark");
    auto* remove = child<QToolButton>(&panel, "removeBookmark");
    // Collects the four buttons' enabled states in one fixed order (add, save loop, rename,
    // remove), so each step compares all four at once.
    const auto enabled = [&] {
        return QVector<bool>{add->isEnabled(), saveLoop->isEnabled(), rename->isEnabled(),
                             remove->isEnabled()};
    };
    EXPECT_EQ(enabled(), (QVector<bool>{false, false, false, false})); // no recording

    model.setRecording(QStringLiteral("/music/lesson.mp3"));
    // With a recording open only adding is enabled: no loop is set yet and there is no row to
    // rename or remove.
    EXPECT_EQ(enabled(), (QVector<bool>{true, false, false, false}));
    // The fake player now reports 5000 ms, which the added bookmark takes; the Return on row 1
    // further down seeks back to it.
    player.reachPosition(5000);
    add->click();
    model.setCurrentLoop(1000, 3000);
    EXPECT_EQ(enabled(), (QVector<bool>{true, true, true, true}));
    saveLoop->click();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(list->currentIndex().row(), 0); // the loop just saved, first by its start

    rename->click();
    // Renaming opens an in-place line editor as a child of the list; finding it there shows that
    // the edit began.
    auto* editor = list->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("greeting"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits on the event loop's next turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.bookmark(0)->name, QStringLiteral("greeting"));

    QSignalSpy loops(&model, &BookmarksModel::loopPicked);
    list->setFocus();
    // Return on the current row, the saved loop, picks it as a loop: one loopPicked signal.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(loops.size(), 1);
    list->setCurrentIndex(model.index(1));
    // Cleared so that only the calls made by picking the plain bookmark are compared.
    player.calls.clear();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(player.calls, (QStringList{"position 5000", "play"}));

    // Remove acts on the current row, row 1 here, so the renamed loop is the one left.
    remove->click();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.bookmark(0)->name, QStringLiteral("greeting"));
}

} // namespace
