// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/wave_device.h"

#include "platform/mci/mci.h"
#include "platform/mci/native_path.h"
#include "platform/mci/partial_file.h"
#include "platform/mci/sound_log.h"
#include "platform/mci/sound_server_loop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <pulse/pulseaudio.h>
#include <sndfile.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillora {

namespace {

// The capture is taken and written in batches of about this much sound: few wake-ups and few
// writes, and little sound waiting outside the spool should the program be killed.
constexpr int kBatchMs = 100;

// The source's own buffer is kept this short, so that little sound waits in the server: a crash
// loses at most this plus one batch.
constexpr int kSourceLatencyMs = 100;
// At stop the capture waits for the sound played up to the press at most this long beyond the
// latency the server reports.
constexpr qint64 kDrainMarginUs = 100'000;
// The first seconds of sound are kept in memory while the stream's timing settles, and laid out
// anew in the spool when it moves by more than this.
constexpr qint64 kSettleUs = 3'000'000;
constexpr qint64 kRelayoutUs = 2'000;
// The timing of successive fragments wavers by a few milliseconds; a larger step between where a
// fragment belongs and where the capture stands is a gap in the stream.
constexpr qint64 kGapToleranceUs = 60'000;

qint64 steadyMs() {
    return steadyUs() / 1000;
}

QString newSpoolPath(const QString& folder) {
    if (!QDir().mkpath(folder))
        qCWarning(soundLog) << "cannot make the spool folder" << folder;
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("capture-XXXXXX.wav")));
    file.setAutoRemove(false);
    if (!file.open())
        qCWarning(soundLog) << "cannot make a spool file in" << folder << file.errorString();
    return file.fileName();
}

pa_sample_spec sampleSpecOf(const WaveFormat& format) {
    pa_sample_spec spec{};
    spec.format = format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.channels = static_cast<uint8_t>(format.channels);
    spec.rate = static_cast<uint32_t>(format.sampleRate);
    return spec;
}

} // namespace

qint64 steadyUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

WaveDevice::WaveDevice(QString source, QString spoolFolder, qint64 plainWaveLimit)
    : source_(std::move(source)), spoolPath_(newSpoolPath(spoolFolder)),
      plainWaveLimit_(plainWaveLimit), stopSignal_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Without the signal a stop is still seen, at the end of the batch being gathered.
    if (stopSignal_ < 0)
        qCWarning(soundLog) << "no stop signal for the capture:" << std::strerror(errno);
    lockSpool();
}

WaveDevice::~WaveDevice() {
    stopPlayback();
    stopCapture(steadyUs());
    // A capture that was never saved outlives the device as a left recording, whatever ends it,
    // unless it was discarded on purpose.
    if (!holdsUnsavedSound() || discarded_)
        QFile::remove(spoolPath_);
    if (spoolLock_ >= 0)
        ::close(spoolLock_);
    if (stopSignal_ >= 0)
        ::close(stopSignal_);
}

void WaveDevice::lockSpool() {
    if (spoolLock_ >= 0)
        ::close(spoolLock_);
    spoolLock_ = ::open(nativePath(spoolPath_).constData(), O_RDONLY | O_CLOEXEC);
    if (spoolLock_ >= 0)
        ::flock(spoolLock_, LOCK_EX | LOCK_NB);
}

WaveDevice::Mode WaveDevice::mode() const {
    return mode_.load();
}

WaveFormat WaveDevice::format() const {
    std::lock_guard lock(mutex_);
    return format_;
}

int WaveDevice::setFormat(const WaveFormat& format) {
    if (!format.supported())
        return mci::kOutOfRange;
    if (mode_ != Mode::Stopped || capturedBytes_ > 0)
        return mci::kDeviceBusy;
    std::lock_guard lock(mutex_);
    format_ = format;
    return mci::kOk;
}

void WaveDevice::seekToStart() {
    if (mode_ == Mode::Stopped)
        position_ = 0;
}

qint64 WaveDevice::lengthFrames() const {
    const WaveFormat format = this->format();
    qint64 bytes = capturedBytes_;
    if (mode_ == Mode::Recording) {
        // Between batches the length moves on with the clock, so that it grows smoothly; it never
        // runs more than a batch ahead of what was taken, nor goes back.
        const qint64 sinceTake = steadyMs() - lastTakeMs_;
        const qint64 ahead = std::clamp<qint64>(sinceTake, 0, kBatchMs) * format.sampleRate / 1000 *
                             format.blockAlign();
        bytes = std::max(bytes + ahead, shownBytes_.load());
        shownBytes_ = bytes;
    }
    return bytes / format.blockAlign();
}

