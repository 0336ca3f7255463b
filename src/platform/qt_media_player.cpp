#include "platform/qt_media_player.h"

#include <QFileInfo>
#include <QUrl>

namespace quillora {

namespace {
// Scans move five times as fast as playing.
constexpr double kScanRate = 5.0;
constexpr int kReverseStepMs = 100;
// How often a forward scan checks that the position really moves.
constexpr int kForwardWatchMs = 500;
} // namespace

QtMediaPlayer::QtMediaPlayer(QObject* parent) : MediaPlayer(parent) {
    player_.setAudioOutput(&output_);
    reverseSteps_.setInterval(kReverseStepMs);
    connect(&reverseSteps_, &QTimer::timeout, this, &QtMediaPlayer::stepBack);
    forwardWatch_.setInterval(kForwardWatchMs);
    connect(&forwardWatch_, &QTimer::timeout, this, &QtMediaPlayer::keepScanningForward);
    connect(&player_, &QMediaPlayer::playbackStateChanged, this, &QtMediaPlayer::followPlayer);
    connect(&player_, &QMediaPlayer::mediaStatusChanged, this, &QtMediaPlayer::followPlayer);
    connect(&player_, &QMediaPlayer::positionChanged, this, &MediaPlayer::positionChanged);
    connect(&player_, &QMediaPlayer::durationChanged, this, &MediaPlayer::durationChanged);
    connect(&player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& reason) { Q_EMIT mediaError(reason); });
}

void QtMediaPlayer::setUrl(const QString& file) {
    endScan();
    url_ = file;
    playedSinceOpening_ = false;
    const QUrl source = QFileInfo::exists(file) ? QUrl::fromLocalFile(file) : QUrl(file);
    player_.setSource(source);
    followPlayer();
}

void QtMediaPlayer::play() {
    endScan();
    playedSinceOpening_ = true;
    player_.play();
    followPlayer();
}

void QtMediaPlayer::pause() {
    endScan();
    player_.pause();
    followPlayer();
}

void QtMediaPlayer::stop() {
    endScan();
    player_.stop();
    followPlayer();
}

void QtMediaPlayer::fastForward() {
    endScan();
    scanningForward_ = true;
    playedSinceOpening_ = true;
    player_.setPlaybackRate(kScanRate);
    player_.play();
    watchedPosition_ = player_.position();
    forwardWatch_.start();
    followPlayer();
}

// A busy machine's sound pipeline can take a change of rate and then crawl or stand still: when
// the scan falls more than a watch period behind where it should be, it goes on by a step.
void QtMediaPlayer::keepScanningForward() {
    const qint64 now = player_.position();
    const auto due = watchedPosition_ + static_cast<qint64>(kForwardWatchMs * kScanRate);
    const bool behind = now < due - kForwardWatchMs;
    if (behind && player_.playbackState() == QMediaPlayer::PlayingState &&
        (player_.duration() <= 0 || due < player_.duration())) {
        player_.setPosition(due);
        watchedPosition_ = due;
        return;
    }
    watchedPosition_ = now;
}

void QtMediaPlayer::fastReverse() {
    endScan();
    playedSinceOpening_ = true;
    // Heard backwards a recording is noise: the reverse scan is silent, the position moves.
    player_.pause();
    reverseSteps_.start();
    followPlayer();
}

void QtMediaPlayer::endScan() {
    reverseSteps_.stop();
    forwardWatch_.stop();
    if (scanningForward_) {
        scanningForward_ = false;
        player_.setPlaybackRate(1.0);
    }
}

void QtMediaPlayer::stepBack() {
    const qint64 back = static_cast<qint64>(kReverseStepMs * kScanRate);
    const qint64 to = player_.position() - back;
    if (to > 0) {
        player_.setPosition(to);
        return;
    }
    // At the start the scan is over and the recording plays from there.
    player_.setPosition(0);
    play();
}

int QtMediaPlayer::stateOfPlayer() const {
    if (reverseSteps_.isActive())
        return ScanReverse;
    switch (player_.mediaStatus()) {
    case QMediaPlayer::LoadingMedia:
        return Transitioning;
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::StalledMedia:
        return Buffering;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::InvalidMedia:
        return Undefined;
    default:
        break;
    }
    switch (player_.playbackState()) {
    case QMediaPlayer::PlayingState:
        return scanningForward_ ? ScanForward : Playing;
    case QMediaPlayer::PausedState:
        return Paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return playedSinceOpening_ ? Stopped : Ready;
}

void QtMediaPlayer::followPlayer() {
    if (player_.mediaStatus() == QMediaPlayer::EndOfMedia && state_ != Stopped &&
        state_ != MediaEnded) {
        // The end of the media is told before the stop that follows it.
        endScan();
        announce(MediaEnded);
        announce(Stopped);
        return;
    }
    if (player_.mediaStatus() == QMediaPlayer::EndOfMedia && state_ == Stopped)
        return;
    announce(stateOfPlayer());
}

void QtMediaPlayer::announce(int state) {
    if (state == state_)
        return;
    state_ = state;
    Q_EMIT PlayStateChange();
}

} // namespace quillora
