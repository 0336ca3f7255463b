// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/shadowing_session.h"

#include "platform/media_player.h"
#include "platform/voice_recorder.h"

#include <algorithm>
#include <cmath>

namespace quillora {

// Each recorder signal below is acted on only in the step it belongs to, so a signal that arrives
// after the round has moved on or been cancelled changes nothing.
ShadowingSession::ShadowingSession(MediaPlayer& player, VoiceRecorder& recorder, QObject* parent)
    : QObject(parent), player_(player), recorder_(recorder) {
    connect(&player_, &MediaPlayer::positionChanged, this, &ShadowingSession::positionMoved);
    connect(&player_, &MediaPlayer::playStateChanged, this, &ShadowingSession::followPlayState);
    connect(&recorder_, &VoiceRecorder::levelChanged, this, [this](double level) {
        if (step_ == Step::Recording)
            setLevel(level);
    });
    connect(&recorder_, &VoiceRecorder::recorded, this, &ShadowingSession::voiceRecorded);
    connect(&recorder_, &VoiceRecorder::recordingFailed, this, [this](const QString& reason) {
        if (step_ == Step::Recording)
            fail(reason);
    });
    connect(&recorder_, &VoiceRecorder::playingEnded, this, [this] {
        if (step_ == Step::PlayingAttempt)
            setStep(Step::Idle, {});
    });
}

void ShadowingSession::setRecording(const QString& path, const QString& fallbackFolder) {
    // Any round under way ends before the attempts are swapped, so it never keeps a recording into
    // the new store.
    finish(true);
    attempts_ = ShadowingAttempts(path, fallbackFolder);
    attempts_.load();
    // Until setSentences gives the new recording's sentences, there is no current sentence, so
    // neither shadowing nor replay is offered.
    sentences_ = SoundMap{};
    // Cleared so that a flag left pending from the previous recording cannot swallow the learner's
    // first play or pause on this one.
    ownPlay_ = ownPause_ = false;
    setStep(Step::Idle, {});
    watchAvailability();
}

void ShadowingSession::setSentences(const QVector<Span>& sentences) {
    sentences_.sentences = sentences;
    watchAvailability();
}

std::optional<Span> ShadowingSession::currentSentence() const {
    if (sentences_.sentences.isEmpty())
        return std::nullopt;
    // Before the first sentence, the first is the one to come.
    const int at = std::max(0, sentences_.sentenceAt(player_.position()));
    return sentences_.sentences[at];
}

bool ShadowingSession::canReplay() const {
    const std::optional<Span> sentence = currentSentence();
    // Replay needs both a current sentence and an attempt kept for exactly that span.
    return sentence && attempts_.attemptAt(*sentence).has_value();
}

QString ShadowingSession::sentenceName() const {
    // One-based for the status text: index 0 is shown as "1".
    return QString::number(sentenceIndex_ + 1);
}

void ShadowingSession::shadow() {
    finish(true);
    const std::optional<Span> sentence = currentSentence();
    if (!sentence)
        return;
    const QString path = attempts_.pathForNew(*sentence);
    // An empty path means the attempts store cannot take a new attempt; fail puts its problem in
    // the status and leaves the session idle.
    if (path.isEmpty()) {
        fail(attempts_.problem());
        return;
    }
    sentence_ = *sentence;
    sentenceIndex_ = static_cast<int>(sentences_.sentences.indexOf(*sentence));
    attemptPath_ = path;
    // A shadow round runs PlayingSentence, Recording, ReplayingSentence, PlayingAttempt, then
    // Idle.
    playSentence(Step::PlayingSentence);
}

void ShadowingSession::replay() {
    finish(true);
    const std::optional<Span> sentence = currentSentence();
    const std::optional<ShadowingAttempt> attempt =
        sentence ? attempts_.attemptAt(*sentence) : std::nullopt;
    if (!attempt)
        return;
    sentence_ = *sentence;
    sentenceIndex_ = static_cast<int>(sentences_.sentences.indexOf(*sentence));
    attemptPath_ = attempt->path;
    // Replay skips the recording: ReplayingSentence, then PlayingAttempt.
    playSentence(Step::ReplayingSentence);
}

void ShadowingSession::stop() {
    finish(true);
}

void ShadowingSession::playSentence(Step step) {
    setStep(step, step == Step::PlayingSentence
                      ? QStringLiteral("跟读：听第 %1 句").arg(sentenceName())
                      : QStringLiteral("跟读：原句（第 %1 句）").arg(sentenceName()));
    // The step is set before seeking, so position changes from the seek are judged against this
    // round's sentence.
    player_.setPosition(sentence_.startMs);
    if (player_.playState() != MediaPlayer::Playing) {
        // Set before play() so that the Playing state it causes is taken as the round's own. When
        // the player already plays there is no state change, so no flag is set.
        ownPlay_ = true;
        player_.play();
    }
}

void ShadowingSession::positionMoved(qint64 ms) {
    // The sentence ends when the position reaches endMs. Availability is rechecked on every move
    // because the current sentence follows the position.
    if ((step_ == Step::PlayingSentence || step_ == Step::ReplayingSentence) &&
        ms >= sentence_.endMs)
        sentencePlayed();
    watchAvailability();
}

// The learner's own transport ends the round; the round's own play and pause do not.
void ShadowingSession::followPlayState(MediaPlayer::PlayState state) {
    const bool sentencePlaying = step_ == Step::PlayingSentence || step_ == Step::ReplayingSentence;
    // std::exchange clears the flag, so each own play or pause absorbs exactly one state report.
    if (state == MediaPlayer::Playing && std::exchange(ownPlay_, false))
        return;
    if (state == MediaPlayer::Paused && std::exchange(ownPause_, false))
        return;
    // Media ending during the sentence, for example on the file's last sentence, counts as the
    // sentence having played.
    if (sentencePlaying && state == MediaPlayer::MediaEnded) {
        sentencePlayed();
        return;
    }
    const bool learnerStopped =
        sentencePlaying && (state == MediaPlayer::Paused || state == MediaPlayer::Stopped);
    // finish(false): the learner has already moved the player, so it is not paused again.
    const bool learnerPlays = !sentencePlaying && step_ != Step::Idle &&
                              (state == MediaPlayer::Playing || state == MediaPlayer::ScanForward);
    if (learnerStopped || learnerPlays)
        finish(false);
}

void ShadowingSession::sentencePlayed() {
    const Step step = step_;
    if (player_.playState() == MediaPlayer::Playing) {
        // The pause at the sentence's end is marked as the round's own, so followPlayState does
        // not end the round.
        ownPause_ = true;
        player_.pause();
    }
    if (step == Step::PlayingSentence)
        startRecording();
    else
        playAttempt();
}

// Said at the speed the sentence plays, the sentence takes as long as it played.
void ShadowingSession::startRecording() {
    // A rate of 0 or less counts as 1.0. For example, a sentence from 3000 to 6000 ms at rate 1.5
    // gives 2000 + 1000 = 3000 ms, shown as "3.0" seconds.
    const double rate = player_.rate() > 0 ? player_.rate() : 1.0;
    const auto lengthMs = static_cast<qint64>(std::llround(
                              static_cast<double>(sentence_.endMs - sentence_.startMs) / rate)) +
                          kExtraRecordingMs;
    setStep(Step::Recording, QStringLiteral("跟读：请跟读第 %1 句（%2 秒）")
                                 .arg(sentenceName())
                                 .arg(static_cast<double>(lengthMs) / 1000.0, 0, 'f', 1));
    if (!recorder_.record(attemptPath_, lengthMs))
        fail(recorder_.problem());
}

void ShadowingSession::voiceRecorded(const QString& path) {
    // A recording that finishes for another path, or after the round left Recording, is ignored.
    if (step_ != Step::Recording || path != attemptPath_)
        return;
    setLevel(0);
    // The attempt is kept before the sentence replays, so it is the one heard after it.
    attempts_.keep(sentence_, path);
    Q_EMIT attemptRecorded(path);
    playSentence(Step::ReplayingSentence);
}

void ShadowingSession::playAttempt() {
    setStep(Step::PlayingAttempt, QStringLiteral("跟读：你的录音（第 %1 句）").arg(sentenceName()));
    if (!recorder_.play(attemptPath_))
        fail(recorder_.problem());
}

void ShadowingSession::fail(const QString& reason) {
    // Unlike finish, the player is not paused, and the reason stays as the status text until the
    // next step change.
    recorder_.cancel();
    setLevel(0);
    setStep(Step::Idle, reason);
}

// pausePlayer: the round's sentence was playing and the learner did not stop it.
void ShadowingSession::finish(bool pausePlayer) {
    // When idle, nothing happens, so stopping an idle session leaves the player and any failure
    // text untouched.
    if (step_ == Step::Idle)
        return;
    const bool sentencePlaying = step_ == Step::PlayingSentence || step_ == Step::ReplayingSentence;
    recorder_.cancel();
    if (pausePlayer && sentencePlaying && player_.playState() == MediaPlayer::Playing) {
        ownPause_ = true;
        player_.pause();
    }
    setLevel(0);
    setStep(Step::Idle, {});
}

void ShadowingSession::setStep(Step step, const QString& text) {
    // Each signal fires only on a real change: the status text is reported before the step.
    const bool stepChanged = step != step_;
    step_ = step;
    if (text != statusText_) {
        statusText_ = text;
        Q_EMIT statusTextChanged(statusText_);
    }
    if (stepChanged)
        Q_EMIT this->stepChanged(step_);
    watchAvailability();
}

void ShadowingSession::setLevel(double level) {
    if (level == level_)
        return;
    level_ = level;
    Q_EMIT levelChanged(level_);
}

void ShadowingSession::watchAvailability() {
    const bool shadow = canShadow();
    const bool replay = canReplay();
    // A single availabilityChanged signal covers both flags, and it is emitted only when either
    // one differs from what was last told.
    if (shadow == couldShadow_ && replay == couldReplay_)
        return;
    couldShadow_ = shadow;
    couldReplay_ = replay;
    Q_EMIT availabilityChanged();
}

} // namespace quillora