qint64 WaveDevice::positionFrames() const {
    return mode_ == Mode::Recording ? lengthFrames() : position_.load();
}

// Recording ------------------------------------------------------------------------------------

int WaveDevice::record(std::optional<qint64> pressedAtUs) {
    if (mode_ == Mode::Recording)
        return mci::kOk;
    recordPressUs_ = std::min(pressedAtUs.value_or(steadyUs()), steadyUs());
    if (mode_ == Mode::Playing)
        stopPlayback();
    if (capturer_.joinable()) // a capture whose source went away: finish it first
        stopCapture(steadyUs());
    const int opened = openSpoolForWriting();
    if (opened != mci::kOk)
        return opened;
    const int started = startCapture();
    if (started != mci::kOk) {
        tearDownStream();
        spool_.reset();
        return started;
    }
    failure_ = mci::kOk;
    takeBytes_ = 0;
    stopAtBytes_ = -1;
    resync_ = true;
    settling_ = true;
    settleSound_.clear();
    laidBytes_ = 0;
    segmentStartBytes_ = capturedBytes_;
    writtenBytes_ = capturedBytes_;
    shownBytes_ = capturedBytes_.load();
    stopRequested_ = false;
    lastTakeMs_ = steadyMs();
    mode_ = Mode::Recording;
    capturer_ = std::thread([this] { captureLoop(); });
    return mci::kOk;
}

int WaveDevice::openSpoolForWriting() {
    const WaveFormat format = this->format();
    if (capturedBytes_ == 0) {
        spool_ = WaveSpool::create(spoolPath_, format, plainWaveLimit_);
        return spool_ ? mci::kOk : mci::kFileNotSaved;
    }
    // More recording goes on at the end of the capture. A saved copy may share the spool's
    // storage (a hard link): give the spool storage of its own first.
    struct stat info {};
    if (::stat(nativePath(spoolPath_).constData(), &info) == 0 && info.st_nlink > 1) {
        const QString copy = spoolPath_ + QStringLiteral(".copy");
        QFile::remove(copy);
        if (!QFile::copy(spoolPath_, copy) ||
            ::rename(nativePath(copy).constData(), nativePath(spoolPath_).constData()) != 0)
            return mci::kFileNotSaved;
        lockSpool(); // the lock was on the storage now left to the saved copy
    }
    spool_ = WaveSpool::openForAppending(spoolPath_, plainWaveLimit_);
    return spool_ ? mci::kOk : mci::kFileNotSaved;
}

// The capture thread runs the sound server connection. It does not wake for every fragment the
// server sends: while it is idle it lets a batch of fragments gather in the connection, then takes
// them all at once and writes them. The cost of a recording is its wake-ups, not its bytes.
void WaveDevice::captureLoop() {
    const SoundServerLoop::Poll batched = [this](pollfd* fds, nfds_t count, int timeout) {
        return batchedPoll(fds, count, timeout);
    };
    while (!loop_->quitting())
        loop_->iterate(batched);
    takeWaitingSound();
    writeBatch();
    fillTakeToStop();
    spool_.reset();
}

// A stop ends the take exactly at its press. Sound the server had not sent by the end of the
// drain is silence, as a gap in the stream is, so that the length is always the time between the
// presses. While the timing settles, what was laid out can also end short of the press by the
// timing's last step (under the step that lays it out anew). A capture that failed or lost its
// source keeps what it had.
void WaveDevice::fillTakeToStop() {
    const qint64 inSpool = writtenBytes_ - segmentStartBytes_;
    if (!stopRequested_ || stopAtBytes_ <= inSpool || mode_ != Mode::Recording)
        return;
    settling_ = false; // the take is laid out to its end: nothing of it moves any more
    appendToBatch(nullptr, stopAtBytes_ - inSpool);
    writeBatch();
}

