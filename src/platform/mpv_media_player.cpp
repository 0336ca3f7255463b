// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mpv_media_player.h"

#include "platform/memory_arenas.h"

#include <QByteArray>
#include <QFileInfo>
#include <QMetaObject>
#include <cmath>

namespace quillora {

namespace {
// Scans move five times as fast as playing.
constexpr double kScanRate = 5.0;
constexpr int kReverseStepMs = 100;
// A seek that mpv never reports finished stops holding the next ones back after this long.
constexpr int kSeekWatchMs = 1000;

// What each observed property is, as the reply's user data.
enum Observed : uint64_t { TimePos = 1, Duration, EofReached, MediaTitle };
constexpr uint64_t kSeekReply = 1;

// Every event is fetched on the wake-up: the callback itself runs on one of mpv's threads and
// only posts the fetching to this object's thread.
void wakeUp(void* context) {
    QMetaObject::invokeMethod(static_cast<QObject*>(context), "takeEvents", Qt::QueuedConnection);
}

qint64 milliseconds(double seconds) {
    return static_cast<qint64>(std::llround(seconds * 1000.0));
}
} // namespace

MpvMediaPlayer::MpvMediaPlayer(QObject* parent) : MediaPlayer(parent) {
    reverseSteps_.setInterval(kReverseStepMs);
    connect(&reverseSteps_, &QTimer::timeout, this, &MpvMediaPlayer::stepBack);
    seekWatch_.setSingleShot(true);
    seekWatch_.setInterval(kSeekWatchMs);
    connect(&seekWatch_, &QTimer::timeout, this, &MpvMediaPlayer::seekDone);
}

MpvMediaPlayer::~MpvMediaPlayer() {
    if (preparing_.valid()) {
        const StartedMpv prepared = preparing_.get();
        if (prepared.handle)
            prepared.library->terminateDestroy(prepared.handle);
    }
    if (!mpv_)
        return;
    mpv().setWakeupCallback(mpv_, nullptr, nullptr);
    mpv().terminateDestroy(mpv_);
}

// Runs on any thread: mpv's handle may be made and started on one and used on another.
MpvMediaPlayer::StartedMpv MpvMediaPlayer::startMpv(std::optional<MpvLibrary> library) {
    StartedMpv started{std::move(library), nullptr};
    if (!started.library)
        started.library = MpvLibrary::load();
    if (!started.library)
        return started;
    mpv_handle* handle = started.library->create();
    if (!handle)
        return started;
    const std::pair<const char*, const char*> options[] = {{"config", "no"},
                                                           {"terminal", "no"},
                                                           {"vid", "no"},
                                                           {"audio-display", "no"},
                                                           {"ao", "pulse"},
                                                           {"idle", "yes"},
                                                           {"keep-open", "yes"},
                                                           {"pause", "yes"},
                                                           {"hr-seek", "yes"},
                                                           {"input-default-bindings", "no"},
                                                           {"load-scripts", "no"},
                                                           {"ytdl", "no"},
                                                           {"osc", "no"},
                                                           {"audio-client-name", "quillora"},
                                                           {"resume-playback", "no"}};
    for (const auto& [name, value] : options)
        started.library->setOptionString(handle, name, value);
    if (started.library->initialize(handle) < 0) {
        started.library->terminateDestroy(handle);
        return started;
    }
    started.handle = handle;
    return started;
}

void MpvMediaPlayer::prepare() {
    if (mpv_ || preparing_.valid())
        return;
    preparing_ = std::async(std::launch::async, &MpvMediaPlayer::startMpv, library_);
}

bool MpvMediaPlayer::ensureStarted() {
    if (mpv_)
        return true;
    StartedMpv started = preparing_.valid() ? preparing_.get() : startMpv(library_);
    library_ = std::move(started.library);
    mpv_ = started.handle;
    if (!mpv_)
        return false;
    mpv().observeProperty(mpv_, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv().observeProperty(mpv_, Duration, "duration", MPV_FORMAT_DOUBLE);
    mpv().observeProperty(mpv_, EofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv().observeProperty(mpv_, MediaTitle, "metadata/by-key/title", MPV_FORMAT_STRING);
    mpv().setWakeupCallback(mpv_, wakeUp, this);
    setSpeed(rate_);
    return true;
}

void MpvMediaPlayer::setUrl(const QString& file) {
    reverseSteps_.stop();
    url_ = file;
    title_.clear();
    intent_ = Intent::Ready;
    loading_ = true;
    loaded_ = false;
    ended_ = false;
    errorTold_ = false;
    currentEntry_ = -1;
    pendingSeek_.reset();
    seekDone();
    startAt_.reset();
    position_ = 0;
    duration_ = 0;
    if (!ensureStarted()) {
        loading_ = false;
        Q_EMIT mediaError(QStringLiteral("无法启动播放器"));
        return;
    }
    const QString path = QFileInfo::exists(file) ? QFileInfo(file).absoluteFilePath() : file;
    const QByteArray encoded = path.toUtf8();
    const char* command[] = {"loadfile", encoded.constData(), "replace", nullptr};
    setFlag("pause", true);
    mpv().commandAsync(mpv_, 0, command);
    follow();
}

void MpvMediaPlayer::play() {
    reverseSteps_.stop();
    // Stop went back to the start already; a position set since stands.
    if (ended_)
        seekTo(0);
    ended_ = false;
    intent_ = Intent::Play;
    applyIntent();
}

void MpvMediaPlayer::pause() {
    reverseSteps_.stop();
    intent_ = Intent::Pause;
    applyIntent();
}

void MpvMediaPlayer::stop() {
    reverseSteps_.stop();
    intent_ = Intent::Stop;
    applyIntent();
    // The media stays open at its start: the next play is heard at once.
    seekTo(0);
}

void MpvMediaPlayer::fastForward() {
    reverseSteps_.stop();
    if (ended_)
        return;
    intent_ = Intent::ScanForward;
    applyIntent();
}

void MpvMediaPlayer::fastReverse() {
    // Stepping back from the end leaves the end: the next play goes on from where the scan is.
    ended_ = false;
    intent_ = Intent::ScanReverse;
    applyIntent();
    reverseSteps_.start();
}

void MpvMediaPlayer::setPosition(qint64 ms) {
    if (loading_) {
        // Where the media is to start once it is open.
        startAt_ = ms;
        return;
    }
    if (!loaded_)
        return;
    ended_ = false;
    seekTo(std::clamp<qint64>(ms, 0, std::max<qint64>(0, duration_)));
}

void MpvMediaPlayer::setRate(double rate) {
    if (rate <= 0 || rate == rate_)
        return;
    rate_ = rate;
    if (intent_ != Intent::ScanForward)
        setSpeed(rate_);
    Q_EMIT rateChanged(rate_);
}

// The transport as mpv's properties: heard backwards a recording is noise, so both scans are
// silent; forward plays faster, reverse stands paused while the steps move the position.
void MpvMediaPlayer::applyIntent() {
    if (!mpv_)
        return;
    const bool scanning = intent_ == Intent::ScanForward || intent_ == Intent::ScanReverse;
    setFlag("mute", scanning);
    setSpeed(intent_ == Intent::ScanForward ? kScanRate : rate_);
    setFlag("pause", intent_ != Intent::Play && intent_ != Intent::ScanForward);
    follow();
}

void MpvMediaPlayer::stepBack() {
    const qint64 to = position_ - static_cast<qint64>(kReverseStepMs * kScanRate);
    if (to > 0) {
        seekTo(to);
        return;
    }
    // At the start the scan is over and the recording plays from there.
    reverseSteps_.stop();
    ended_ = false;
    seekTo(0);
    intent_ = Intent::Play;
    applyIntent();
}

void MpvMediaPlayer::setFlag(const char* name, bool on) {
    int value = on ? 1 : 0;
    mpv().setPropertyAsync(mpv_, 0, name, MPV_FORMAT_FLAG, &value);
}

void MpvMediaPlayer::setSpeed(double speed) {
    if (mpv_)
        mpv().setPropertyAsync(mpv_, 0, "speed", MPV_FORMAT_DOUBLE, &speed);
}

void MpvMediaPlayer::seekTo(qint64 ms) {
    if (!mpv_)
        return;
    position_ = ms;
    Q_EMIT positionChanged(ms);
    if (seeking_) {
        pendingSeek_ = ms;
        return;
    }
    sendSeek(ms);
}

void MpvMediaPlayer::sendSeek(qint64 ms) {
    seeking_ = true;
    seekWatch_.start();
    const QByteArray seconds = QByteArray::number(static_cast<double>(ms) / 1000.0, 'f', 3);
    const char* command[] = {"seek", seconds.constData(), "absolute+exact", nullptr};
    // Playing restarts where the seek put it, and that lets the next seek go; a refused seek lets
    // it go at once.
    if (mpv().commandAsync(mpv_, kSeekReply, command) < 0)
        seekDone();
}

void MpvMediaPlayer::seekDone() {
    seekWatch_.stop();
    seeking_ = false;
    if (!pendingSeek_)
        return;
    const qint64 next = *pendingSeek_;
    pendingSeek_.reset();
    sendSeek(next);
}

void MpvMediaPlayer::takeEvents() {
    while (mpv_) {
        const mpv_event* event = mpv().waitEvent(mpv_, 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;
        handle(*event);
    }
}

void MpvMediaPlayer::handle(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        currentEntry_ = static_cast<mpv_event_start_file*>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_FILE_LOADED:
        loading_ = false;
        loaded_ = true;
        if (startAt_)
            seekTo(*startAt_);
        startAt_.reset();
        follow();
        Q_EMIT mediaLoaded();
        break;
    case MPV_EVENT_END_FILE:
        fileEnded(event);
        returnFreedMemory(); // what the file's decoders held goes back to the system
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        propertyChanged(event);
        break;
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata == kSeekReply && event.error < 0)
            seekDone();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (seeking_)
            seekDone();
        break;
    default:
        break;
    }
}

void MpvMediaPlayer::fileEnded(const mpv_event& event) {
    const auto* ended = static_cast<mpv_event_end_file*>(event.data);
    if (ended->playlist_entry_id != currentEntry_ || ended->reason != MPV_END_FILE_REASON_ERROR)
        return;
    loading_ = false;
    loaded_ = false;
    intent_ = Intent::Ready;
    reverseSteps_.stop();
    if (errorTold_)
        return;
    errorTold_ = true;
    announce(Undefined);
    Q_EMIT mediaError(
        QStringLiteral("无法解码（%1）").arg(QString::fromUtf8(mpv().errorString(ended->error))));
}

void MpvMediaPlayer::propertyChanged(const mpv_event& event) {
    const auto* property = static_cast<mpv_event_property*>(event.data);
    const bool present = property->format != MPV_FORMAT_NONE;
    switch (event.reply_userdata) {
    case TimePos:
        // While a seek is on its way the position asked for stands; mpv's would jump back.
        if (present && !seeking_ && intent_ != Intent::ScanReverse) {
            position_ = milliseconds(*static_cast<double*>(property->data));
            Q_EMIT positionChanged(position_);
        }
        break;
    case Duration:
        duration_ = present ? milliseconds(*static_cast<double*>(property->data)) : 0;
        Q_EMIT durationChanged(duration_);
        break;
    case EofReached:
        if (present && *static_cast<int*>(property->data) && loaded_)
            reachedEnd();
        break;
    case MediaTitle:
        title_ = present ? QString::fromUtf8(*static_cast<char**>(property->data)) : QString();
        break;
    default:
        break;
    }
}

void MpvMediaPlayer::reachedEnd() {
    if (intent_ == Intent::ScanReverse || intent_ == Intent::Stop || ended_)
        return;
    ended_ = true;
    intent_ = Intent::Stop;
    setFlag("mute", false);
    setSpeed(rate_);
    setFlag("pause", true);
    // The end of the media is told before the stop that follows it, unless a listener to the end
    // took over (a loop whose B is the end plays its next pass).
    announce(MediaEnded);
    if (intent_ == Intent::Stop)
        announce(Stopped);
}

MediaPlayer::PlayState MpvMediaPlayer::stateForIntent() const {
    if (loading_)
        return Transitioning;
    if (!loaded_)
        return Undefined;
    switch (intent_) {
    case Intent::Ready:
        return Ready;
    case Intent::Play:
        return Playing;
    case Intent::Pause:
        return Paused;
    case Intent::Stop:
        return Stopped;
    case Intent::ScanForward:
        return ScanForward;
    case Intent::ScanReverse:
        return ScanReverse;
    }
    return Undefined;
}

void MpvMediaPlayer::follow() {
    announce(stateForIntent());
}

void MpvMediaPlayer::announce(PlayState state) {
    if (state == state_)
        return;
    state_ = state;
    Q_EMIT playStateChanged(state);
}

} // namespace quillora
