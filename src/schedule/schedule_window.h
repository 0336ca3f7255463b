#pragma once

#include "platform/date_time_text.h"
#include "schedule/listening_schedule.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <memory>

namespace quillora {

class Clock;
class Dialogs;
class ListeningHost;
class SecondTicker;
class Skinner;
class frmEdit;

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
class frmDingshishouting : public QWidget {
public:
    explicit frmDingshishouting(ScheduleWindowServices services, QWidget* parent = nullptr);
    ~frmDingshishouting() override;

    void Form_Load();

    void CmdAddItem_Click();
    void CmdDelete_Click();
    void CmdClear_Click();
    void mnuEdit_Click();
    void mnuDelete_Click();
    // One tick of each of the two one-second timers.
    void RunScheduleTick(const QDateTime& now);
    void RefreshClockLabel(const QDateTime& now);

    const ListeningSchedule& schedule() const { return schedule_; }
    frmEdit* editor() const;

    QLabel* 时间标签;
    QTreeWidget* ListView1;
    QComboBox* CBoxHour;
    QComboBox* CBoxMin;
    QComboBox* CBoxSec;
    QComboBox* CBoxShiChang;
    QComboBox* CBoxDiantai;
    QPushButton* CmdAddItem;
    QPushButton* CmdDelete;
    QPushButton* CmdClear;
    QLineEdit* TBoxMingCheng;
    QMenu* mnuPop;
    QAction* mnuAdd;
    QAction* mnuEdit;
    QAction* mnuDelete;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeBesideMainWindow();
    void setUpList();
    void fillBoxes();
    void removeSelectedRows();
    void listRightPressed(const QPoint& position);
    void listDoubleClicked();
    void Form_Unload();

    ScheduleWindowServices services_;
    ListViewSchedule schedule_;
    std::unique_ptr<SecondTicker> reminderTimer_; // 定时提醒时钟
    std::unique_ptr<SecondTicker> clockTimer_;    // 刷新时间时钟
    QPointer<frmEdit> editor_;
};

} // namespace quillora