int WaveDevice::batchedPoll(pollfd* fds, unsigned long count, int timeout) {
    if (stopRequested_) {
        // The stop waits for the sound that played up to the press, then ends the loop.
        if (stopAtBytes_ < 0)
            beginDrain();
        takeWaitingSound();
        if (drained()) {
            loop_->quit();
            return ::poll(fds, count, 0);
        }
        const int left = static_cast<int>((drainDeadlineUs_ - steadyUs() + 999) / 1000);
        return ::poll(fds, count, timeout < 0 ? left : std::min(timeout, left));
    }
    const int ready = ::poll(fds, count, 0);
    if (ready != 0)
        return ready; // the server's messages are waiting: let the connection read them now
    takeWaitingSound();
    writeBatch();
    // Idle: let the next batch gather, waking early only to stop. The wait never outlasts a
    // batch, so that a stop is seen even when the connection is gone.
    pollfd stop{stopSignal_, POLLIN, 0};
    const int wait = timeout < 0 ? kBatchMs : std::min(timeout, kBatchMs);
    ::poll(&stop, 1, wait);
    return ::poll(fds, count, 0);
}

// Where the stream stands in time: when the next byte to read was played by the sound card.
// False while the server has not yet sent its timing.
bool WaveDevice::playedAtReadPosition(qint64* playedAtUs) const {
    pa_usec_t latency = 0;
    int negative = 0;
    if (!stream_ || pa_stream_get_latency(stream_, &latency, &negative) < 0)
        return false;
    const auto signedLatency = static_cast<qint64>(latency) * (negative ? -1 : 1);
    *playedAtUs = steadyUs() - signedLatency - monitorHoldUs_;
    return true;
}

// A monitor hands the sink's sound on only once the sink can no longer take it back (rewind it),
// which is the sink's configured latency after the sink mixed it. The server's timing for the
// stream leaves that hold out, so a capture of a monitor would put everything that much late: the
// hold is asked for here, and again whenever the players on the sinks change (they set the
// sink's latency) or the stream moves to another source.
void WaveDevice::askMonitorHold() {
    monitorHoldKnown_ = false;
    const uint32_t source = pa_stream_get_device_index(stream_);
    const auto sourceAnswered = [](pa_context* context, const pa_source_info* info, int eol,
                                   void* self) {
        const auto sinkAnswered = [](pa_context*, const pa_sink_info* sink, int end, void* asker) {
            auto* waiting = static_cast<WaveDevice*>(asker);
            if (end == 0 && sink)
                waiting->monitorHoldUs_ = static_cast<qint64>(sink->configured_latency);
            else
                waiting->monitorHoldKnown_ = true;
        };
        auto* device = static_cast<WaveDevice*>(self);
        if (eol != 0 || !info) {
            if (device->monitoredSink_ == PA_INVALID_INDEX)
                device->monitorHoldKnown_ = true;
            return;
        }
        device->monitoredSink_ = info->monitor_of_sink;
        pa_operation* sinkQuestion = info->monitor_of_sink == PA_INVALID_INDEX
                                         ? nullptr
                                         : pa_context_get_sink_info_by_index(
                                               context, info->monitor_of_sink, sinkAnswered, self);
        if (sinkQuestion) {
            pa_operation_unref(sinkQuestion);
        } else {
            device->monitoredSink_ = PA_INVALID_INDEX;
            device->monitorHoldUs_ = 0;
        }
    };
    monitoredSink_ = PA_INVALID_INDEX;
    pa_operation* question =
        source == PA_INVALID_INDEX
            ? nullptr
            : pa_context_get_source_info_by_index(context_, source, sourceAnswered, this);
    if (question)
        pa_operation_unref(question);
    else
        monitorHoldKnown_ = true;
}

// Asks for the hold now and waits for the answer; then keeps it up to date.
void WaveDevice::watchMonitorHold() {
    pa_context_set_subscribe_callback(
        context_,
        [](pa_context*, pa_subscription_event_type_t event, uint32_t index, void* self) {
            auto* device = static_cast<WaveDevice*>(self);
            const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
            if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT ||
                (facility == PA_SUBSCRIPTION_EVENT_SINK && index == device->monitoredSink_))
                device->askMonitorHold();
        },
        this);
    if (pa_operation* subscribed =
            pa_context_subscribe(context_,
                                 static_cast<pa_subscription_mask_t>(
                                     PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SINK_INPUT),
                                 nullptr, nullptr))
        pa_operation_unref(subscribed);
    pa_stream_set_moved_callback(
        stream_, [](pa_stream*, void* self) { static_cast<WaveDevice*>(self)->askMonitorHold(); },
        this);
    askMonitorHold();
    while (!monitorHoldKnown_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
        loop_->iterate(&::poll);
}

