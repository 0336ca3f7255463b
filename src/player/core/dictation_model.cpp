// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/dictation_model.h"

#include "player/core/player_model.h"

namespace quillora {

// A change of transcript rebuilds the store. Both the player's current cue and the drill's
// sentence feed followSentence, which recomputes the sentence being written.
DictationModel::DictationModel(PlayerModel& player, QString fallbackFolder, QObject* parent)
    : QObject(parent), player_(player), fallbackFolder_(std::move(fallbackFolder)) {
    connect(&player_, &PlayerModel::transcriptChanged, this, &DictationModel::recordingChanged);
    connect(&player_, &PlayerModel::currentCueChanged, this, &DictationModel::followSentence);
    connect(&player_.drill(), &SentenceDrill::sentenceChanged, this,
            &DictationModel::followSentence);
}

DictationModel::~DictationModel() = default;

// The old store is dropped first, so nothing typed can reach the previous recording's file.
// Without both media and a transcript there is no store, and typed() stays empty.
void DictationModel::recordingChanged() {
    store_.reset();
    setProblem({});
    if (!player_.media().isEmpty() && !player_.transcript().isEmpty()) {
        store_ = std::make_unique<DictationStore>(player_.media(), fallbackFolder_);
        store_->load();
        setProblem(store_->problem());
    }
    // reset is emitted before followSentence, so listeners reload every sentence before any
    // sentenceChanged arrives.
    Q_EMIT reset();
    followSentence();
}

int DictationModel::sentence() const {
    const int cue = player_.drill().active() ? player_.drill().sentence() : player_.currentCue();
    // A cue at or beyond the end of the transcript becomes -1.
    return cue < player_.transcript().size() ? cue : -1;
}

void DictationModel::followSentence() {
    const int now = sentence();
    // Only a real change emits sentenceChanged.
    if (now == sentence_)
        return;
    sentence_ = now;
    Q_EMIT sentenceChanged(now);
}

bool DictationModel::canCheck() const {
    return store_ && player_.transcript().isTimed();
}

QString DictationModel::typed(int cue) const {
    if (!store_ || cue < 0 || cue >= player_.transcript().size())
        return {};
    const Cue& line = player_.transcript().cues()[cue];
    // The start time and the words are both passed, so the store can still find an entry whose cue
    // moved.
    return store_->typed(cue, line.startMs, line.text);
}

void DictationModel::setTyped(int cue, const QString& text) {
    if (!store_ || cue < 0 || cue >= player_.transcript().size())
        return;
    const Cue& line = player_.transcript().cues()[cue];
    store_->setTyped(cue, line.startMs, line.text, text);
    // Any save failure is reported; a successful save leaves the problem cleared.
    setProblem(store_->problem());
}

DictationComparison DictationModel::check(int cue) const {
    if (cue < 0 || cue >= player_.transcript().size())
        return {};
    return compareDictation(typed(cue), player_.transcript().cues()[cue].text);
}

// Only sentences with typed text are scored, so sentences not yet written do not lower the
// percentage.
DictationScore DictationModel::score() const {
    QVector<DictationComparison> checked;
    for (int cue = 0; cue < player_.transcript().size(); ++cue)
        if (!typed(cue).isEmpty())
            checked << check(cue);
    return dictationScore(checked);
}

void DictationModel::setProblem(const QString& problem) {
    if (problem == problem_)
        return;
    problem_ = problem;
    Q_EMIT problemChanged(problem);
}

} // namespace quillora
