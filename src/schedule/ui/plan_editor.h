// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QTimeEdit>
#include <QWidget>

namespace quillora {

class Dialogs;
class ScheduleModel;

// The plan editor: new start and end times and station for the schedule's current row. Making
// it loads it beside the schedule window with the current row's plan.
class PlanEditor : public QWidget {
    Q_OBJECT
public:
    // The editor works on the schedule's current row, as selection tells it.
    PlanEditor(ScheduleModel& schedule, QItemSelectionModel& selection, Dialogs& dialogs,
               QWidget* scheduleWindow);

    // OK: writes the edited plan into the row current now, then closes. When the plan the editor
    // was opened on has been removed meanwhile, nothing is overwritten: the user is told.
    void acceptEdit();

private:
    ScheduleModel& schedule_;
    QItemSelectionModel& selection_;
    Dialogs& dialogs_;
    QPersistentModelIndex editedRow_; // follows the plan while rows above it come and go
    bool openedOnRow_ = false;
    QTimeEdit* startPicker_;
    QTimeEdit* endPicker_;
    QComboBox* stationBox_;
};

} // namespace quillora
