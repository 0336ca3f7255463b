// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ui/drill_panel.h"

#include "player/core/dictation.h"
#include "player/core/player_model.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillora {

// Every text piece is HTML-escaped before it goes into the rich-text label, so typed text such as
// "<b>" shows literally. For example, a Wrong word typed "teh" for "the" yields a struck red "teh"
// followed by a bold green "the".
QString comparisonHtml(const DictationComparison& comparison) {
    QStringList words;
    for (const DictationWord& word : comparison.words) {
        switch (word.kind) {
        case DictationWord::Kind::Correct:
            words << word.reference.toHtmlEscaped();
            break;
        case DictationWord::Kind::Wrong:
            words << QStringLiteral("<s style='color:#b00'>%1</s> <b style='color:#070'>%2</b>")
                         .arg(word.typed.toHtmlEscaped(), word.reference.toHtmlEscaped());
            break;
        case DictationWord::Kind::Missing:
            words << QStringLiteral("<b style='color:#c60'>[%1]</b>")
                         .arg(word.reference.toHtmlEscaped());
            break;
        case DictationWord::Kind::Extra:
            words << QStringLiteral("<s style='color:#888'>%1</s>").arg(word.typed.toHtmlEscaped());
            break;
        }
    }
    // The pieces are joined with single spaces. An empty comparison gives an empty string, which
    // leaves the label blank.
    return words.join(QLatin1Char(' '));
}

// The layout is installed on the panel first because both make functions fetch it through
// layout(). The drill row is built before the dictation row, which fixes their order. The two show
// calls then set the initial enabled states and the current sentence.
DrillPanel::DrillPanel(PlayerModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("drillPanel"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    makeDrillRow();
    makeDictationRow();
    showDrill();
    showSentence(model_.dictation().sentence());
}

QToolButton* DrillPanel::button(const char* name, const QString& caption) {
    auto* made = new QToolButton(this);
    made->setObjectName(QString::fromLatin1(name));
    made->setText(caption);
    made->setAccessibleName(caption);
    made->setFocusPolicy(Qt::NoFocus);
    return made;
}

void DrillPanel::makeDrillRow() {
    auto* row = new QHBoxLayout;
    drillButton_ = button("sentenceDrill", QStringLiteral("逐句精听"));
    drillButton_->setCheckable(true);
    stopAfterEach_ = new QCheckBox(QStringLiteral("每句后暂停"), this);
    stopAfterEach_->setObjectName(QStringLiteral("stopAfterEachBox"));
    stopAfterEach_->setAccessibleName(stopAfterEach_->text());
    stopAfterEach_->setFocusPolicy(Qt::NoFocus);
    continueButton_ = button("continueDrill", QStringLiteral("继续"));
    continueButton_->setToolTip(QStringLiteral("继续 (Enter)"));
    row->addWidget(drillButton_);
    row->addWidget(stopAfterEach_);
    row->addWidget(continueButton_);
    row->addStretch();
    // The cast relies on the QVBoxLayout that the constructor installed on this widget.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);

    SentenceDrill& drill = model_.drill();
    connect(drillButton_, &QToolButton::clicked, &drill,
            [&drill](bool on) { on ? drill.start() : drill.stop(); });
    connect(stopAfterEach_, &QCheckBox::toggled, &drill, &SentenceDrill::setStopAfterEach);
    connect(continueButton_, &QToolButton::clicked, &drill, &SentenceDrill::continueDrill);
    connect(&drill, &SentenceDrill::activeChanged, this, &DrillPanel::showDrill);
    connect(&drill, &SentenceDrill::waitingChanged, this, &DrillPanel::showDrill);
    // The drill button depends on hasSentences, so it is refreshed whenever the sentences change.
    connect(&model_.learning(), &LearningModel::sentencesChanged, this, &DrillPanel::showDrill);
}

void DrillPanel::makeDictationRow() {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("听写"), this);
    typed_ = new QLineEdit(this);
    typed_->setObjectName(QStringLiteral("dictationInput"));
    typed_->setAccessibleName(QStringLiteral("听写"));
    label->setBuddy(typed_);
    checkButton_ = button("checkDictation", QStringLiteral("核对"));
    row->addWidget(label);
    row->addWidget(typed_, 1);
    row->addWidget(checkButton_);
    comparison_ = new QLabel(this);
    comparison_->setObjectName(QStringLiteral("dictationComparison"));
    // Rich text lets the tags from comparisonHtml render. Word wrap keeps a long sentence within
    // the panel's width.
    comparison_->setTextFormat(Qt::RichText);
    comparison_->setWordWrap(true);
    score_ = new QLabel(this);
    score_->setObjectName(QStringLiteral("dictationScore"));
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("dictationProblem"));
    auto* rows = static_cast<QVBoxLayout*>(layout());
    rows->addLayout(row);
    rows->addWidget(comparison_);
    rows->addWidget(score_);
    rows->addWidget(problem_);

    DictationModel& dictation = model_.dictation();
    // Kept as it is typed: a crash loses nothing of it.
    connect(typed_, &QLineEdit::textEdited, &dictation, [this, &dictation](const QString& text) {
        // textEdited fires only for the user's edits, not for setText, so loading a sentence in
        // showSentence is not written back. The text is stored against the current sentence, and
        // typed(cue) reads it back when that sentence returns.
        dictation.setTyped(dictation.sentence(), text);
    });
    // Enter in the field and the check button run the same check.
    connect(typed_, &QLineEdit::returnPressed, this, &DrillPanel::checkTyped);
    connect(checkButton_, &QToolButton::clicked, this, &DrillPanel::checkTyped);
    connect(&dictation, &DictationModel::sentenceChanged, this, &DrillPanel::showSentence);
    connect(&dictation, &DictationModel::reset, this,
            [this, &dictation] { showSentence(dictation.sentence()); });
    connect(&dictation, &DictationModel::problemChanged, problem_, &QLabel::setText);
}

// Returns false while no drill runs, so the caller can use Enter for something else.
bool DrillPanel::continueDrill() {
    if (!model_.drill().active())
        return false;
    model_.drill().continueDrill();
    return true;
}

void DrillPanel::showDrill() {
    const SentenceDrill& drill = model_.drill();
    drillButton_->setChecked(drill.active());
    drillButton_->setEnabled(model_.learning().hasSentences());
    // 继续 goes on at once, also from a sentence repeated until the learner goes on (次数 ∞).
    continueButton_->setEnabled(drill.active());
}

// A cue of -1 means there is no sentence. The field and check button are disabled then, and also
// while canCheck() is false. The field shows what was stored for this cue. The comparison is
// cleared because it belonged to the sentence shown before.
void DrillPanel::showSentence(int cue) {
    const bool writable = cue >= 0 && model_.dictation().canCheck();
    typed_->setEnabled(writable);
    checkButton_->setEnabled(writable);
    typed_->setText(model_.dictation().typed(cue));
    comparison_->clear();
    showScore();
}

// The check runs on the model's stored text for the current sentence. That text is kept up to date
// by every edit, so the line edit is not read here.
void DrillPanel::checkTyped() {
    const DictationModel& dictation = model_.dictation();
    comparison_->setText(comparisonHtml(dictation.check(dictation.sentence())));
    showScore();
}

void DrillPanel::showScore() {
    const DictationScore score = model_.dictation().score();
    score_->setText(score.referenceWords > 0 ? QStringLiteral("得分 %1%（%2/%3 词）")
                                                   .arg(qRound(score.percent()))
                                                   .arg(score.correct)
                                                   .arg(score.referenceWords)
                                             : QString());
}

} // namespace quillora
