#pragma once

#include "platform/date_time_text.h"
#include "schedule/core/listening_schedule.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <memory>

namespace quillora {

class Clock;
class Dialogs;
class ListeningHost;
class SecondTicker;
struct PassedSeconds;
class Skinner;
class PlanEditor;

// The schedule as the rows of the list: the list is its only store.
class ListViewSchedule final : public ListeningSchedule {
public:
    explicit ListViewSchedule(const QTreeWidget* list) : list_(list) {}
    int rowCount() const override;
    ListeningPlan plan(int row) const override;

private:
    const QTreeWidget* list_;
};

void setPlan(QTreeWidgetItem* row, const ListeningPlan& plan);

struct ScheduleWindowServices {
    const Clock& clock;
    Dialogs& dialogs;
    ListeningHost& host;
    Skinner& skin;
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

    void CmdAddItem_Click();
    void CmdDelete_Click();
    void CmdClear_Click();
    void mnuEdit_Click();
    void mnuDelete_Click();
    // One tick of each of the two one-second timers.
    void RunScheduleTick(const PassedSeconds& seconds);
    void RefreshClockLabel(const QDateTime& now);

    const ListeningSchedule& schedule() const { return scheduleRows_; }
    int rowCount() const { return scheduleRows_.rowCount(); }
    // The station that the runner hands to the main window to start.
    QString stationToStart() const;
    // What the station site can play: the reason a name cannot be played (empty when it can),
    // and the listener's own stations, listed after the built-in names. The list marks each name
    // the site cannot play, and adding a plan for one asks first.
    void setStationAvailability(std::function<QString(const QString&)> unavailableReason,
                                std::function<QStringList()> listenerStationNames);
    PlanEditor* editor() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeControls();
    void placeBesideMainWindow();
    void setUpList();
    void fillBoxes();
    void removeSelectedRows();
    void listRightPressed(const QPoint& position);
    void listDoubleClicked();
    void refreshStationList();
    bool addAnywayWhenUnplayable(const QString& station);

    ScheduleWindowServices services_;
    QLabel* clockLabel_;
    QTreeWidget* list_;
    QComboBox* hourBox_;
    QComboBox* minuteBox_;
    QComboBox* secondBox_;
    QComboBox* durationBox_;
    QComboBox* stationBox_;
    QPushButton* addButton_;
    QPushButton* deleteButton_;
    QPushButton* clearButton_;
    QLineEdit* stationHandOff_;
    QMenu* popupMenu_;
    QAction* addAction_;
    QAction* editAction_;
    QAction* deleteAction_;
    ListViewSchedule scheduleRows_;
    std::unique_ptr<SecondTicker> reminderTimer_; // 定时提醒时钟
    std::unique_ptr<SecondTicker> clockTimer_;    // 刷新时间时钟
    QPointer<PlanEditor> editor_;
    bool placedOnShow_ = false;
    std::function<QString(const QString&)> unavailableReason_;
    std::function<QStringList()> listenerStationNames_;
};

} // namespace quillora
