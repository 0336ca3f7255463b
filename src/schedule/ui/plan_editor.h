#pragma once

#include <QComboBox>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QWidget>

namespace quillora {

// The plan editor: new start and end times and station for the schedule's current row. Making
// it loads it beside the schedule window with the current row's plan.
class PlanEditor : public QWidget {
    Q_OBJECT
public:
    // list is the schedule window's list; the editor works on its current row.
    PlanEditor(QTreeWidget* list, QWidget* scheduleWindow);

    void Command1_Click();

private:
    QTreeWidget* list_;
    QTimeEdit* startPicker_;
    QTimeEdit* endPicker_;
    QComboBox* stationBox_;
};

} // namespace quillora
