// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/date_time_text.h"
#include "shutdown/core/shutdown_timer_model.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <memory>

namespace quillora {

class Clock;
class DesktopSession;
class Dialogs;
class InstanceLock;
class PowerControl;
class ProcessControl;
class SecondTicker;
struct PassedSeconds;

struct ShutdownWindowServices {
    const Clock& clock;
    Dialogs& dialogs;
    PowerControl& power;
    InstanceLock& instance;
    ProcessControl& process;
    const DesktopSession& session;
    DateTimeText dateTimeText;
    // The notification area's shutdown slot: taken at load with the window's menu; a minimised
    // window moves there; the icon is removed by the tray menu.
    std::function<void(QWidget*, QMenu*)> takeTraySlot;
    std::function<void()> moveToTray;
    std::function<void()> showFromTray;
    std::function<void()> removeTrayIcon;
    // Runs just before a power action: a recording under way is saved first.
    std::function<void()> beforePowerAction;
};

// The shutdown timer window: arms a shutdown, restart or log-off at a clock time or after a
// countdown. It shows its model and passes the user's intents to it. Making it loads it with its
// presets.
class ShutdownWindow : public QWidget {
    Q_OBJECT
public:
    explicit ShutdownWindow(ShutdownWindowServices services, QWidget* parent = nullptr);
    ~ShutdownWindow() override;

    ShutdownTimerModel& model() { return model_; }
    bool armed() const { return model_.armed(); }
    QString information() const { return model_.information(); }

    // The start button: arms the timer from the boxes, or cancels an armed one.
    void startOrCancel();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeControls();
    void fillLists();
    void bindToModel();
    void start();
    void showMode(ShutdownTimerModel::Mode mode);
    void showArmed(bool armed);
    void showCountdown(const Countdown& countdown);
    void actionFailed(const QString& reason);

    ShutdownWindowServices services_;
    ShutdownTimerModel model_;
    QGroupBox* frame_;
    QRadioButton* clockOption_;
    QRadioButton* countdownOption_;
    QComboBox* hourBox_;
    QComboBox* minuteBox_;
    QComboBox* secondBox_;
    QComboBox* clockActionBox_;
    QComboBox* countdownHourBox_;
    QComboBox* countdownMinuteBox_;
    QComboBox* countdownSecondBox_;
    QComboBox* countdownActionBox_;
    QPushButton* startButton_;
    QLabel* information_;
    QMenu* trayMenu_;
    std::unique_ptr<SecondTicker> ticker_;
    bool ended_ = false;
};

} // namespace quillora
