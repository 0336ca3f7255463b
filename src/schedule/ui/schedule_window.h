// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/date_time_text.h"
#include "schedule/core/schedule_model.h"
#include "schedule/core/station_choices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>
#include <functional>

namespace quillora {

class Clock;
class Dialogs;
class ListeningHost;
class SecondTicker;
struct PassedSeconds;
class Skinner;
class PlanEditor;
class SettingsStore;

struct ScheduleWindowServices {
    const Clock& clock;
    Dialogs& dialogs;
    ListeningHost& host;
    Skinner& skin;
    SettingsStore& settings; // remembers whether only the playable stations are offered
    DateTimeText dateTimeText;
    QString scheduleFile; // where the schedule is written when the window unloads
};

// The schedule window: the listening plans, the boxes that add one, and the runner that starts
// and stops the plans' stations, as long as the window is loaded, shown or not.
class ScheduleWindow : public QWidget {
    Q_OBJECT
public:
    // Making the window loads it: placed beside the main window, its boxes filled, its timers
    // started. It runs the schedule whether it is shown or not.
    explicit ScheduleWindow(ScheduleWindowServices services, QWidget* parent = nullptr);
    ~ScheduleWindow() override;

    void addPlanFromBoxes();
    // Asks, then removes the selected plans: the button asks only while a row is current, the
    // menu asks first and removes only while one is.
    void deleteSelectedPlans();
    void deleteSelectedPlansFromMenu();
    void clearPlans();
    void editCurrentPlan();
    void runSchedule(const PassedSeconds& seconds);
    void refreshClockLabel(const QDateTime& now);

    ScheduleModel& model() { return model_; }
    const ListeningSchedule& schedule() const { return model_; }
    int rowCount() const { return model_.planCount(); }
    // What the station site can play: the reason a name cannot be played (empty when it can),
    // and the listener's own stations, listed after the built-in names. The list marks each name
    // the site cannot play, and adding a plan for one asks first.
    void setStationAvailability(std::function<QString(const QString&)> unavailableReason,
                                std::function<QStringList()> listenerStationNames);
    PlanEditor* editor() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeControls();
    void placeBesideMainWindow();
    void setUpList();
    void fillBoxes();
    bool hasCurrentRow() const;
    void removeSelectedRows();
    void listRightPressed(const QPoint& position);
    void listDoubleClicked();
    void refreshStationList();
    bool addAnywayWhenUnplayable(const QString& station);
    void offerPlayableOnly(bool playableOnly);
    int stationListWidth() const;
    void followPlans();

    ScheduleWindowServices services_;
    ScheduleModel model_;
    QLabel* clockLabel_;
    QTreeView* list_;
    QComboBox* hourBox_;
    QComboBox* minuteBox_;
    QComboBox* secondBox_;
    QComboBox* durationBox_;
    QComboBox* stationBox_;
    QCheckBox* playableOnlyBox_;
    QPushButton* addButton_;
    QPushButton* deleteButton_;
    QPushButton* clearButton_;
    QMenu* popupMenu_;
    QAction* addAction_;
    QAction* editAction_;
    QAction* deleteAction_;
    // Each rests while it has nothing to do, so that an idle program is not woken every second:
    // the runner while no plan can start or stop anything, the clock while the window is not shown.
    SecondTicker* reminderTimer_; // 定时提醒时钟
    SecondTicker* clockTimer_;    // 刷新时间时钟
    QPointer<PlanEditor> editor_;
    bool placedOnShow_ = false;
    std::function<QString(const QString&)> unavailableReason_;
    std::function<QStringList()> listenerStationNames_;
    StationChoices stationChoices_;
};

} // namespace quillora
