// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

namespace quillora {

class ShadowingSession;

// The meter's share of its length for a level (0 to 1 of full scale): decibels over the bottom
// 60 dB, where a voice's level lives, rather than the level itself, which a voice barely moves.
int levelMeterPercent(double level);

// 跟读 in the player: 跟读 (a round on the current sentence), 重放 (the sentence and its last
// attempt), 停止, the microphone's level and what the round is doing. Each control's caption is
// its accessible name.
class ShadowingPanel : public QWidget {
    Q_OBJECT
public:
    explicit ShadowingPanel(ShadowingSession& session, QWidget* parent = nullptr);

private:
    QToolButton* button(const char* name, const QString& caption,
                        void (ShadowingSession::*intent)());
    void showAvailability();
    void showLevel(double level);

    ShadowingSession& session_;
    QToolButton* shadowButton_;
    QToolButton* replayButton_;
    QToolButton* stopButton_;
    QProgressBar* meter_;
    QLabel* status_;
};

} // namespace quillora
