// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

namespace quillora {

class LearningModel;
class MediaPlayer;

// 逐句精听: each sentence played a number of times with a pause between, then the next, to the
// end of the recording; or, sentence by sentence, stopping after each until the learner goes on.
// The sentences are the learning model's (the transcript's cues where there are any).
class SentenceDrill : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
    Q_PROPERTY(int sentence READ sentence NOTIFY sentenceChanged)
public:
    SentenceDrill(LearningModel& learning, MediaPlayer& player, QObject* parent = nullptr);

    // Each sentence plays the loop's count of times (次数; endless: until the learner goes on),
    // with the loop's pause (间隔) after each time. After its plays each sentence waits for
    // continueDrill() instead of going on by itself.
    void setStopAfterEach(bool stop) { stopAfterEach_ = stop; }
    bool stopAfterEach() const { return stopAfterEach_; }

    // Starts with the sentence playing now (the first before any); nothing without sentences.
    void start();
    void stop();
    // 继续: the next sentence, now.
    void continueDrill();
    bool active() const { return active_; }
    // The sentence's plays are done and the drill waits for 继续.
    bool waiting() const { return waiting_; }
    // The sentence being drilled, -1 while the drill is off.
    int sentence() const { return active_ ? sentence_ : -1; }

Q_SIGNALS:
    void activeChanged(bool active);
    void waitingChanged(bool waiting);
    void sentenceChanged(int index);

private:
    void playSentence(int index);
    void playAgain();
    void positionMoved(qint64 ms);
    void playStateMoved(int state);
    void playEnded();
    void afterGap(void (SentenceDrill::*next)());
    void nextSentence();
    void setWaiting(bool waiting);
    qint64 endOf(int index) const;

    LearningModel& learning_;
    MediaPlayer& player_;
    QTimer gap_;
    bool stopAfterEach_ = false;
    bool active_ = false;
    bool waiting_ = false;
    // Between the end of a play and the next one: the position no longer counts.
    bool between_ = false;
    int sentence_ = -1;
    int played_ = 0;
};

} // namespace quillora
