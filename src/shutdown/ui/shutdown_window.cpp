// SPDX-License-Identifier: GPL-3.0-or-later
#include "shutdown/ui/shutdown_window.h"

#include "platform/clock.h"
#include "platform/desktop_session.h"
#include "platform/dialogs.h"
#include "platform/instance_lock.h"
#include "platform/power_control.h"
#include "platform/process_control.h"
#include "platform/second_ticker.h"
#include "product/titles.h"
#include "ui/centring.h"
#include "ui/placed.h"
#include "ui/window_keys.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <array>

namespace quillora {

namespace {

// The start button switches between these two texts as the model is armed and disarmed.
const QString kStart = QStringLiteral("启动");
const QString kCancel = QStringLiteral("取消");

// The height of 300 is in the same units as the rest of the placed geometry.
QComboBox* list(QWidget* parent, const char* name, double left, double top, double width) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(pxRect(left, top, width, 300));
    return box;
}

// The bound is inclusive: a last of 23 gives 24 entries, 0 to 23.
void fillNumbers(QComboBox* box, int last) {
    for (int value = 0; value <= last; ++value)
        box->addItem(QString::number(value));
}

} // namespace

ShutdownWindow::ShutdownWindow(ShutdownWindowServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)),
      model_({.power = services_.power,
              .dateTimeText = services_.dateTimeText,
              .beforePowerAction = services_.beforePowerAction}) {
    setObjectName(QStringLiteral("DingshiGuanji"));
    closeOnEscape(this);
    setWindowTitle(QStringLiteral("定时关机"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(pxSize(6015, 2205));
    makeControls();
    bindToModel();
    // The ticker is built here but started only at the end, so a second instance that quits early
    // never ticks.
    ticker_ = std::make_unique<SecondTicker>(
        services_.clock, [this](const PassedSeconds& seconds) { model_.tick(seconds); });

    // The load.
    information_->move(information_->x(), information_->y() - px(50));
    // Countdown is the checked option and the model's initial mode, so no modeChanged signal comes
    // at load. The clock row is therefore disabled by hand.
    for (QWidget* clockRow : {static_cast<QWidget*>(hourBox_), static_cast<QWidget*>(minuteBox_),
                              static_cast<QWidget*>(secondBox_)})
        clockRow->setEnabled(false);
    // The caption is shown at once, before the first tick.
    model_.showClock(services_.clock.now());
    services_.takeTraySlot(this, trayMenu_);
    // Another instance: warn and end the process. ended_ makes closeEvent accept without asking
    // and keeps the destructor from touching the failure callback, which was never set.
    if (services_.instance.anotherInstanceRunning()) {
        services_.dialogs.message(QStringLiteral("程序已经启动"), QStringLiteral("警告"));
        ended_ = true;
        services_.process.endProcess();
        return;
    }
    // The title changes to 定时关机设置 only once the instance check has passed.
    setWindowTitle(QStringLiteral("定时关机设置"));
    fillLists();
    // The clock row is preset to ten minutes from now. The second is set to 0 directly, matching
    // the preset.
    const ClockTime preset = presetClockTime(services_.clock.now().time());
    hourBox_->setCurrentText(QString::number(preset.hour));
    minuteBox_->setCurrentText(QString::number(preset.minute));
    secondBox_->setCurrentText(QStringLiteral("0"));
    // The countdown starts at 0:30:00.
    countdownHourBox_->setCurrentText(QStringLiteral("0"));
    countdownMinuteBox_->setCurrentText(QStringLiteral("30"));
    countdownSecondBox_->setCurrentText(QStringLiteral("0"));
    clockActionBox_->setCurrentText(kPowerActionTexts[0]);
    countdownActionBox_->setCurrentText(kPowerActionTexts[0]);
    new FirstShowCentring(this);
    // The destructor clears this callback unless ended_ is set.
    services_.power.onActionFailed([this](const QString& reason) { actionFailed(reason); });
    ticker_->start();
}

// Clearing the callback stops the power control from calling into a destroyed window. When ended_
// is set, nothing was registered.
ShutdownWindow::~ShutdownWindow() {
    if (!ended_)
        services_.power.onActionFailed({});
}

void ShutdownWindow::makeControls() {
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    frame_ = placed<QGroupBox>(this, QString(), 120, 120, 5775, 1455);
    frame_->setObjectName(QStringLiteral("Frame1"));
    clockOption_ = placed<QRadioButton>(frame_, QStringLiteral("定时关机"), 120, 360, 1335, 300);
    clockOption_->setObjectName(QStringLiteral("Option1"));
    hourBox_ = list(frame_, "CBoxHour", 1560, 360, 615);
    placed<QLabel>(frame_, QStringLiteral("时"), 2220, 390, 300, 255);
    minuteBox_ = list(frame_, "CBoxMin", 2640, 360, 615);
    placed<QLabel>(frame_, QStringLiteral("分"), 3300, 390, 300, 255);
    secondBox_ = list(frame_, "CBoxSec", 3720, 360, 615);
    placed<QLabel>(frame_, QStringLiteral("秒"), 4380, 390, 300, 255);
    clockActionBox_ = list(frame_, "Combo4", 4800, 360, 735);
    // The clock action list starts disabled, like the clock boxes, because countdown is the
    // checked mode.
    clockActionBox_->setEnabled(false);
    countdownOption_ =
        placed<QRadioButton>(frame_, QStringLiteral("倒计时关机"), 120, 960, 1455, 300);
    countdownOption_->setObjectName(QStringLiteral("Option2"));
    countdownOption_->setChecked(true);
    countdownHourBox_ = list(frame_, "CBoxHour2", 1560, 960, 615);
    // Only the countdown hours box is editable. NoInsert keeps typed values out of its list, and
    // the model validates the text.
    countdownHourBox_->setEditable(true);
    countdownHourBox_->setInsertPolicy(QComboBox::NoInsert);
    placed<QLabel>(frame_, QStringLiteral("时"), 2220, 990, 300, 255);
    countdownMinuteBox_ = list(frame_, "CBoxMin2", 2640, 960, 615);
    placed<QLabel>(frame_, QStringLiteral("分"), 3300, 990, 300, 255);
    countdownSecondBox_ = list(frame_, "CBoxSec2", 3720, 960, 615);
    placed<QLabel>(frame_, QStringLiteral("秒"), 4380, 990, 300, 255);
    countdownActionBox_ = list(frame_, "Combo5", 4800, 960, 735);
    // Each row's boxes share the row's option as their label: each says which part it holds.
    const auto name = [](QComboBox* box, const QString& row, const QString& part) {
        box->setAccessibleName(row + QStringLiteral("：") + part);
    };
    for (const auto& [row, boxes] :
         {std::pair{QStringLiteral("定时关机"),
                    std::array{hourBox_, minuteBox_, secondBox_, clockActionBox_}},
          std::pair{QStringLiteral("倒计时关机"),
                    std::array{countdownHourBox_, countdownMinuteBox_, countdownSecondBox_,
                               countdownActionBox_}}}) {
        name(boxes[0], row, QStringLiteral("时"));
        name(boxes[1], row, QStringLiteral("分"));
        name(boxes[2], row, QStringLiteral("秒"));
        name(boxes[3], row, QStringLiteral("操作"));
    }
    // Only digits and Backspace reach the countdown boxes.
    countdownHourBox_->lineEdit()->installEventFilter(this);
    for (QComboBox* box : {countdownHourBox_, countdownMinuteBox_, countdownSecondBox_})
        box->installEventFilter(this);

    startButton_ = placed<QPushButton>(this, kStart, 5040, 1680, 735, 375);
    startButton_->setObjectName(QStringLiteral("CmdStart"));
    information_ = placed<QLabel>(this, QString(), 120, 1800, 4695, 375);
    information_->setObjectName(QStringLiteral("LabInformation"));
    information_->setAlignment(Qt::AlignCenter);
    QFont bold(QStringLiteral("宋体"));
    bold.setPointSize(12);
    bold.setBold(true);
    information_->setFont(bold);

    trayMenu_ = new QMenu(QStringLiteral("菜单"), this);
    trayMenu_->setObjectName(QStringLiteral("mnuTray"));
    QAction* show = trayMenu_->addAction(QStringLiteral("显示"));
    show->setObjectName(QStringLiteral("mnuShow"));
    QAction* exit = trayMenu_->addAction(QStringLiteral("退出"));
    exit->setObjectName(QStringLiteral("mnuTrayexit"));
    connect(show, &QAction::triggered, this, [this] { services_.showFromTray(); });
    // Exit removes the tray icon before close(). closeEvent may still ask for confirmation and
    // refuse.
    connect(exit, &QAction::triggered, this, [this] {
        services_.removeTrayIcon();
        close();
    });
    // Only the "on" half acts, because switching options emits toggled for both buttons.
    connect(clockOption_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            model_.setMode(ShutdownTimerModel::Mode::ClockTime);
    });
    connect(countdownOption_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            model_.setMode(ShutdownTimerModel::Mode::Countdown);
    });
    // One button both starts and cancels, depending on whether the model is armed.
    connect(startButton_, &QPushButton::clicked, this, &ShutdownWindow::startOrCancel);
}

