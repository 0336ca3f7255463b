#pragma once

#include "platform/date_time_text.h"
#include "shutdown/core/shutdown_timer.h"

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
    // The notification-area slot ShutdownTray: taken at load with the window's menu; a minimised
    // window moves there; the icon is removed by the tray menu.
    std::function<void(QWidget*, QMenu*)> takeTraySlot;
    std::function<void()> moveToTray;
    std::function<void()> showFromTray;
    std::function<void()> removeTrayIcon;
    // Runs just before a power action: a recording under way is saved first.
    std::function<void()> beforePowerAction;
};

// DingshiGuanji: arms a shutdown, restart or log-off at a clock time or after a countdown.
// Making it loads it with its presets.
class ShutdownWindow : public QWidget {
    Q_OBJECT
public:
    explicit ShutdownWindow(ShutdownWindowServices services, QWidget* parent = nullptr);
    ~ShutdownWindow() override;

    bool armed() const;
    QString information() const;

    void Option1_Click();
    void Option2_Click();
    void CmdStart_Click();
    // One tick of each timer: the clock caption, the clock-mode trigger, the countdown.
    void Timer1_Timer(const QDateTime& now);
    void Timer2_Timer(const PassedSeconds& seconds);
    void Timer3_Timer(const PassedSeconds& seconds);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeControls();
    void fillLists();
    void start();
    void cancel();
    void fire(const QString& actionText);
    void actionFailed(const QString& reason);
    void tick(const PassedSeconds& seconds);

    ShutdownWindowServices services_;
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
    ClockTime clockTime_{0, 0, 0};
    Countdown countdown_;
    bool clockArmed_ = false;     // Timer2
    bool countdownArmed_ = false; // Timer3
    bool ended_ = false;
    QString firedAction_;
};

} // namespace quillora
