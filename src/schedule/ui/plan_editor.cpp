#include "schedule/ui/plan_editor.h"

#include "schedule/core/listening_schedule.h"
#include "schedule/core/schedule_rules.h"
#include "schedule/ui/schedule_window.h"
#include "ui/placed.h"

#include <QLabel>
#include <QPushButton>

namespace quillora {

namespace {

QTimeEdit* makePicker(QWidget* parent, const QString& name, double top) {
    auto* picker = new QTimeEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("H:mm:ss"));
    picker->setWrapping(true);
    picker->setGeometry(pxRect(1080, top, 1695, 375));
    return picker;
}

} // namespace

PlanEditor::PlanEditor(QTreeWidget* list, QWidget* scheduleWindow) : QWidget(nullptr), list_(list) {
    setObjectName(QStringLiteral("frmEdit"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral(" "));
    setFixedSize(pxSize(2970, 2610));
    placed<QLabel>(this, QStringLiteral("开始时间"), 120, 360, 1095, 375);
    startPicker_ = makePicker(this, QStringLiteral("DTPicker1"), 360);
    placed<QLabel>(this, QStringLiteral("结束时间"), 120, 960, 1095, 375);
    endPicker_ = makePicker(this, QStringLiteral("DTPicker2"), 960);
    placed<QLabel>(this, QStringLiteral("电台名称"), 120, 1560, 975, 375);
    stationBox_ = new QComboBox(this);
    stationBox_->setObjectName(QStringLiteral("CBoxDiantai"));
    stationBox_->setEditable(true);
    stationBox_->setInsertPolicy(QComboBox::NoInsert);
    stationBox_->setGeometry(pxRect(1080, 1560, 1695, 300));
    auto* okButton = placed<QPushButton>(this, QStringLiteral("确定"), 1200, 2040, 1335, 375);
    okButton->setObjectName(QStringLiteral("Command1"));
    connect(okButton, &QPushButton::clicked, this, &PlanEditor::Command1_Click);

    const QRect schedule = scheduleWindow->frameGeometry();
    move(schedule.left() + schedule.width(), schedule.top());
    stationBox_->addItems(kEditorStations);
    const QTreeWidgetItem* row = list_->currentItem();
    if (!row)
        return;
    const QTime start = QTime::fromString(row->text(0), QStringLiteral("H:mm:ss"));
    startPicker_->setTime(start);
    const QString end = row->text(1);
    endPicker_->setTime(end == kNoEnd ? start.addSecs(30 * 60)
                                      : QTime::fromString(end, QStringLiteral("H:mm:ss")));
    stationBox_->setCurrentText(row->text(2));
}

void PlanEditor::Command1_Click() {
    // The row current now, which may differ from the one the editor was opened on; when there is
    // none any more, the editor closes and nothing changes.
    if (QTreeWidgetItem* row = list_->currentItem())
        setPlan(row, {timeOfDayText(startPicker_->time()), timeOfDayText(endPicker_->time()),
                      stationBox_->currentText()});
    close();
}

} // namespace quillora