void ShutdownWindow::bindToModel() {
    // The caption with the current time becomes the frame's title.
    connect(&model_, &ShutdownTimerModel::clockCaptionChanged, frame_, &QGroupBox::setTitle);
    connect(&model_, &ShutdownTimerModel::informationChanged, information_, &QLabel::setText);
    connect(&model_, &ShutdownTimerModel::armedChanged, this, &ShutdownWindow::showArmed);
    connect(&model_, &ShutdownTimerModel::modeChanged, this, &ShutdownWindow::showMode);
    connect(&model_, &ShutdownTimerModel::countdownArmed, this, &ShutdownWindow::showCountdown);
    // A countdown the model cannot read is shown to the user as a warning box.
    connect(&model_, &ShutdownTimerModel::refused, this, [this](const QString& reason) {
        services_.dialogs.message(reason, kApplicationTitle, BoxIcon::Warning);
    });
}

void ShutdownWindow::fillLists() {
    fillNumbers(hourBox_, 23);
    // The list offers 0 to 72 hours, but typing into the editable box allows up to 32767.
    fillNumbers(countdownHourBox_, 72);
    for (QComboBox* box : {minuteBox_, secondBox_, countdownMinuteBox_, countdownSecondBox_})
        fillNumbers(box, 59);
    clockActionBox_->addItems(kPowerActionTexts);
    countdownActionBox_->addItems(kPowerActionTexts);
}