// Whole frames of the capture format in a span of time (negative spans give negative counts).
qint64 WaveDevice::bytesForUs(qint64 us) const {
    const qint64 frames = us * captureFormat_.sampleRate / 1'000'000;
    return frames * captureFormat_.blockAlign();
}

void WaveDevice::writeBatch() {
    if (settling_)
        laySettlingSound();
    const auto size = static_cast<qint64>(batch_.size());
    lastTakeMs_ = steadyMs();
    if (size == 0)
        return;
    capturedBytes_ += size;
    if (failure_ != mci::kFileWriteFailed) {
        const qint64 written = spool_->append(batch_.data(), size);
        writtenBytes_ += written;
        if (written != size)
            cutToWholeFrames(); // the disk is full: keep what was written, in whole frames
        // A header kept current with every batch leaves a playable file, short of at most a
        // batch, should the program end unexpectedly.
        spool_->updateHeader();
        if (written != size)
            fail(mci::kFileWriteFailed);
    }
    batch_.clear();
}

// A write cut short can leave part of a frame at the end: it goes, so that the file holds exactly
// the sound its header and the length say.
void WaveDevice::cutToWholeFrames() {
    const qint64 whole = writtenBytes_ - writtenBytes_ % captureFormat_.blockAlign();
    if (whole != writtenBytes_ && spool_->truncate(whole))
        writtenBytes_ = whole;
}

// At stop: where the stop press falls in the capture, and how long to wait for the sound played
// up to it at most. What was already taken beyond the press goes.
void WaveDevice::beginDrain() {
    stopAtBytes_ = std::max<qint64>(bytesForUs(stopPressUs_ - recordPressUs_), 0);
    qint64 playedAt = 0;
    const qint64 now = steadyUs();
    drainDeadlineUs_ = playedAtReadPosition(&playedAt)
                           ? now + std::max<qint64>(now - playedAt, 0) + kDrainMarginUs
                           : now;
    if (takeBytes_ > stopAtBytes_)
        cutTakeAt(stopAtBytes_);
}

// Ends the take at bytes from the record press: what was batched past it goes, and when the press
// came before the last write (it was handled late), what the spool holds past it too.
void WaveDevice::cutTakeAt(qint64 bytes) {
    const qint64 beyond = std::min(takeBytes_ - bytes, static_cast<qint64>(batch_.size()));
    if (beyond > 0) {
        batch_.resize(batch_.size() - static_cast<size_t>(beyond));
        takeBytes_ -= beyond;
    }
    const qint64 end = segmentStartBytes_ + bytes;
    if (writtenBytes_ > end && spool_->truncate(end)) {
        batch_.clear();
        writtenBytes_ = end;
        capturedBytes_ = end;
        takeBytes_ = bytes;
        laidBytes_ = std::min(laidBytes_, bytes);
        spool_->updateHeader();
    }
}

bool WaveDevice::drained() const {
    return takeBytes_ >= stopAtBytes_ || steadyUs() >= drainDeadlineUs_ || mode_ != Mode::Recording;
}

// Runs on the capture thread once the connection has read what the server sent: copies every
// fragment waiting in the stream into the batch, at its place in time. The stream is not asked
// for each fragment as it comes (the client library's calls cost a system call each): the
// fragments wait in the stream and are taken together. Nothing is taken before the server's
// timing for the stream has come.
void WaveDevice::takeWaitingSound() {
    const qint64 blockAlign = captureFormat_.blockAlign();
    const qint64 bytesPerSecond = blockAlign * captureFormat_.sampleRate;
    // The timing is asked once for all the fragments waiting; each one played right after the
    // one before it.
    qint64 playedAt = 0;
    if (!stream_ || !playedAtReadPosition(&playedAt))
        return;
    for (;;) {
        const void* data = nullptr;
        size_t size = 0;
        if (pa_stream_peek(stream_, &data, &size) < 0 || size == 0)
            return; // nothing more waits
        const auto whole = static_cast<qint64>(size) / blockAlign * blockAlign;
        if (levelWatched_ && mode_ == Mode::Recording && data)
            notePeak(data, whole);
        if (mode_ == Mode::Recording)
            settling_ ? settleFragment(data, whole, playedAt)
                      : placeFragment(data, whole, playedAt);
        playedAt += static_cast<qint64>(size) * 1'000'000 / bytesPerSecond;
        pa_stream_drop(stream_);
    }
}

