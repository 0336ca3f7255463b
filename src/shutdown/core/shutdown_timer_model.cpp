// SPDX-License-Identifier: GPL-3.0-or-later
#include "shutdown/core/shutdown_timer_model.h"

namespace quillora {

namespace {

// Prefix of the caption that the window puts in the frame title. showClock appends the formatted
// current time.
const QString kClockCaption = QStringLiteral("当前系统时间：");

} // namespace

ShutdownTimerModel::ShutdownTimerModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

// While armed the mode stays fixed, so toggling a radio button cannot switch the running timer. An
// unchanged mode emits nothing.
void ShutdownTimerModel::setMode(Mode mode) {
    if (mode == mode_ || armed_)
        return;
    mode_ = mode;
    emit modeChanged(mode);
}

// A second arm while armed is ignored. setMode must run before setArmed(true), because setMode
// refuses while armed.
void ShutdownTimerModel::armClockTime(const ClockTime& at, const QString& actionText) {
    if (armed_)
        return;
    setMode(Mode::ClockTime);
    clockTime_ = at;
    actionText_ = actionText;
    setInformation(clockModeLabel(actionText, at));
    setArmed(true);
}

bool ShutdownTimerModel::armCountdown(const QString& hours, const QString& minutes,
                                      const QString& seconds, const QString& actionText) {
    if (armed_)
        return false;
    // The text is read before any state changes, so a refused entry leaves the mode, countdown and
    // action as they were.
    const auto read = readCountdown(hours, minutes, seconds);
    if (const auto* problem = std::get_if<QString>(&read)) {
        emit refused(*problem);
        return false;
    }
    setMode(Mode::Countdown);
    countdown_ = std::get<Countdown>(read);
    actionText_ = actionText;
    // The window writes these normalised values back into its boxes, so 90 typed minutes show as 1
    // hour and 30 minutes.
    emit countdownArmed(countdown_);
    setInformation(countdownLabel(countdown_, actionText));
    setArmed(true);
    return true;
}

void ShutdownTimerModel::cancel() {
    setArmed(false);
    setInformation(QString());
}

// firedAction_ is set by fire(), so the message names the action that was actually attempted.
QString ShutdownTimerModel::powerActionFailed() {
    setArmed(false);
    const QString failure = firedAction_ + QStringLiteral("未能执行");
    setInformation(failure);
    return failure;
}

void ShutdownTimerModel::tick(const PassedSeconds& seconds) {
    // The caption is updated on every tick, whether armed or not.
    showClock(seconds.last);
    if (!armed_)
        return;
    if (mode_ == Mode::ClockTime)
        runClockTime(seconds);
    else
        runCountdown(seconds);
}

// A signal goes out only when the formatted text differs from the last one.
void ShutdownTimerModel::showClock(const QDateTime& now) {
    const QString caption = kClockCaption + services_.dateTimeText.text(now);
    if (caption == clockCaption_)
        return;
    clockCaption_ = caption;
    emit clockCaptionChanged(caption);
}

// Clock mode stays armed after firing, so the action is tried again whenever that time comes
// round.
void ShutdownTimerModel::runClockTime(const PassedSeconds& seconds) {
    if (clockTimeDue(seconds, clockTime_))
        fire();
}

// The countdown counts the seconds the machine was awake: a stall does not slow it, a suspend
// does not run it out. Below zero it never fires again.
void ShutdownTimerModel::runCountdown(const PassedSeconds& seconds) {
    // After a suspend one second is counted. Otherwise each passed second is stepped singly, so a
    // stall that crosses zero still fires.
    const qint64 steps = seconds.afterSuspend ? 1 : seconds.count();
    for (qint64 step = 0; step < steps; ++step) {
        // Zero is tested before the decrement, so firing happens on the step that finds 0:0:0. The
        // decrement then takes the count below zero and the loop stops.
        const bool due = countdown_.atZero();
        if (due)
            fire();
        countdown_.decrement();
        if (due)
            break;
    }
    // The label is refreshed once per tick, after all steps, and shows a negative count once zero
    // has passed.
    setInformation(countdownLabel(countdown_, actionText_));
}

// fire() does not disarm. Only cancel() or powerActionFailed() does.
void ShutdownTimerModel::fire() {
    // A recording under way is on disk before the computer goes down.
    if (services_.beforePowerAction)
        services_.beforePowerAction();
    firedAction_ = actionText_;
    performPowerAction(services_.power, actionText_);
}

// armedChanged is emitted only on a real change, so repeated cancels do not signal again.
void ShutdownTimerModel::setArmed(bool armed) {
    if (armed == armed_)
        return;
    armed_ = armed;
    emit armedChanged(armed);
}

// Equal text is skipped, so a countdown label that did not change emits no signal.
void ShutdownTimerModel::setInformation(const QString& text) {
    if (text == information_)
        return;
    information_ = text;
    emit informationChanged(text);
}

} // namespace quillora
