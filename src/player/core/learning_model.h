// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/core/sound_map.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <optional>

namespace quillora {

class MediaPlayer;
class SettingsStore;

// The speeds the listener chooses from, slowest first.
const QVector<double>& learningSpeeds();
// The learner's speed nearest to rate.
double nearestLearningSpeed(double rate);
// The pauses between a loop's repeats, in seconds, and the repeat counts (0 is endless).
const QVector<int>& loopGapChoices();
const QVector<int>& loopCountChoices();
// The shortest pauses between sentences the listener chooses from, in milliseconds.
const QVector<int>& shortestPauseChoices();

// "0:12.3": a loop point's time to the tenth of a second.
QString loopPointText(qint64 ms);

// Where the listener stopped in each recording, for the last 50 recordings listened to, in the
// settings store.
class PositionMemory {
public:
    explicit PositionMemory(SettingsStore& store) : store_(store) {}
    std::optional<qint64> positionOf(const QString& file) const;
    void remember(const QString& file, qint64 ms);

private:
    QStringList entries() const;
    SettingsStore& store_;
};

// The shortest pause between sentences the listener chose last, in the settings store; the
// rules' own until a choice is made.
int rememberedShortestPause(const SettingsStore& store);
void rememberShortestPause(SettingsStore& store, int ms);

// The learner's tools around the media player: the speed, the sentences of the recording (found
// elsewhere and handed in as its map), and an A-B loop with a pause between its repeats and a
// number of repeats, after which playing goes on past B.
class LearningModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(QString loopText READ loopText NOTIFY loopChanged)
    Q_PROPERTY(int shortestPauseMs READ shortestPauseMs WRITE setShortestPauseMs NOTIFY
                   shortestPauseChanged)
public:
    explicit LearningModel(MediaPlayer& player, QObject* parent = nullptr);

    double speed() const;
    void setSpeed(double speed);
    void slower();
    void faster();

    // The map of the recording now playing; sentences work once it is there. Sentences found
    // in its levels under another shortest pause are found again under this model's.
    void setSoundMap(const SoundMap& map);
    void clearSoundMap();
    const SoundMap& soundMap() const { return map_; }
    // The transcript's cues as stretches of the sound: while there are any, the sentence steps
    // use them instead of the pauses found.
    void setCues(const QVector<Span>& cues);
    // The sentences the steps go through: the cues where there are any, else those between the
    // pauses.
    const QVector<Span>& sentences() const;
    bool hasSentences() const { return !sentences().isEmpty(); }
    // The sentence at ms: the last one starting at or before it; -1 before the first.
    int sentenceAt(qint64 ms) const;
    // The sentence playing now, by sentenceAt(); where a drill or a panel finds its span.
    int currentSentence() const;
    void previousSentence();
    void nextSentence();
    void repeatSentence();
    // Plays sentence index from its start; nothing for an index that is no sentence.
    void playSentence(int index);
    // The shortest pause that separates sentences (see shortestPauseChoices()); a change finds
    // the sentences again from the levels in the map, without decoding the recording again.
    int shortestPauseMs() const { return rules_.shortestPauseMs; }
    void setShortestPauseMs(int ms);

    void setLoopStart();
    void setLoopEnd();
    // A range chosen at once (a drag over the waveform) starts the loop from its start.
    void setLoop(qint64 startMs, qint64 endMs);
    void clearLoop();
    // Lets go of the loop without touching the player: another drill takes the player over.
    void forgetLoop();
    // A or B moved by deltaMs (the keys' fine steps), within the recording and the shortest loop
    // apart. A moved plays the pass again from it, for the learner to hear where it starts now;
    // B moved lets the pass play on to it. With only A set, A moves alone.
    void nudgeLoopStart(qint64 deltaMs);
    void nudgeLoopEnd(qint64 deltaMs);
    void setLoopGapSeconds(int seconds) { gapSeconds_ = seconds; }
    int loopGapSeconds() const { return gapSeconds_; }
    // 0: repeat until cleared.
    void setLoopCount(int count) { loopCount_ = count; }
    int loopCount() const { return loopCount_; }
    std::optional<qint64> loopStart() const { return loopStart_; }
    std::optional<qint64> loopEnd() const { return loopEnd_; }
    bool looping() const { return loopStart_ && loopEnd_; }
    // "复读 A 0:12.3 – B 0:17.8" while a loop runs; empty otherwise.
    QString loopText() const;

Q_SIGNALS:
    void speedChanged(double speed);
    void loopChanged();
    void soundMapChanged();
    // The sentences the steps go through changed (a new map, a new shortest pause, new cues).
    void sentencesChanged();
    void shortestPauseChanged(int ms);

private:
    void positionMoved(qint64 ms);
    void playStateMoved(int state);
    void passEnded();
    void finishLoop();
    void startPass();
    void playFrom(qint64 ms);
    void findSentencesAgain();

    MediaPlayer& player_;
    SoundMap map_;
    QVector<Span> cues_;
    PauseRules rules_;
    std::optional<qint64> loopStart_;
    std::optional<qint64> loopEnd_;
    int gapSeconds_ = 0;
    int loopCount_ = 0;
    int passesDone_ = 0;
    bool inGap_ = false;
    QTimer gap_;
};

} // namespace quillora
