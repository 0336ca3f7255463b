// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ui/bookmarks_panel.h"

#include "player/core/bookmarks.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillora {

// The panel keeps a reference to the model, so the model must outlive it. The list fills the space
// above one row of four buttons.
BookmarksPanel::BookmarksPanel(BookmarksModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("bookmarksPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("bookmarkList"));
    list_->setAccessibleName(QStringLiteral("书签"));
    list_->setModel(&model_);
    // With single selection there is at most one row for the rename and remove buttons to act on,
    // and that row is the current index read by currentRow().
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click picks; renaming is asked for by its button (or F2).
    list_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    column->addWidget(list_, 1);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    addButton_ = button("addBookmark", QStringLiteral("添加书签"));
    saveLoopButton_ = button("saveLoop", QStringLiteral("保存复读"));
    renameButton_ = button("renameBookmark", QStringLiteral("重命名"));
    removeButton_ = button("removeBookmark", QStringLiteral("删除"));
    for (QToolButton* control : {addButton_, saveLoopButton_, renameButton_, removeButton_})
        row->addWidget(control);
    row->addStretch();

    // addBookmarkHere returns the new row, or a negative value when nothing was added. Making the
    // new row current emits currentChanged, and that enables rename and remove through
    // showAvailability.
    connect(addButton_, &QToolButton::clicked, this, [this] {
        const int added = model_.addBookmarkHere();
        if (added >= 0)
            list_->setCurrentIndex(model_.index(added));
    });
    connect(saveLoopButton_, &QToolButton::clicked, this, [this] {
        const int added = model_.saveCurrentLoop();
        if (added >= 0)
            list_->setCurrentIndex(model_.index(added));
    });
    // edit() opens the row's editor in the list itself, as F2 does under the EditKeyPressed
    // trigger. With no current row it does nothing.
    connect(renameButton_, &QToolButton::clicked, this, [this] {
        if (currentRow() >= 0)
            list_->edit(list_->currentIndex());
    });
    // currentRow() is -1 when no row is current. showAvailability keeps this button disabled in
    // that state.
    connect(removeButton_, &QToolButton::clicked, this, [this] { model_.remove(currentRow()); });
    connect(list_, &QListView::activated, this,
            [this](const QModelIndex& index) { model_.pick(index.row()); });
    // The selection model is read after setModel, because setModel replaces it. A connection made
    // before that call would listen to the discarded one.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &BookmarksPanel::showAvailability);
    connect(&model_, &BookmarksModel::canSaveLoopChanged, this, &BookmarksPanel::showAvailability);
    // A reset can change hasRecording and drop the current row. A removal can also leave no
    // current row, so the buttons are re-evaluated in both cases.
    connect(&model_, &QAbstractItemModel::modelReset, this, &BookmarksPanel::showAvailability);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, &BookmarksPanel::showAvailability);
    // No signal has fired yet, so the buttons start from the model's present state.
    showAvailability();
}

// NoFocus keeps keyboard focus off the buttons, so Enter and F2 still reach the list. The caption
// doubles as the accessible name.
QToolButton* BookmarksPanel::button(const char* name, const QString& caption) {
    auto* control = new QToolButton(this);
    control->setObjectName(QString::fromLatin1(name));
    control->setText(caption);
    control->setAccessibleName(caption);
    control->setFocusPolicy(Qt::NoFocus);
    return control;
}

int BookmarksPanel::currentRow() const {
    const QModelIndex current = list_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Add needs a recording. Save-loop follows the model's canSaveLoop. Rename and remove need a
// current row.
void BookmarksPanel::showAvailability() {
    addButton_->setEnabled(model_.hasRecording());
    saveLoopButton_->setEnabled(model_.canSaveLoop());
    const bool chosen = currentRow() >= 0;
    renameButton_->setEnabled(chosen);
    removeButton_->setEnabled(chosen);
}

} // namespace quillora
