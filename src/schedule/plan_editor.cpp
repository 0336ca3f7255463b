/*
 * Provides a fixed-size window for changing the schedule list's current row. The constructor
 * builds two wrapping time pickers, an editable station box and a confirm button. Form_Load places
 * the window against the schedule window's right edge, fills the station box, and loads the
 * pickers and box from the current row. Form_Load must run before the window is shown. Confirming
 * writes the three values back into whichever row is current at that moment, through setPlan, and
 * then closes.
 */
#include "schedule/plan_editor.h"

#include "platform/placed.h"
#include "schedule/listening_schedule.h"
#include "schedule/schedule_rules.h"
#include "schedule/schedule_window.h"

namespace quillora {

namespace {

// The picker wraps, so stepping past 23:59:59 goes to 0:00:00. Its display format matches the
// H:mm:ss texts that timeOfDayText writes back.
QTimeEdit* makePicker(QWidget* parent, double top) {
    auto* picker = new QTimeEdit(parent);
    picker->setDisplayFormat(QStringLiteral("H:mm:ss"));
    picker->setWrapping(true);
    picker->setGeometry(pxRect(1080, top, 1695, 375));
    return picker;
}

} // namespace

frmEdit::frmEdit(QTreeWidget* list, QWidget* scheduleWindow)
    : QWidget(nullptr), list_(list), scheduleWindow_(scheduleWindow) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral(" "));
    setFixedSize(pxSize(2970, 2610));
    Label1 = placed<QLabel>(this, QStringLiteral("开始时间"), 120, 360, 1095, 375);
    DTPicker1 = makePicker(this, 360);
    Label2 = placed<QLabel>(this, QStringLiteral("结束时间"), 120, 960, 1095, 375);
    DTPicker2 = makePicker(this, 960);
    Label3 = placed<QLabel>(this, QStringLiteral("电台名称"), 120, 1560, 975, 375);
    CBoxDiantai = new QComboBox(this);
    CBoxDiantai->setEditable(true);
    CBoxDiantai->setInsertPolicy(QComboBox::NoInsert);
    CBoxDiantai->setGeometry(pxRect(1080, 1560, 1695, 300));
    Command1 = placed<QPushButton>(this, QStringLiteral("确定"), 1200, 2040, 1335, 375);
    connect(Command1, &QPushButton::clicked, this, &frmEdit::Command1_Click);
}

void frmEdit::Form_Load() {
    const QRect schedule = scheduleWindow_->frameGeometry();
    // The editor's left edge is set to the schedule frame's right edge, with both tops aligned.
    move(schedule.left() + schedule.width(), schedule.top());
    CBoxDiantai->addItems(kEditorStations);
    const QTreeWidgetItem* row = list_->currentItem();
    // With no current row, the pickers and the station box keep their defaults.
    if (!row)
        return;
    const QTime start = QTime::fromString(row->text(0), QStringLiteral("H:mm:ss"));
    DTPicker1->setTime(start);
    const QString end = row->text(1);
    // A row with no end gets a proposed end 30 minutes after its start. QTime::addSecs wraps, so
    // 23:45:00 becomes 0:15:00.
    DTPicker2->setTime(end == kNoEnd ? start.addSecs(30 * 60)
                                     : QTime::fromString(end, QStringLiteral("H:mm:ss")));
    CBoxDiantai->setCurrentText(row->text(2));
}

void frmEdit::Command1_Click() {
    // The row current now, which may differ from the one the editor was opened on; when there is
    // none any more, the editor closes and nothing changes.
    if (QTreeWidgetItem* row = list_->currentItem())
        setPlan(row, {timeOfDayText(DTPicker1->time()), timeOfDayText(DTPicker2->time()),
                      CBoxDiantai->currentText()});
    // The window closes whether or not a row was written.
    close();
}

} // namespace quillora
