// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/ui/plan_editor.h"

#include "platform/dialogs.h"
#include "product/titles.h"
#include "schedule/core/schedule_model.h"
#include "schedule/core/schedule_rules.h"
#include "ui/placed.h"
#include "ui/window_keys.h"

#include <QLabel>
#include <QPushButton>

namespace quillora {

namespace {

// Builds one time picker in the same "H:mm:ss" format the constructor parses plan times with, so a
// time read in shows as written. Wrapping lets a field stepped past its top roll back to its
// bottom, e.g. 59 seconds up to 0.
QTimeEdit* makePicker(QWidget* parent, const QString& name, double top) {
    auto* picker = new QTimeEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("H:mm:ss"));
    picker->setWrapping(true);
    picker->setGeometry(pxRect(1080, top, 1695, 375));
    return picker;
}

} // namespace

// The parent is null and the flags make it a window of its own. The editor keeps references to the
// model, the selection and the dialogs, so all three must outlive it.
PlanEditor::PlanEditor(ScheduleModel& schedule, QItemSelectionModel& selection, Dialogs& dialogs,
                       QWidget* scheduleWindow)
    : QWidget(nullptr), schedule_(schedule), selection_(selection), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmEdit"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral(" "));
    setFixedSize(pxSize(2970, 2610));
    auto* startLabel = placed<QLabel>(this, QStringLiteral("开始时间"), 120, 360, 1095, 375);
    startPicker_ = makePicker(this, QStringLiteral("DTPicker1"), 360);
    startLabel->setBuddy(startPicker_);
    auto* endLabel = placed<QLabel>(this, QStringLiteral("结束时间"), 120, 960, 1095, 375);
    endPicker_ = makePicker(this, QStringLiteral("DTPicker2"), 960);
    endLabel->setBuddy(endPicker_);
    auto* stationLabel = placed<QLabel>(this, QStringLiteral("电台名称"), 120, 1560, 975, 375);
    stationBox_ = new QComboBox(this);
    stationLabel->setBuddy(stationBox_);
    stationBox_->setObjectName(QStringLiteral("CBoxDiantai"));
    stationBox_->setEditable(true);
    stationBox_->setInsertPolicy(QComboBox::NoInsert);
    stationBox_->setGeometry(pxRect(1080, 1560, 1695, 300));
    auto* okButton = placed<QPushButton>(this, QStringLiteral("确定"), 1200, 2040, 1335, 375);
    okButton->setObjectName(QStringLiteral("Command1"));
    connect(okButton, &QPushButton::clicked, this, &PlanEditor::acceptEdit);
    closeOnEscape(this);
    confirmOnReturn(this, [this] { acceptEdit(); });

    // The editor's left edge sits on the schedule window's right frame edge, tops level: a frame
    // at left 100 and 300 wide puts the editor at x 400.
    const QRect scheduleFrame = scheduleWindow->frameGeometry();
    move(scheduleFrame.left() + scheduleFrame.width(), scheduleFrame.top());
    stationBox_->addItems(kEditorStations);
    // With no current row the pickers keep their defaults and openedOnRow_ stays false, so
    // acceptEdit writes only if some row has become current by then.
    const QModelIndex current = selection_.currentIndex();
    if (!current.isValid())
        return;
    // A persistent index moves with its row as rows above it are inserted or removed, and turns
    // invalid once the row itself is removed, which acceptEdit tests.
    editedRow_ = schedule_.index(current.row(), 0);
    openedOnRow_ = true;
    const ListeningPlan plan = schedule_.plan(current.row());
    const QTime start = QTime::fromString(plan.startText, QStringLiteral("H:mm:ss"));
    startPicker_->setTime(start);
    // A plan without an end is offered one 30 minutes after its start; QTime wraps at midnight, so
    // a start of 23:45:00 shows an end of 0:15:00.
    endPicker_->setTime(plan.endText == kNoEnd
                            ? start.addSecs(30 * 60)
                            : QTime::fromString(plan.endText, QStringLiteral("H:mm:ss")));
    stationBox_->setCurrentText(plan.stationName);
}

void PlanEditor::acceptEdit() {
    // The row current now, which may differ from the one the editor was opened on. A removed
    // plan is never written over the row that took its place.
    const QModelIndex current = selection_.currentIndex();
    if (openedOnRow_ && !editedRow_.isValid())
        dialogs_.message(QStringLiteral("要修改的收听计划已被删除，修改没有保存。"),
                         kApplicationTitle);
    else if (current.isValid())
        schedule_.replacePlan(current.row(),
                              {timeOfDayText(startPicker_->time()),
                               timeOfDayText(endPicker_->time()), stationBox_->currentText()});
    // The schedule window sets WA_DeleteOnClose on the editor it makes, so for that editor closing
    // also deletes it.
    close();
}

} // namespace quillora
