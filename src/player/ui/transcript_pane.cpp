// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ui/transcript_pane.h"

#include "player/core/play_state_text.h"
#include "player/core/player_model.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace quillora {

// Takes every change from the model through its signals. The only things it sends back are the
// box's toggle and a clicked line's row.
TranscriptPane::TranscriptPane(PlayerModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("transcriptPane"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("transcriptNote"));
    hideText_ = new QCheckBox(QStringLiteral("隐藏原文"), this);
    hideText_->setObjectName(QStringLiteral("hideTextBox"));
    hideText_->setAccessibleName(QStringLiteral("隐藏原文"));
    // The window's keys stay with the window; H toggles the box too.
    hideText_->setFocusPolicy(Qt::NoFocus);
    top->addWidget(note_, 1);
    top->addWidget(hideText_);
    lines_ = new QListWidget(this);
    lines_->setObjectName(QStringLiteral("transcriptLines"));
    lines_->setAccessibleName(QStringLiteral("原文"));
    lines_->setWordWrap(true);
    lines_->setFocusPolicy(Qt::NoFocus);
    rows->addLayout(top);
    rows->addWidget(lines_, 1);

    // Leads to no loop: textHiddenChanged calls showTextHidden, and setChecked with an unchanged
    // value emits no toggled.
    connect(hideText_, &QCheckBox::toggled, &model_, &PlayerModel::setTextHidden);
    // A line's row is its cue's index, because showTranscript adds exactly one line per cue, in
    // order.
    connect(lines_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { model_.playCue(lines_->row(item)); });
    connect(&model_, &PlayerModel::transcriptChanged, this, &TranscriptPane::showTranscript);
    connect(&model_, &PlayerModel::currentCueChanged, this, &TranscriptPane::showCurrentCue);
    connect(&model_, &PlayerModel::textHiddenChanged, this, &TranscriptPane::showTextHidden);
    showTranscript();
    showTextHidden(model_.textHidden());
}

// Rebuilds the whole list on every change. Each line gets its start time as a tooltip, but only
// for a timed transcript.
void TranscriptPane::showTranscript() {
    const Transcript& transcript = model_.transcript();
    lines_->clear();
    for (const Cue& cue : transcript.cues()) {
        auto* line = new QListWidgetItem(cue.text, lines_);
        if (transcript.isTimed())
            line->setToolTip(clockText(cue.startMs));
    }
    note_->setText(model_.transcriptNote());
    note_->setVisible(!note_->text().isEmpty());
    // A note alone keeps the pane visible, so a reason the file could not be read is still shown
    // when there are no cues.
    setVisible(!transcript.isEmpty() || !model_.transcriptNote().isEmpty());
    // clear() dropped the selection, so the playing cue is highlighted again.
    showCurrentCue(model_.currentCue());
}

void TranscriptPane::showCurrentCue(int index) {
    // An index that is negative or past the last line highlights nothing.
    if (index < 0 || index >= lines_->count()) {
        lines_->clearSelection();
        return;
    }
    lines_->setCurrentRow(index);
    lines_->scrollToItem(lines_->item(index), QAbstractItemView::PositionAtCenter);
}

void TranscriptPane::showTextHidden(bool hidden) {
    hideText_->setChecked(hidden);
    // Only the lines are hidden. The note and the box stay, so the box can be unchecked again.
    lines_->setVisible(!hidden);
}

} // namespace quillora
