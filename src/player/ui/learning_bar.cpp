// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ui/learning_bar.h"

#include "player/core/learning_model.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace quillora {

// Three rows are stacked: the speed, gap and count boxes; the sentence and loop buttons; and the
// pause box. The boxes are created and filled before the rows take them.
LearningBar::LearningBar(LearningModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("learningBar"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    auto* choices = new QHBoxLayout;
    auto* steps = new QHBoxLayout;
    auto* sentences = new QHBoxLayout;
    rows->addLayout(choices);
    rows->addLayout(steps);
    rows->addLayout(sentences);

    // Each box is assigned before its make function runs, because those functions fill and connect
    // the member.
    speedBox_ = comboBox("speedBox", QStringLiteral("语速"));
    makeSpeedBox();
    gapBox_ = comboBox("loopGapBox", QStringLiteral("间隔"));
    countBox_ = comboBox("loopCountBox", QStringLiteral("次数"));
    makeLoopBoxes();
    pauseBox_ = comboBox("shortestPauseBox", QStringLiteral("停顿长度"));
    makePauseBox();
    // The box's accessible name is also its visible label, so the two never differ. The buddy ties
    // the label to the box.
    const auto addLabelled = [this](QHBoxLayout* row, QComboBox* box) {
        auto* label = new QLabel(box->accessibleName(), this);
        label->setBuddy(box);
        row->addWidget(label);
        row->addWidget(box);
    };
    for (QComboBox* box : {speedBox_, gapBox_, countBox_})
        addLabelled(choices, box);
    choices->addStretch();
    addLabelled(sentences, pauseBox_);
    sentences->addStretch();

    // Only these three buttons are kept, because they need sentences. The A, B and clear buttons
    // below are never disabled here.
    sentenceSteps_ = {
        button("previousSentence", QStringLiteral("上一句"), &LearningModel::previousSentence),
        button("nextSentence", QStringLiteral("下一句"), &LearningModel::nextSentence),
        button("repeatSentence", QStringLiteral("重复本句"), &LearningModel::repeatSentence)};
    for (QToolButton* step : sentenceSteps_)
        steps->addWidget(step);
    steps->addWidget(button("loopStart", QStringLiteral("A点"), &LearningModel::setLoopStart));
    steps->addWidget(button("loopEnd", QStringLiteral("B点"), &LearningModel::setLoopEnd));
    steps->addWidget(button("clearLoop", QStringLiteral("取消复读"), &LearningModel::clearLoop));
    steps->addStretch();

    connect(&model_, &LearningModel::sentencesChanged, this, &LearningBar::enableSentenceSteps);
    enableSentenceSteps();
}

QComboBox* LearningBar::comboBox(const char* name, const QString& caption) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(caption);
    // The window's keys stay with the window: the boxes are reached by mouse and by their labels.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// The model slot takes no argument, so clicked's checked flag is dropped when the connection is
// made.
QToolButton* LearningBar::button(const char* name, const QString& caption,
                                 void (LearningModel::*intent)()) {
    auto* step = new QToolButton(this);
    step->setObjectName(QString::fromLatin1(name));
    step->setText(caption);
    step->setAccessibleName(caption);
    step->setFocusPolicy(Qt::NoFocus);
    connect(step, &QToolButton::clicked, &model_, intent);
    return step;
}

void LearningBar::makeSpeedBox() {
    for (const double speed : learningSpeeds())
        speedBox_->addItem(QString::number(speed), speed);
    showSpeed(model_.speed());
    // activated fires only on a user's choice. When showSpeed sets the index after speedChanged,
    // it therefore does not call setSpeed again.
    connect(speedBox_, &QComboBox::activated, this,
            [this](int index) { model_.setSpeed(speedBox_->itemData(index).toDouble()); });
    connect(&model_, &LearningModel::speedChanged, this, &LearningBar::showSpeed);
}

void LearningBar::makeLoopBoxes() {
    for (const int gap : loopGapChoices())
        gapBox_->addItem(QStringLiteral("%1 秒").arg(gap), gap);
    for (const int count : loopCountChoices())
        countBox_->addItem(count > 0 ? QString::number(count) : QStringLiteral("∞"), count);
    // The last count is selected before the connections below exist, so this starting choice is
    // not passed to the model. The gap box starts at its first item, which is also not passed to
    // the model.
    countBox_->setCurrentIndex(countBox_->count() - 1);
    // currentIndexChanged also fires for changes made in code. No path here sets these boxes from
    // the model.
    connect(gapBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { model_.setLoopGapSeconds(gapBox_->itemData(index).toInt()); });
    connect(countBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { model_.setLoopCount(countBox_->itemData(index).toInt()); });
}

// The shortest pause that ends a sentence: shorter for a fast speaker, longer where commas split
// sentences.
void LearningBar::makePauseBox() {
    for (const int ms : shortestPauseChoices())
        pauseBox_->addItem(QStringLiteral("%1 秒").arg(ms / 1000.0), ms);
    showShortestPause(model_.shortestPauseMs());
    connect(pauseBox_, &QComboBox::activated, this,
            [this](int index) { model_.setShortestPauseMs(pauseBox_->itemData(index).toInt()); });
    connect(&model_, &LearningModel::shortestPauseChanged, this, &LearningBar::showShortestPause);
}

// findData needs an exact match. A value that is not among the choices leaves the box as it is.
void LearningBar::showShortestPause(int ms) {
    const int index = pauseBox_->findData(ms);
    if (index >= 0)
        pauseBox_->setCurrentIndex(index);
}

// The speed is matched by exact double equality against the items' data. A speed outside
// learningSpeeds() leaves the box as it is.
void LearningBar::showSpeed(double speed) {
    const int index = speedBox_->findData(speed);
    if (index >= 0)
        speedBox_->setCurrentIndex(index);
}

// The three sentence steps share one rule: they are enabled only while the model has sentences.
void LearningBar::enableSentenceSteps() {
    for (QToolButton* step : sentenceSteps_)
        step->setEnabled(model_.hasSentences());
}

} // namespace quillora