void WaveDevice::notePeak(const void* data, qint64 size) {
    int peak = 0;
    if (captureFormat_.bitsPerSample == 8) {
        const auto* samples = static_cast<const unsigned char*>(data);
        for (qint64 i = 0; i < size; ++i)
            peak = std::max(peak, std::abs((samples[i] - 128) * 256));
    } else {
        const qint64 count = size / 2;
        for (qint64 i = 0; i < count; ++i) {
            qint16 sample = 0;
            std::memcpy(&sample, static_cast<const char*>(data) + i * 2, sizeof sample);
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
    }
    int before = peak_.load();
    while (peak > before && !peak_.compare_exchange_weak(before, peak)) {
    }
}

double WaveDevice::takePeakLevel() {
    return std::min(1.0, peak_.exchange(0) / 32768.0);
}

// While the stream's timing settles, its sound is kept as it came, with the time its first byte
// played by the latest word of the server's timing.
void WaveDevice::settleFragment(const void* data, qint64 size, qint64 playedAtUs) {
    const qint64 kept = static_cast<qint64>(settleSound_.size());
    firstPlayedAtUs_ =
        playedAtUs - kept * 1'000'000 / (captureFormat_.blockAlign() * captureFormat_.sampleRate);
    settleSound_.resize(static_cast<size_t>(kept + size));
    if (data)
        std::memcpy(settleSound_.data() + kept, data, static_cast<size_t>(size));
    else
        std::memset(settleSound_.data() + kept, captureFormat_.bitsPerSample == 8 ? 0x80 : 0,
                    static_cast<size_t>(size));
    takeBytes_ = settledLength(firstPlayedAtUs_);
}

// How long the capture is with the kept sound laid out from the record press, its first byte at
// the given time: silence before it, or what played before the press left out; nothing past the
// stop press.
qint64 WaveDevice::settledLength(qint64 firstPlayedAtUs) const {
    const qint64 length =
        bytesForUs(firstPlayedAtUs - recordPressUs_) + static_cast<qint64>(settleSound_.size());
    return std::clamp<qint64>(
        length, 0, stopAtBytes_ >= 0 ? stopAtBytes_ : std::numeric_limits<qint64>::max());
}

// Batches the part of the laid-out sound not yet in the spool. The timing of a new stream starts
// off and steps to its place over the first second or two (while the server adapts the latencies
// to the new stream); when it has moved, what this recording put in the spool so far is laid out
// anew, so that the sound keeps its place from the first byte on. Once a few seconds came, the
// sound is placed as it comes.
void WaveDevice::laySettlingSound() {
    const qint64 blockAlign = captureFormat_.blockAlign();
    if (laidBytes_ > 0 && std::abs(firstPlayedAtUs_ - laidFirstPlayedAtUs_) > kRelayoutUs) {
        if (spool_->truncate(segmentStartBytes_)) {
            writtenBytes_ = segmentStartBytes_;
            capturedBytes_ = segmentStartBytes_;
            laidBytes_ = 0;
        }
    }
    if (laidBytes_ == 0)
        laidFirstPlayedAtUs_ = firstPlayedAtUs_;
    const qint64 lead = bytesForUs(laidFirstPlayedAtUs_ - recordPressUs_);
    const qint64 length = settledLength(laidFirstPlayedAtUs_);
    for (qint64 at = laidBytes_; at < length;) {
        if (at < lead) {
            const qint64 silence = std::min(lead, length) - at;
            appendToBatch(nullptr, silence);
            at += silence;
        } else {
            appendToBatch(settleSound_.data() + (at - lead), length - at);
            at = length;
        }
    }
    laidBytes_ = std::max(laidBytes_, length);
    const qint64 keptUs = static_cast<qint64>(settleSound_.size()) * 1'000'000 /
                          (blockAlign * captureFormat_.sampleRate);
    if (keptUs >= kSettleUs) {
        settling_ = false;
        takeBytes_ = laidBytes_;
        resync_ = false;
        settleSound_ = {};
    } else {
        takeBytes_ = settledLength(firstPlayedAtUs_);
    }
}

// A fragment's place in the capture is the time it played since the record press. What played
// before the press is left out. Where the stream has a gap (the source starting late, a monitor
// skipping while its sink adapts, sound the server dropped) the gap becomes silence, so that what
// follows keeps its place in time. Nothing goes past the stop press.
void WaveDevice::placeFragment(const void* data, qint64 size, qint64 playedAtUs) {
    const qint64 place = bytesForUs(playedAtUs - recordPressUs_);
    const qint64 end = stopAtBytes_ >= 0 ? stopAtBytes_ : std::numeric_limits<qint64>::max();
    qint64 skip = 0;
    if (place < 0)
        skip = std::min(-place, size);
    else if (place - takeBytes_ > bytesForUs(resync_ ? 0 : kGapToleranceUs))
        appendToBatch(nullptr, std::min(place, end) - takeBytes_);
    resync_ = false;
    const qint64 kept = std::min(size - skip, end - takeBytes_);
    if (kept > 0)
        appendToBatch(data ? static_cast<const char*>(data) + skip : nullptr, kept);
}

// Appends sound to the batch; no data means silence (a hole in the stream, or a gap).
void WaveDevice::appendToBatch(const void* data, qint64 size) {
    if (size <= 0)
        return;
    const size_t at = batch_.size();
    batch_.resize(at + static_cast<size_t>(size));
    if (data)
        std::memcpy(batch_.data() + at, data, static_cast<size_t>(size));
    else
        std::memset(batch_.data() + at, captureFormat_.bitsPerSample == 8 ? 0x80 : 0,
                    static_cast<size_t>(size));
    takeBytes_ += size;
}

// Connects on the calling thread, which waits until the stream records; the capture thread
// takes the connection over from there.
int WaveDevice::startCapture() {
    loop_ = std::make_unique<SoundServerLoop>();
    context_ = pa_context_new(loop_->api(), "Quillora");
    if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return mci::kCannotLoadDriver;
    pa_context_state_t state;
    while ((state = pa_context_get_state(context_)) != PA_CONTEXT_READY &&
           PA_CONTEXT_IS_GOOD(state))
        loop_->iterate(&::poll);
    if (state != PA_CONTEXT_READY)
        return mci::kCannotLoadDriver;

    const WaveFormat format = captureFormat_ = this->format();
    const pa_sample_spec spec = sampleSpecOf(format);
    stream_ = pa_stream_new(context_, "Recording", &spec, nullptr);
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* self) { static_cast<WaveDevice*>(self)->onStreamState(); },
        this);
    // Sound the server dropped because the capture fell behind leaves a gap to place anew.
    pa_stream_set_overflow_callback(
        stream_, [](pa_stream*, void* self) { static_cast<WaveDevice*>(self)->onOverflow(); },
        this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    // With latency adjustment the fragment size sets the source's own latency, whatever buffers
    // the players feeding the sink use.
    attr.fragsize =
        static_cast<uint32_t>(format.blockAlign() * format.sampleRate * kSourceLatencyMs / 1000);
    const QByteArray source = source_.toUtf8();
    // A source chosen by name stays that source: when it goes away the recording ends, keeping
    // what came before. The default monitor follows the default output as it changes.
    const bool named = !source_.startsWith(QLatin1String("@DEFAULT"));
    const auto timing =
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE;
    const auto flags =
        static_cast<pa_stream_flags_t>(named ? timing | PA_STREAM_DONT_MOVE : timing);
    if (pa_stream_connect_record(stream_, source.isEmpty() ? nullptr : source.constData(), &attr,
                                 flags) < 0)
        return mci::kCannotLoadDriver;
    pa_stream_state_t streamState;
    while ((streamState = pa_stream_get_state(stream_)) != PA_STREAM_READY &&
           PA_STREAM_IS_GOOD(streamState))
        loop_->iterate(&::poll);
    if (streamState != PA_STREAM_READY)
        return mci::kCannotLoadDriver;
    watchMonitorHold();
    return mci::kOk;
}

