// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/date_time_text.h"
#include "shutdown/core/shutdown_timer.h"

#include <QObject>
#include <functional>

namespace quillora {

class PowerControl;

// The shutdown timer: armed or not, in clock mode or counting down, the clock time and the
// countdown it waits for, the caption with the current time and the information text. The
// window shows these and passes the user's intents in; each tick runs the armed mode and
// performs the power action when it is due.
class ShutdownTimerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool armed READ armed NOTIFY armedChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString clockCaption READ clockCaption NOTIFY clockCaptionChanged)
    Q_PROPERTY(QString information READ information NOTIFY informationChanged)
public:
    enum class Mode { ClockTime, Countdown };
    Q_ENUM(Mode)

    struct Services {
        PowerControl& power;
        DateTimeText dateTimeText;
        // Runs just before a power action: a recording under way is saved first.
        std::function<void()> beforePowerAction;
    };

    explicit ShutdownTimerModel(Services services, QObject* parent = nullptr);

    bool armed() const { return armed_; }
    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    QString clockCaption() const { return clockCaption_; }
    QString information() const { return information_; }
    Countdown countdown() const { return countdown_; }

    // Arms clock mode: the action fires each time the clock shows that time.
    void armClockTime(const ClockTime& at, const QString& actionText);
    // Arms the countdown typed into the boxes; false, with refused() telling why, when the text
    // is no countdown.
    bool armCountdown(const QString& hours, const QString& minutes, const QString& seconds,
                      const QString& actionText);
    void cancel();
    // The system refused or failed the action that fired: the timer is disarmed and the
    // information says so. Returns that text.
    QString powerActionFailed();
    // The seconds passed since the last tick: the caption, then the armed mode.
    void tick(const PassedSeconds& seconds);
    void showClock(const QDateTime& now);

signals:
    void armedChanged(bool armed);
    void modeChanged(Mode mode);
    void clockCaptionChanged(const QString& caption);
    void informationChanged(const QString& information);
    // The countdown was read: its normalised hours, minutes and seconds.
    void countdownArmed(const Countdown& countdown);
    // What the user typed could not be armed; the reason is for the user.
    void refused(const QString& reason);

private:
    void setArmed(bool armed);
    void setInformation(const QString& text);
    void runClockTime(const PassedSeconds& seconds);
    void runCountdown(const PassedSeconds& seconds);
    void fire();

    Services services_;
    bool armed_ = false;
    Mode mode_ = Mode::Countdown;
    QString actionText_;
    QString firedAction_;
    QString clockCaption_;
    QString information_;
    ClockTime clockTime_{0, 0, 0};
    Countdown countdown_;
};

} // namespace quillora
