// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QListView;
class QToolButton;

namespace quillora {

class BookmarksModel;

// 书签 in the player: the recording's bookmarks and saved loops as a list (a double click or
// Enter picks one), 添加书签 at the position, 保存复读 for the loop now set, 重命名 in the list
// itself and 删除. Each control's caption is its accessible name.
class BookmarksPanel : public QWidget {
    Q_OBJECT
public:
    explicit BookmarksPanel(BookmarksModel& model, QWidget* parent = nullptr);

private:
    QToolButton* button(const char* name, const QString& caption);
    int currentRow() const;
    void showAvailability();

    BookmarksModel& model_;
    QListView* list_;
    QToolButton* addButton_;
    QToolButton* saveLoopButton_;
    QToolButton* renameButton_;
    QToolButton* removeButton_;
};

} // namespace quillora