void WaveDevice::onOverflow() {
    resync_ = true;
    overflowed_ = true;
}

bool WaveDevice::takeOverflow() {
    return overflowed_.exchange(false);
}

void WaveDevice::onStreamState() {
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        fail(mci::kHardwareError); // the source went away: the capture keeps what came before
}

// Ends a recording under way on its own: nothing more is taken, and the length is what the spool
// holds. The first failure is the one reported.
void WaveDevice::fail(int failure) {
    std::lock_guard lock(mutex_);
    Mode recording = Mode::Recording;
    if (!mode_.compare_exchange_strong(recording, Mode::Stopped))
        return;
    failure_ = failure;
    if (failure == mci::kFileWriteFailed)
        capturedBytes_ = writtenBytes_ - writtenBytes_ % format_.blockAlign();
}

void WaveDevice::tearDownStream() {
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_overflow_callback(stream_, nullptr, nullptr);
        pa_stream_set_moved_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    loop_.reset();
}

// The capture thread takes what was delivered before it ends; the connection goes after it.
void WaveDevice::stopCapture(qint64 pressedAtUs) {
    if (capturer_.joinable()) {
        stopPressUs_ = std::min(pressedAtUs, steadyUs());
        stopRequested_ = true;
        const uint64_t one = 1;
        [[maybe_unused]] const auto signalled = ::write(stopSignal_, &one, sizeof one);
        capturer_.join();
        uint64_t count = 0;
        [[maybe_unused]] const auto cleared = ::read(stopSignal_, &count, sizeof count);
    }
    tearDownStream();
    position_ = capturedBytes_ / format().blockAlign();
}

