// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/learning_model.h"

#include "platform/media_player.h"
#include "platform/settings_store.h"
#include "player/core/position_steps.h"

#include <algorithm>
#include <cmath>

namespace quillora {

namespace {
// remember() keeps at most this many entries: the newest plus up to 49 older ones, so the file
// heard longest ago drops off first.
constexpr int kRememberedFiles = 50;
// All entries live under this one key as a single newline-joined string.
const QString kPositionsKey = QStringLiteral("PlayerPositions");
const QString kShortestPauseKey = QStringLiteral("SentencePauseMs");
} // namespace

const QVector<double>& learningSpeeds() {
    // Kept in ascending order, because slower() and faster() step through it with binary searches.
    static const QVector<double> speeds{0.5, 0.6, 0.7, 0.75, 0.8, 0.9, 1.0, 1.25, 1.5};
    return speeds;
}

double nearestLearningSpeed(double rate) {
    const auto& speeds = learningSpeeds();
    // Picks the speed at the smallest absolute distance; for example, 1.1 is 0.1 from 1.0 and 0.15
    // from 1.25, so it gives 1.0. On an exact tie min_element keeps the earlier, slower speed.
    return *std::min_element(speeds.begin(), speeds.end(), [rate](double a, double b) {
        return std::abs(a - rate) < std::abs(b - rate);
    });
}

const QVector<int>& loopGapChoices() {
    static const QVector<int> gaps{0, 1, 2, 3, 5};
    return gaps;
}

const QVector<int>& loopCountChoices() {
    // 0 comes last and means endless repeats; passEnded() never finishes a loop whose count is 0.
    static const QVector<int> counts{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0};
    return counts;
}

const QVector<int>& shortestPauseChoices() {
    static const QVector<int> pauses{150, 200, 250, 300, 400, 500, 600, 800, 1000};
    return pauses;
}

QString loopPointText(qint64 ms) {
    // Negative times show as 0, and the time is cut, not rounded, to tenths. Example: 72345 ms
    // gives 723 tenths, so 723/600 = 1 minute, 72 % 60 = 12 seconds and 3 tenths, giving "1:12.3".
    // Minutes are not wrapped into hours.
    const qint64 tenths = std::max<qint64>(0, ms) / 100;
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

// One line a file: the position in milliseconds, a tab, the file; the latest first.
QStringList PositionMemory::entries() const {
    // A missing key reads as an empty string, which with SkipEmptyParts gives an empty list.
    const QString stored = store_.read(kPositionsKey).value_or(QString());
    return stored.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::optional<qint64> PositionMemory::positionOf(const QString& file) const {
    for (const QString& entry : entries()) {
        const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
        // tab > 0 skips entries with no tab or an empty position. The first match is the newest,
        // because remember() puts each file first. A position that is not a number reads as 0.
        if (tab > 0 && entry.mid(tab + 1) == file)
            return entry.left(tab).toLongLong();
    }
    return std::nullopt;
}

void PositionMemory::remember(const QString& file, qint64 ms) {
    if (file.isEmpty())
        return;
    // The new entry goes first, with a negative position stored as 0.
    QStringList kept{QStringLiteral("%1\t%2").arg(std::max<qint64>(0, ms)).arg(file)};
    for (const QString& entry : entries())
        if (entry.mid(entry.indexOf(QLatin1Char('\t')) + 1) != file &&
            kept.size() < kRememberedFiles)
            kept << entry;
    store_.write(kPositionsKey, kept.join(QLatin1Char('\n')));
}

int rememberedShortestPause(const SettingsStore& store) {
    bool number = false;
    // A missing or non-numeric value falls back to PauseRules' default. The value read is not
    // clamped here; setShortestPauseMs() clamps it.
    const int ms = store.read(kShortestPauseKey).value_or(QString()).toInt(&number);
    return number ? ms : PauseRules{}.shortestPauseMs;
}

void rememberShortestPause(SettingsStore& store, int ms) {
    store.write(kShortestPauseKey, QString::number(ms));
}

LearningModel::LearningModel(MediaPlayer& player, QObject* parent)
    : QObject(parent), player_(player) {
    // Single shot, so each pause between passes ends with exactly one startPass().
    gap_.setSingleShot(true);
    connect(&gap_, &QTimer::timeout, this, &LearningModel::startPass);
    connect(&player_, &MediaPlayer::positionChanged, this, &LearningModel::positionMoved);
    connect(&player_, &MediaPlayer::playStateChanged, this, &LearningModel::playStateMoved);
    connect(&player_, &MediaPlayer::rateChanged, this, &LearningModel::speedChanged);
}

double LearningModel::speed() const {
    return player_.rate();
}

void LearningModel::setSpeed(double speed) {
    player_.setRate(speed);
}

void LearningModel::slower() {
    const auto& speeds = learningSpeeds();
    // lower_bound lands on the current speed when it is in the list (the 1e-6 absorbs rounding in
    // the player's rate), and the step goes one below it. Example: 0.75 becomes 0.7; an off-list
    // 0.72 also lands on 0.75 and becomes 0.7. At 0.5 nothing changes.
    const auto at = std::lower_bound(speeds.begin(), speeds.end(), speed() - 1e-6);
    if (at != speeds.begin())
        setSpeed(*(at - 1));
}

void LearningModel::faster() {
    const auto& speeds = learningSpeeds();
    // upper_bound skips past the current speed, so 1.0 becomes 1.25. At 1.5 it returns end() and
    // the speed stays.
    const auto at = std::upper_bound(speeds.begin(), speeds.end(), speed() + 1e-6);
    if (at != speeds.end())
        setSpeed(*at);
}

void LearningModel::setSoundMap(const SoundMap& map) {
    map_ = map;
    // A map found under another pause is found again under this model's rules. A map with no
    // positive pause is kept as given. Both signals fire either way.
    if (map_.shortestPauseMs > 0 && map_.shortestPauseMs != rules_.shortestPauseMs)
        findSentencesAgain();
    Q_EMIT soundMapChanged();
    Q_EMIT sentencesChanged();
}

void LearningModel::setCues(const QVector<Span>& cues) {
    // Identical cues change nothing and send no signal.
    if (cues == cues_)
        return;
    cues_ = cues;
    Q_EMIT sentencesChanged();
}

const QVector<Span>& LearningModel::sentences() const {
    return cues_.isEmpty() ? map_.sentences : cues_;
}

int LearningModel::sentenceAt(qint64 ms) const {
    const QVector<Span>& all = sentences();
    // This needs the sentences sorted by startMs. Example: with starts 0, 2000 and 5000, ms = 3000
    // gives after = index 2, so the result is 1. A time before 0 gives -1.
    const auto after = std::upper_bound(
        all.begin(), all.end(), ms, [](qint64 at, const Span& span) { return at < span.startMs; });
    return static_cast<int>(after - all.begin()) - 1;
}

int LearningModel::currentSentence() const {
    return sentenceAt(player_.position());
}

void LearningModel::playSentence(int index) {
    if (index >= 0 && index < sentences().size())
        playFrom(sentences()[index].startMs);
}

void LearningModel::setShortestPauseMs(int ms) {
    const auto& choices = shortestPauseChoices();
    // Clamped to the 150..1000 range only; values in between are not snapped to a listed choice.
    ms = std::clamp(ms, choices.front(), choices.back());
    if (ms == rules_.shortestPauseMs)
        return;
    rules_.shortestPauseMs = ms;
    // Emitted before the map check, so the choice is announced even when there is no map to find
    // sentences in again.
    Q_EMIT shortestPauseChanged(ms);
    if (map_.shortestPauseMs <= 0)
        return;
    findSentencesAgain();
    Q_EMIT soundMapChanged();
    Q_EMIT sentencesChanged();
}

// Only sentences that came from the levels: given ones stay as they are.
void LearningModel::findSentencesAgain() {
    PauseRules rules = rules_;
    // The map's own frame length replaces the rules' one, so the levels are read at the step they
    // were measured with.
    rules.frameMs = map_.frameMs;
    map_.sentences = findSentences(map_.levelsDb, map_.music, rules);
    // Records the pause used, so setSoundMap() sees the map as current for these rules.
    map_.shortestPauseMs = rules.shortestPauseMs;
}

void LearningModel::clearSoundMap() {
    map_ = SoundMap{};
    // A loop over the old recording has no meaning once its map is gone.
    forgetLoop();
    Q_EMIT soundMapChanged();
    Q_EMIT sentencesChanged();
}

void LearningModel::playFrom(qint64 ms) {
    player_.setPosition(ms);
    // play() is only called when the player is not already playing.
    if (player_.playState() != MediaPlayer::Playing)
        player_.play();
}

void LearningModel::previousSentence() {
    if (hasSentences())
        playSentence(std::max(0, currentSentence() - 1));
}

void LearningModel::nextSentence() {
    // -1 steps to 0; past the last sentence, playSentence() ignores the index.
    playSentence(currentSentence() + 1);
}

void LearningModel::repeatSentence() {
    if (hasSentences())
        playSentence(std::max(0, currentSentence()));
}

void LearningModel::setLoopStart() {
    // Any pending pause is cancelled and B is dropped, so no loop runs until a new B is set.
    gap_.stop();
    inGap_ = false;
    loopStart_ = player_.position();
    loopEnd_.reset();
    Q_EMIT loopChanged();
}

void LearningModel::setLoopEnd() {
    if (!loopStart_)
        return;
    setLoop(*loopStart_, player_.position());
}

void LearningModel::setLoop(qint64 startMs, qint64 endMs) {
    if (endMs < startMs)
        std::swap(startMs, endMs);
    // A range shorter than kShortestLoopMs is ignored and the earlier loop, if any, stays.
    if (endMs - startMs < kShortestLoopMs)
        return;
    loopStart_ = startMs;
    loopEnd_ = endMs;
    // Resets the pass count, so the repeat count starts over for the new range.
    passesDone_ = 0;
    Q_EMIT loopChanged();
    startPass();
}

void LearningModel::clearLoop() {
    // Cleared during the pause between two passes: playing goes on from B.
    const bool pausedForGap = inGap_;
    forgetLoop();
    if (pausedForGap)
        player_.play();
}

void LearningModel::nudgeLoopStart(qint64 deltaMs) {
    if (!loopStart_)
        return;
    if (!loopEnd_) {
        loopStart_ = steppedPosition(*loopStart_, deltaMs, player_.duration());
        Q_EMIT loopChanged();
        return;
    }
    const Span moved = nudgedLoopStart({*loopStart_, *loopEnd_}, deltaMs, player_.duration());
    // Returns early when nudgedLoopStart() kept A where it was, so nothing restarts.
    if (moved.startMs == *loopStart_)
        return;
    loopStart_ = moved.startMs;
    Q_EMIT loopChanged();
    // A pause between passes ends: the pass starts again now.
    gap_.stop();
    startPass();
}

void LearningModel::nudgeLoopEnd(qint64 deltaMs) {
    if (!looping())
        return;
    const Span moved = nudgedLoopEnd({*loopStart_, *loopEnd_}, deltaMs, player_.duration());
    if (moved.endMs == *loopEnd_)
        return;
    loopEnd_ = moved.endMs;
    Q_EMIT loopChanged();
}

void LearningModel::forgetLoop() {
    gap_.stop();
    inGap_ = false;
    // Returns early when there was no loop, so no loopChanged is sent.
    if (!loopStart_ && !loopEnd_)
        return;
    loopStart_.reset();
    loopEnd_.reset();
    Q_EMIT loopChanged();
}

QString LearningModel::loopText() const {
    if (!looping())
        return {};
    return QStringLiteral("复读 A %1 – B %2")
        .arg(loopPointText(*loopStart_), loopPointText(*loopEnd_));
}

void LearningModel::startPass() {
    inGap_ = false;
    // Plays nothing if the loop was cleared while the timer ran.
    if (looping())
        playFrom(*loopStart_);
}

void LearningModel::positionMoved(qint64 ms) {
    // Acts on the first position at or after B while playing. Once inGap_ is set and the player is
    // paused, further position reports in the pause are ignored, so the same pass is not counted
    // again.
    if (!looping() || inGap_ || player_.playState() != MediaPlayer::Playing || ms < *loopEnd_)
        return;
    passEnded();
}

// A pass ends at B: a pause for the listener to say it aloud, then the next pass or, after the
// last, playing on past B.
void LearningModel::passEnded() {
    ++passesDone_;
    // Example: with a count of 3, passes 1 and 2 restart from A and the third finishes the loop. A
    // count of 0 never gets here.
    if (loopCount_ > 0 && passesDone_ >= loopCount_) {
        finishLoop();
        return;
    }
    if (gapSeconds_ <= 0) {
        startPass();
        return;
    }
    // inGap_ is set before pausing, so positionMoved() and playStateMoved() ignore the pause.
    inGap_ = true;
    player_.pause();
    gap_.start(gapSeconds_ * 1000);
}

// A loop whose B is the end of the recording never sees the position pass B: the end of the media
// ends its pass.
void LearningModel::playStateMoved(int state) {
    // position > A ignores a media end that arrives before the pass has moved past A.
    if (state == MediaPlayer::MediaEnded && looping() && !inGap_ &&
        player_.position() > *loopStart_)
        passEnded();
}

void LearningModel::finishLoop() {
    // Drops the loop first, so playing goes on past B. With a pause configured, the player pauses
    // once more before it does.
    forgetLoop();
    if (gapSeconds_ <= 0)
        return;
    player_.pause();
    QTimer::singleShot(gapSeconds_ * 1000, this, [this] {
        // Unless the listener took over meanwhile.
        if (!looping() && player_.playState() == MediaPlayer::Paused)
            player_.play();
    });
}

} // namespace quillora
