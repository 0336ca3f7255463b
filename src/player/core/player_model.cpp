// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/player_model.h"

#include "player/core/play_state_text.h"
#include "player/core/position_steps.h"
#include "player/core/recording_formats.h"
#include "player/core/sentence_alignment.h"
#include "player/core/sentence_finder.h"
#include "player/core/transcript_file.h"
#include "recording/core/user_asker.h"

#include <QDir>
#include <QFileInfo>

namespace quillora {

bool worthResuming(qint64 rememberedMs, qint64 durationMs) {
    return rememberedMs >= kWorthResumingMs && rememberedMs <= durationMs - kWorthResumingMs;
}

PlayerModel::PlayerModel(PlayerModelServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), positions_(services_.settings),
      learning_(services_.player), drill_(learning_, services_.player),
      shadowing_(services_.player, services_.voiceRecorder),
      bookmarks_(services_.settings, services_.player) {
    MediaPlayer& player = services_.player;
    connect(&player, &MediaPlayer::playStateChanged, this, &PlayerModel::playStateChanged);
    connect(&player, &MediaPlayer::positionChanged, this, &PlayerModel::positionChanged);
    connect(&player, &MediaPlayer::durationChanged, this, &PlayerModel::durationChanged);
    connect(&player, &MediaPlayer::positionChanged, this, &PlayerModel::followCues);
    connect(&player, &MediaPlayer::durationChanged, this, [this](qint64 ms) {
        // A last cue the file left open ends with the sound.
        Transcript ended = transcript_;
        ended.setEndOfSound(ms);
        if (ended.spans() != transcript_.spans())
            setTranscript(ended, transcriptNote_);
    });
    connect(&player, &MediaPlayer::mediaError, this, &PlayerModel::mediaFailed);
    connect(&player, &MediaPlayer::mediaLoaded, this, &PlayerModel::mediaLoaded);
    finder_ = new SentenceFinder(services_.analysisCacheFolder, PauseRules{}, this);
    dictation_ = new DictationModel(*this, services_.dictationFolder, this);
    connect(finder_, &SentenceFinder::found, this, &PlayerModel::takeSoundMap);
    learning_.setShortestPauseMs(rememberedShortestPause(services_.settings));
    connect(&learning_, &LearningModel::soundMapChanged, this, &PlayerModel::layTextOverPauses);
    connect(&learning_, &LearningModel::shortestPauseChanged, this,
            [this](int ms) { rememberShortestPause(services_.settings, ms); });
    followDrills();
}

// Shadowing goes through the sentences the steps use; a loop set is the one bookmarks save, and
// a saved loop picked becomes the loop. A loop, the sentence drill and a shadowing round each
// move the player on their own: the one started last has it, and the others let go.
void PlayerModel::followDrills() {
    connect(&learning_, &LearningModel::sentencesChanged, this,
            [this] { shadowing_.setSentences(learning_.sentences()); });
    connect(&learning_, &LearningModel::loopChanged, this, &PlayerModel::followLoop);
    connect(&bookmarks_, &BookmarksModel::loopPicked, &learning_, &LearningModel::setLoop);
    connect(&shadowing_, &ShadowingSession::stepChanged, this, &PlayerModel::shadowingStepped);
    connect(&drill_, &SentenceDrill::activeChanged, this, [this](bool active) {
        if (active)
            shadowing_.stop();
    });
}

void PlayerModel::followLoop() {
    bookmarks_.setCurrentLoop(learning_.loopStart(), learning_.loopEnd());
    if (learning_.looping())
        shadowing_.stop();
}

void PlayerModel::shadowingStepped(ShadowingSession::Step step) {
    if (step != ShadowingSession::Step::PlayingSentence &&
        step != ShadowingSession::Step::ReplayingSentence)
        return;
    drill_.stop();
    learning_.forgetLoop();
}

// Shadowing keeps its attempts, and bookmarks their places, per recording; an empty file closes
// them.
void PlayerModel::handOverRecording(const QString& file) {
    shadowing_.setRecording(file, services_.shadowingFolder);
    shadowing_.setSentences(learning_.sentences());
    bookmarks_.setRecording(file);
}

PlayerModel::~PlayerModel() {
    rememberPosition();
}

QString PlayerModel::media() const {
    return services_.player.url();
}

MediaPlayer::PlayState PlayerModel::playState() const {
    return services_.player.playState();
}

qint64 PlayerModel::position() const {
    return services_.player.position();
}

qint64 PlayerModel::duration() const {
    return services_.player.duration();
}

void PlayerModel::chooseRecording() {
    FileDialogSetup setup;
    setup.title = QStringLiteral("打开录音文件");
    setup.folder = services_.recordingsFolder;
    setup.filter = recordingFileFilter();
    // The player gets ready while the listener picks the recording.
    services_.player.prepare();
    services_.asker.askOpenFile(setup, [this](const std::optional<QString>& chosen) {
        if (chosen && !chosen->isEmpty())
            openAndPlay(*chosen);
    });
}

void PlayerModel::openAndPlay(const QString& file) {
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable()) {
        tellFailure(file,
                    info.exists() ? QStringLiteral("没有读取权限") : QStringLiteral("文件不存在"));
        return;
    }
    openChecked(info.absoluteFilePath());
}

