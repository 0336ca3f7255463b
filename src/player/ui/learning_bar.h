// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QComboBox;
class QToolButton;

namespace quillora {

class LearningModel;

// The learner's row under the player's tool bar: the speed, the sentence steps and the A-B loop
// with its pause and count, and the shortest pause between sentences. Each control's caption is its
// accessible name.
class LearningBar : public QWidget {
    Q_OBJECT
public:
    explicit LearningBar(LearningModel& model, QWidget* parent = nullptr);

private:
    QComboBox* comboBox(const char* name, const QString& caption);
    QToolButton* button(const char* name, const QString& caption, void (LearningModel::*intent)());
    void makeSpeedBox();
    void makeLoopBoxes();
    void makePauseBox();
    void showSpeed(double speed);
    void showShortestPause(int ms);
    void enableSentenceSteps();

    LearningModel& model_;
    QComboBox* speedBox_;
    QComboBox* gapBox_;
    QComboBox* countBox_;
    QComboBox* pauseBox_;
    QList<QToolButton*> sentenceSteps_;
};

} // namespace quillora
