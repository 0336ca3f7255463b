// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/sentence_drill.h"

#include "platform/media_player.h"
#include "player/core/learning_model.h"
#include "player/core/transcript.h"

#include <algorithm>

namespace quillora {

SentenceDrill::SentenceDrill(LearningModel& learning, MediaPlayer& player, QObject* parent)
    : QObject(parent), learning_(learning), player_(player) {
    // One firing per play's end; afterGap restarts it with the slot to run.
    gap_.setSingleShot(true);
    connect(&player_, &MediaPlayer::positionChanged, this, &SentenceDrill::positionMoved);
    connect(&player_, &MediaPlayer::playStateChanged, this, &SentenceDrill::playStateMoved);
    // Other sentences (another recording, another shortest pause) end the drill.
    connect(&learning_, &LearningModel::sentencesChanged, this, [this] {
        // Only a drilled index past the new list stops the drill; one still in range goes on with
        // the new list's sentence at that index.
        if (active_ && sentence_ >= learning_.sentences().size())
            stop();
    });
}

void SentenceDrill::start() {
    if (!learning_.hasSentences())
        return;
    learning_.clearLoop();
    const bool wasActive = active_;
    active_ = true;
    if (!wasActive)
        Q_EMIT activeChanged(true);
    // currentSentence() may be -1 before any sentence plays; that starts at 0.
    playSentence(std::max(0, learning_.currentSentence()));
}

void SentenceDrill::stop() {
    // The timer and the wait are cleared even when the drill is already off.
    gap_.stop();
    between_ = false;
    setWaiting(false);
    if (!active_)
        return;
    active_ = false;
    // Back to -1, so the next start always emits sentenceChanged, even for the same index.
    sentence_ = -1;
    Q_EMIT sentenceChanged(-1);
    Q_EMIT activeChanged(false);
}

void SentenceDrill::continueDrill() {
    if (!active_)
        return;
    gap_.stop();
    nextSentence();
}

void SentenceDrill::playSentence(int index) {
    setWaiting(false);
    between_ = false;
    // The count of plays starts over for each sentence; playAgain leaves it, so repeats add up
    // toward loopCount().
    played_ = 0;
    if (index != sentence_) {
        sentence_ = index;
        Q_EMIT sentenceChanged(index);
    }
    learning_.playSentence(index);
}

void SentenceDrill::playAgain() {
    between_ = false;
    learning_.playSentence(sentence_);
}

void SentenceDrill::nextSentence() {
    // After the last sentence the player is paused and the drill stops.
    if (sentence_ + 1 >= learning_.sentences().size()) {
        // The end of the recording ends the drill.
        player_.pause();
        stop();
        return;
    }
    playSentence(sentence_ + 1);
}

qint64 SentenceDrill::endOf(int index) const {
    const qint64 end = learning_.sentences()[index].endMs;
    // A sentence with no known end runs to the player's duration.
    return end == kUnknownEndMs ? player_.duration() : end;
}

void SentenceDrill::positionMoved(qint64 ms) {
    // between_ keeps further position reports after the end from counting the same play twice; the
    // range check guards an index left over after the sentences changed.
    if (active_ && !between_ && !waiting_ && player_.playState() == MediaPlayer::Playing &&
        sentence_ >= 0 && sentence_ < learning_.sentences().size() && ms >= endOf(sentence_))
        playEnded();
}

// The last sentence may run to the very end, which the position never passes.
void SentenceDrill::playStateMoved(int state) {
    if (state == MediaPlayer::MediaEnded && active_ && !between_ && !waiting_)
        playEnded();
}

// One play of the sentence is over: again after the pause, or on to the next sentence (or wait
// for 继续).
void SentenceDrill::playEnded() {
    between_ = true;
    ++played_;
    player_.pause();
    const int repeats = learning_.loopCount();
    // A count of 0 or less repeats without end. With 3: plays 1 and 2 go again, play 3 goes on.
    const bool again = repeats <= 0 || played_ < repeats;
    if (again) {
        afterGap(&SentenceDrill::playAgain);
        return;
    }
    if (stopAfterEach_) {
        setWaiting(true);
        return;
    }
    afterGap(&SentenceDrill::nextSentence);
}

void SentenceDrill::afterGap(void (SentenceDrill::*next)()) {
    // The earlier target is dropped first, so a firing runs only the slot given now.
    gap_.disconnect();
    connect(&gap_, &QTimer::timeout, this, next);
    // Seconds to milliseconds; a negative pause is taken as 0, and the slot still runs from the
    // event loop.
    gap_.start(std::max(0, learning_.loopGapSeconds()) * 1000);
}

void SentenceDrill::setWaiting(bool waiting) {
    if (waiting == waiting_)
        return;
    waiting_ = waiting;
    Q_EMIT waitingChanged(waiting);
}

} // namespace quillora