void PlayerModel::openChecked(const QString& file) {
    rememberPosition();
    previousMedia_ = services_.player.url();
    openingMedia_ = file;
    resumeCandidate_.reset();
    drill_.stop();
    shadowing_.stop();
    learning_.clearSoundMap();
    services_.player.setUrl(file);
    if (services_.player.url() != file)
        return; // refused at once, and said
    readTranscriptOf(file);
    handOverRecording(file);
    Q_EMIT mediaChanged(file);
    const auto remembered = positions_.positionOf(file);
    // Whether the remembered position is still inside the recording shows once its length is
    // known; until then it does not play, so that it never starts from the wrong place.
    if (remembered && *remembered >= kWorthResumingMs)
        resumeCandidate_ = remembered;
    else
        services_.player.play();
    Q_EMIT recordingOpened(file);
}

void PlayerModel::mediaLoaded() {
    finder_->analyse(services_.player.url());
    if (!resumeCandidate_)
        return;
    const qint64 remembered = *resumeCandidate_;
    resumeCandidate_.reset();
    if (worthResuming(remembered, services_.player.duration()))
        offerRememberedPosition(remembered);
    else
        services_.player.play();
}

void PlayerModel::offerRememberedPosition(qint64 rememberedMs) {
    const QString file = services_.player.url();
    const QString question =
        QStringLiteral("上次听到 %1，从那里继续播放吗？").arg(clockText(rememberedMs));
    services_.asker.askYesNo(question, [this, file, rememberedMs](bool yes) {
        // The listener may have gone on to another recording meanwhile.
        if (services_.player.url() != file)
            return;
        if (yes)
            services_.player.setPosition(rememberedMs);
        services_.player.play();
    });
}

void PlayerModel::rememberPosition() {
    const MediaPlayer& player = services_.player;
    if (player.url().isEmpty() || player.duration() <= 0)
        return;
    // A recording heard to its end starts again from the beginning next time.
    const bool nearEnd = player.position() > player.duration() - kWorthResumingMs;
    positions_.remember(player.url(), nearEnd ? 0 : player.position());
}

void PlayerModel::tellFailure(const QString& file, const QString& reason) {
    services_.asker.tell(
        QStringLiteral("无法打开录音文件“%1”：%2").arg(QDir::toNativeSeparators(file), reason),
        BoxIcon::Warning);
}

void PlayerModel::mediaFailed(const QString& reason) {
    const QString failed = openingMedia_;
    const QString fallback = previousMedia_;
    // Should the earlier media fail as well, the player is left without media.
    openingMedia_ = fallback;
    previousMedia_.clear();
    resumeCandidate_.reset();
    tellFailure(failed, reason);
    // The player goes back to the media it had, without playing it.
    if (!fallback.isEmpty() && fallback != failed) {
        services_.player.setUrl(fallback);
        readTranscriptOf(fallback);
        handOverRecording(fallback);
        Q_EMIT mediaChanged(fallback);
    } else {
        handOverRecording({});
    }
}

void PlayerModel::readTranscriptOf(const QString& recording) {
    const QString path = findTranscriptFor(recording);
    if (path.isEmpty()) {
        setTranscript({}, {});
        return;
    }
    const LoadedTranscript loaded = loadTranscript(path);
    // A file that cannot be read is said in the one line, and the recording plays without it.
    setTranscript(loaded.transcript, loaded.problem);
    layTextOverPauses();
}

void PlayerModel::setTranscript(const Transcript& transcript, const QString& note) {
    transcript_ = transcript;
    transcriptNote_ = transcript_.isApproximate() ? kApproximateMark : note;
    learning_.setCues(transcript_.spans());
    currentCue_ = -1;
    Q_EMIT transcriptChanged();
    followCues(services_.player.position());
}

void PlayerModel::followCues(qint64 ms) {
    const int cue = transcript_.isTimed() ? transcript_.cueAtOrBefore(ms) : -1;
    if (cue == currentCue_)
        return;
    currentCue_ = cue;
    Q_EMIT currentCueChanged(cue);
}

void PlayerModel::playCue(int index) {
    if (transcript_.isTimed() && index >= 0 && index < transcript_.size())
        learning_.playSentence(index);
}

void PlayerModel::setTextHidden(bool hidden) {
    if (hidden == textHidden_)
        return;
    textHidden_ = hidden;
    Q_EMIT textHiddenChanged(hidden);
}

void PlayerModel::takeSoundMap(const QString& file, const SoundMap& map) {
    // A map that comes after the listener went on to another recording is not this one's.
    if (file == services_.player.url())
        learning_.setSoundMap(map);
}

// A plain text waits for the pauses to be laid over.
void PlayerModel::layTextOverPauses() {
    if (transcript_.isEmpty() || transcript_.isTimed() || learning_.soundMap().sentences.isEmpty())
        return;
    Transcript laid = alignToSentences(transcript_.texts(), learning_.soundMap().sentences);
    laid.setEndOfSound(services_.player.duration());
    setTranscript(laid, {});
}

void PlayerModel::play() {
    services_.player.play();
}

void PlayerModel::pause() {
    services_.player.pause();
}

void PlayerModel::stop() {
    services_.player.stop();
}

void PlayerModel::fastForward() {
    services_.player.fastForward();
}

void PlayerModel::fastReverse() {
    services_.player.fastReverse();
}

void PlayerModel::playOrPause() {
    if (services_.player.playState() == MediaPlayer::Playing)
        services_.player.pause();
    else
        services_.player.play();
}

void PlayerModel::seek(qint64 ms) {
    services_.player.setPosition(ms);
}

void PlayerModel::stepBy(qint64 deltaMs) {
    if (!media().isEmpty())
        seek(steppedPosition(position(), deltaMs, duration()));
}

} // namespace quillora
