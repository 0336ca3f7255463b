// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media_player.h"
#include "player/core/shadowing_attempts.h"
#include "player/core/sound_map.h"

#include <QObject>
#include <optional>

namespace quillora {

class VoiceRecorder;

// Shadowing, sentence by sentence: the sentence plays, the learner's voice is recorded for the
// sentence's length (at the speed it plays) and a second more, then the sentence and the attempt
// play one after the other. The last attempt at each sentence is kept (see ShadowingAttempts) and
// can be heard again after its sentence. The learner taking the player over (stopping or pausing
// it while the sentence plays, playing it while the voice is recorded or played) ends the round.
class ShadowingSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(bool canShadow READ canShadow NOTIFY availabilityChanged)
    Q_PROPERTY(bool canReplay READ canReplay NOTIFY availabilityChanged)
public:
    enum class Step { Idle, PlayingSentence, Recording, ReplayingSentence, PlayingAttempt };
    Q_ENUM(Step)

    // A second more than the sentence, to finish saying it.
    static constexpr qint64 kExtraRecordingMs = 1000;

    ShadowingSession(MediaPlayer& player, VoiceRecorder& recorder, QObject* parent = nullptr);

    // The recording now open, whose attempts are kept beside it (or under fallbackFolder); an
    // empty path closes it. Ends a round under way.
    void setRecording(const QString& path, const QString& fallbackFolder);
    // The recording's sentences, as the sentence steps use them.
    void setSentences(const QVector<Span>& sentences);

    Step step() const { return step_; }
    // The microphone's level while recording, 0 to 1; 0 otherwise.
    double level() const { return level_; }
    // What the round is doing, or what went wrong; empty when idle and all is well.
    QString statusText() const { return statusText_; }
    // The sentence the buttons act on: the one at the position, or the one before a pause.
    std::optional<Span> currentSentence() const;
    bool canShadow() const { return currentSentence().has_value(); }
    bool canReplay() const;
    const ShadowingAttempts& attempts() const { return attempts_; }

    // 跟读: a round on the current sentence.
    void shadow();
    // 重放: the current sentence, then its last attempt.
    void replay();
    // Ends the round; the player stays where it is, paused.
    void stop();

Q_SIGNALS:
    void stepChanged(Step step);
    void levelChanged(double level);
    void statusTextChanged(const QString& text);
    void availabilityChanged();
    // A new attempt is in place at path.
    void attemptRecorded(const QString& path);

private:
    void setStep(Step step, const QString& text);
    void setLevel(double level);
    void playSentence(Step step);
    void sentencePlayed();
    void startRecording();
    void voiceRecorded(const QString& path);
    void playAttempt();
    void fail(const QString& reason);
    void finish(bool pausePlayer);
    void positionMoved(qint64 ms);
    void followPlayState(MediaPlayer::PlayState state);
    void watchAvailability();
    QString sentenceName() const;

    MediaPlayer& player_;
    VoiceRecorder& recorder_;
    ShadowingAttempts attempts_;
    SoundMap sentences_; // the sentences only, for sentenceAt
    Step step_ = Step::Idle;
    double level_ = 0;
    QString statusText_;
    // The sentence of the round under way.
    Span sentence_;
    int sentenceIndex_ = -1;
    QString attemptPath_;
    // What the buttons could do when last told.
    bool couldShadow_ = false;
    bool couldReplay_ = false;
    // The player was played or paused by the round itself, and has not said so yet: not the
    // learner taking over.
    bool ownPlay_ = false;
    bool ownPause_ = false;
};

} // namespace quillora