int WaveDevice::stop(std::optional<qint64> pressedAtUs) {
    if (mode_ == Mode::Playing || playback_.playing())
        stopPlayback();
    if (capturer_.joinable())
        stopCapture(pressedAtUs.value_or(steadyUs()));
    mode_ = Mode::Stopped;
    return failure_.exchange(mci::kOk);
}

// Saving ---------------------------------------------------------------------------------------

namespace {

// The process's file mode creation mask, read without changing it.
mode_t currentUmask() {
    // A /proc file reports no size, so it is read to its end rather than line by line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return static_cast<mode_t>(line.mid(6).trimmed().toUInt(nullptr, 8));
    return 022;
}

} // namespace

int saveCaptureFile(const QString& spool, const QString& path, const WaveFormat& format) {
    const QFileInfo target(path);
    if (path.isEmpty() || !target.absoluteDir().exists())
        return mci::kFileNotSaved;
    // The new file is made beside the target and put in its place only when complete, so a
    // failed save never destroys the file that was there. It is listed among the spools.
    PartialFile partial(target.absoluteFilePath(), QFileInfo(spool).absolutePath());
    if (!QFileInfo::exists(spool) || QFileInfo(spool).size() == 0) {
        const int fd = partial.create();
        if (fd < 0)
            return mci::kFileNotSaved;
        SF_INFO info{};
        info.samplerate = format.sampleRate;
        info.channels = format.channels;
        info.format =
            SF_FORMAT_WAV | (format.bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
        SNDFILE* empty = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
        const bool made = empty && sf_close(empty) == 0;
        if (::close(fd) != 0 || !made)
            return mci::kFileNotSaved;
    } else if (!partial.linkTo(spool) && !partial.copyFrom(spool)) {
        // No link across file systems: a copy, which a full disk can cut short.
        return mci::kFileNotSaved;
    }
    // The spool is private to the program; a saved recording is an ordinary file of the user's,
    // whether it was linked, copied or made empty.
    ::chmod(nativePath(partial.path()).constData(), 0666 & ~currentUmask());
    return partial.putInPlace() ? mci::kOk : mci::kFileNotSaved;
}

int WaveDevice::save(const QString& path) {
    if (mode_ == Mode::Recording)
        return mci::kDeviceBusy;
    const int result = saveCaptureFile(spoolPath_, path, format());
    if (result == mci::kOk)
        savedBytes_ = capturedBytes_.load();
    return result;
}

bool WaveDevice::holdsUnsavedSound() const {
    return capturedBytes_ > savedBytes_;
}

// Playback -------------------------------------------------------------------------------------

int WaveDevice::play(qint64 fromMs) {
    if (mode_ == Mode::Recording)
        return mci::kDeviceBusy;
    stopPlayback();
    const WaveFormat format = this->format();
    const qint64 fromFrame = fromMs * format.sampleRate / 1000;
    if (fromMs < 0 || fromFrame > lengthFrames())
        return mci::kOutOfRange;
    const qint64 before = position_.exchange(fromFrame);
    mode_ = Mode::Playing;
    const int started = playback_.start(
        spoolPath_, fromFrame, [this](qint64 frame) { position_ = frame; },
        [this] {
            Mode playing = Mode::Playing;
            mode_.compare_exchange_strong(playing, Mode::Stopped);
        });
    if (started != mci::kOk) {
        mode_ = Mode::Stopped;
        position_ = before;
    }
    return started;
}

void WaveDevice::stopPlayback() {
    playback_.stop();
    Mode playing = Mode::Playing;
    mode_.compare_exchange_strong(playing, Mode::Stopped);
}

} // namespace quillora
