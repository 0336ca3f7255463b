// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ui/shadowing_panel.h"

#include "player/core/shadowing_session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace quillora {

namespace {
constexpr double kMeterFloorDb = -60.0;
} // namespace

// Gives 0 for a level of zero or below, before log10 could see it. Otherwise the level is capped
// at full scale, turned to decibels and read against the 60 dB floor. For example, 0.1 gives -20
// dB, so 1 - (-20 / -60) = 0.667, which is 67. A level of 0.001 gives -60 dB, which is 0, and 1 or
// more gives 0 dB, which is 100.
int levelMeterPercent(double level) {
    if (level <= 0)
        return 0;
    // Levels over full scale count as 0 dB, so the meter never goes past 100.
    const double db = 20.0 * std::log10(std::min(level, 1.0));
    return static_cast<int>(std::lround(std::clamp(1.0 - db / kMeterFloorDb, 0.0, 1.0) * 100));
}

ShadowingPanel::ShadowingPanel(ShadowingSession& session, QWidget* parent)
    : QWidget(parent), session_(session) {
    setObjectName(QStringLiteral("shadowingPanel"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Each button calls its session intent directly through the member pointer.
    shadowButton_ = button("shadowSentence", QStringLiteral("跟读"), &ShadowingSession::shadow);
    replayButton_ = button("replayAttempt", QStringLiteral("重放"), &ShadowingSession::replay);
    stopButton_ = button("stopShadowing", QStringLiteral("停止跟读"), &ShadowingSession::stop);
    meter_ = new QProgressBar(this);
    meter_->setObjectName(QStringLiteral("shadowingLevel"));
    meter_->setAccessibleName(QStringLiteral("录音音量"));
    meter_->setRange(0, 100);
    meter_->setTextVisible(false);
    meter_->setMaximumWidth(120);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("shadowingStatus"));
    // The casts give the initializer list one element type, so all four controls go into a single
    // loop.
    for (QWidget* control :
         {static_cast<QWidget*>(shadowButton_), static_cast<QWidget*>(replayButton_),
          static_cast<QWidget*>(stopButton_), static_cast<QWidget*>(meter_)})
        row->addWidget(control);
    row->addWidget(status_, 1);

    // Both signals redraw the buttons, since Stop follows the step while the other two follow
    // canShadow and canReplay.
    connect(&session_, &ShadowingSession::availabilityChanged, this,
            &ShadowingPanel::showAvailability);
    connect(&session_, &ShadowingSession::stepChanged, this, &ShadowingPanel::showAvailability);
    connect(&session_, &ShadowingSession::levelChanged, this, &ShadowingPanel::showLevel);
    connect(&session_, &ShadowingSession::statusTextChanged, status_, &QLabel::setText);
    // The connections only report later changes, so the session's current text, level and buttons
    // are shown once here.
    status_->setText(session_.statusText());
    showLevel(session_.level());
    showAvailability();
}

QToolButton* ShadowingPanel::button(const char* name, const QString& caption,
                                    void (ShadowingSession::*intent)()) {
    auto* control = new QToolButton(this);
    control->setObjectName(QString::fromLatin1(name));
    control->setText(caption);
    control->setAccessibleName(caption);
    // The window's keys stay with the window.
    control->setFocusPolicy(Qt::NoFocus);
    connect(control, &QToolButton::clicked, &session_, intent);
    return control;
}

void ShadowingPanel::showAvailability() {
    // Stop stays enabled in every step except Idle.
    const bool idle = session_.step() == ShadowingSession::Step::Idle;
    shadowButton_->setEnabled(session_.canShadow());
    replayButton_->setEnabled(session_.canReplay());
    stopButton_->setEnabled(!idle);
}

void ShadowingPanel::showLevel(double level) {
    meter_->setValue(levelMeterPercent(level));
}

} // namespace quillora