// Each row is enabled only while its mode is chosen, so start() reads only the live row.
void ShutdownWindow::showMode(ShutdownTimerModel::Mode mode) {
    const bool clock = mode == ShutdownTimerModel::Mode::ClockTime;
    for (QWidget* control : {hourBox_, minuteBox_, secondBox_, clockActionBox_})
        control->setEnabled(clock);
    for (QWidget* control :
         {countdownHourBox_, countdownMinuteBox_, countdownSecondBox_, countdownActionBox_})
        control->setEnabled(!clock);
}

// While armed the whole frame is disabled, so neither the options nor the boxes can change the
// running timer.
void ShutdownWindow::showArmed(bool armed) {
    frame_->setEnabled(!armed);
    startButton_->setText(armed ? kCancel : kStart);
}

// The boxes take the normalised values that the model read.
void ShutdownWindow::showCountdown(const Countdown& countdown) {
    countdownHourBox_->setCurrentText(QString::number(countdown.hours));
    countdownMinuteBox_->setCurrentText(QString::number(countdown.minutes));
    countdownSecondBox_->setCurrentText(QString::number(countdown.seconds));
}

void ShutdownWindow::startOrCancel() {
    if (model_.armed())
        model_.cancel();
    else
        start();
}

// Clock boxes are fixed lists of numbers, so toInt reads them directly. Countdown texts go to the
// model unread, for validation.
void ShutdownWindow::start() {
    if (model_.mode() == ShutdownTimerModel::Mode::ClockTime)
        model_.armClockTime({hourBox_->currentText().toInt(), minuteBox_->currentText().toInt(),
                             secondBox_->currentText().toInt()},
                            clockActionBox_->currentText());
    else
        model_.armCountdown(countdownHourBox_->currentText(), countdownMinuteBox_->currentText(),
                            countdownSecondBox_->currentText(), countdownActionBox_->currentText());
}

// The system did not carry the action out: the model goes back to idle rather than count on
// below zero (or wait for the next day), and the window says why, in view.
void ShutdownWindow::actionFailed(const QString& reason) {
    // The model is disarmed first. A hidden or minimised window is brought back from the tray so
    // the message is seen.
    const QString failure = model_.powerActionFailed();
    if (isHidden() || isMinimized())
        services_.showFromTray();
    services_.dialogs.message(failure + QStringLiteral("：") + reason, kApplicationTitle,
                              BoxIcon::Warning);
}

void ShutdownWindow::closeEvent(QCloseEvent* event) {
    // Closing goes ahead without asking when the process is ending, nothing is armed, or the
    // desktop session is ending, so a logoff or shutdown is not held up.
    if (ended_ || !model_.armed() || services_.session.isEnding()) {
        event->accept();
        return;
    }
    const bool minimised = isMinimized();
    // The minimised variant leaves out the advice to minimise the window.
    const QString question =
        minimised ? QStringLiteral("你已设置定时关机。关闭将使定时设置失效。确定要关闭吗？")
                  : QStringLiteral("你已设置定时关机。关闭将使定时设置失效。") + QLatin1Char('\r') +
                        QStringLiteral("建议你将窗口最小化。确定要关闭吗？");
    // Confirmed: the window closes and the armed timer closes with it.
    if (services_.dialogs.question(question, QString(), BoxIcon::Question)) {
        event->accept();
        return;
    }
    // Refused while minimised: the window goes back to the tray rather than staying as a minimised
    // window.
    event->ignore();
    if (minimised)
        services_.moveToTray();
}

// Any minimise sends the window to the tray.
void ShutdownWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        services_.moveToTray();
}

bool ShutdownWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only ASCII 0 to 9 count here, unlike the wider digit check the model uses when reading.
        const bool digit =
            text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
        const bool backspace = key->key() == Qt::Key_Backspace;
        // Keys that type nothing (arrows, Tab) keep working.
        if (!text.isEmpty() && !digit && !backspace)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillora
