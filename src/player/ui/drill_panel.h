// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/core/dictation.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace quillora {

class PlayerModel;

// The drills under the words: 逐句精听 (each sentence 次数 times with 间隔 after each, then the
// next; or waiting after each sentence for 继续) and 听写 (the sentence typed, 核对 compares it
// word by word and scores the recording).
class DrillPanel : public QWidget {
    Q_OBJECT
public:
    explicit DrillPanel(PlayerModel& model, QWidget* parent = nullptr);

    // Enter: 继续 while the drill runs; false when there is none to go on with.
    bool continueDrill();

private:
    QToolButton* button(const char* name, const QString& caption);
    void makeDrillRow();
    void makeDictationRow();
    void showDrill();
    void showSentence(int cue);
    void checkTyped();
    void showScore();

    PlayerModel& model_;
    QToolButton* drillButton_;
    QCheckBox* stopAfterEach_;
    QToolButton* continueButton_;
    QLineEdit* typed_;
    QToolButton* checkButton_;
    QLabel* comparison_;
    QLabel* score_;
    QLabel* problem_;
};

// The comparison as rich text: wrong words struck through with the right one after, missing words
// in brackets, extra words struck through.
QString comparisonHtml(const DictationComparison& comparison);

} // namespace quillora
