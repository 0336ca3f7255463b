#include "platform/mci/wave_device.h"

#include "platform/mci/mci.h"
#include "platform/mci/sound_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>
#include <sndfile.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillora {

namespace {

// The capture is taken in batches of about this much sound: few wake-ups, few writes.
constexpr int kBatchMs = 250;

qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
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

int sndfileFormatOf(const WaveFormat& format) {
    // RF64 with automatic downgrade: a plain WAV unless the capture passes 4 GiB.
    return SF_FORMAT_RF64 | (format.bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
}

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

} // namespace

bool WaveFormat::supported() const {
    return (bitsPerSample == 8 || bitsPerSample == 16) && (channels == 1 || channels == 2) &&
           sampleRate >= 6000 && sampleRate <= 44100;
}

WaveDevice::WaveDevice(QString source, QString spoolFolder)
    : source_(std::move(source)), spoolPath_(newSpoolPath(spoolFolder)),
      stopSignal_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Without the signal a stop is still seen, at the end of the batch being gathered.
    if (stopSignal_ < 0)
        qCWarning(soundLog) << "no stop signal for the capture:" << std::strerror(errno);
    lockSpool();
}

WaveDevice::~WaveDevice() {
    stopPlayback();
    stopCapture();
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

int WaveDevice::record() {
    if (mode_ == Mode::Recording)
        return mci::kOk;
    if (mode_ == Mode::Playing)
        stopPlayback();
    if (capturer_.joinable()) // a capture whose source went away: finish it first
        stopCapture();
    const int opened = openSpoolForWriting();
    if (opened != mci::kOk)
        return opened;
    const int started = startCapture();
    if (started != mci::kOk) {
        tearDownStream();
        sf_close(spool_);
        spool_ = nullptr;
        return started;
    }
    failure_ = mci::kOk;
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
        SF_INFO info{};
        info.samplerate = format.sampleRate;
        info.channels = format.channels;
        info.format = sndfileFormatOf(format);
        spool_ = sf_open(nativePath(spoolPath_).constData(), SFM_WRITE, &info);
        if (!spool_)
            return mci::kFileNotSaved;
        sf_command(spool_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
        return mci::kOk;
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
    SF_INFO existing{};
    spool_ = sf_open(nativePath(spoolPath_).constData(), SFM_RDWR, &existing);
    if (!spool_)
        return mci::kFileNotSaved;
    sf_seek(spool_, 0, SEEK_END);
    return mci::kOk;
}

// The capture thread runs the sound server connection. It does not wake for every fragment the
// server sends: while it is idle it lets a batch of fragments gather in the connection, then takes
// them all at once and writes them. The cost of a recording is its wake-ups, not its bytes.
void WaveDevice::captureLoop() {
    pa_mainloop_set_poll_func(
        mainloop_,
        [](pollfd* fds, unsigned long count, int timeout, void* self) {
            return static_cast<WaveDevice*>(self)->batchedPoll(fds, count, timeout);
        },
        this);
    int result = 0;
    pa_mainloop_run(mainloop_, &result);
    writeBatch();
    sf_close(spool_);
    spool_ = nullptr;
}

int WaveDevice::batchedPoll(pollfd* fds, unsigned long count, int timeout) {
    // A stop ends the loop after this round, even while fragments keep coming.
    if (stopRequested_)
        pa_mainloop_quit(mainloop_, 0);
    const int ready = ::poll(fds, count, 0);
    if (ready != 0 || stopRequested_)
        return ready; // fragments or the server's messages are waiting: take them now
    writeBatch();
    // Idle: let the next batch gather, waking early only to stop. The wait never outlasts a
    // batch, so that a stop is seen even when the connection is gone.
    pollfd stop{stopSignal_, POLLIN, 0};
    const int wait = timeout < 0 ? kBatchMs : std::min(timeout, kBatchMs);
    if (::poll(&stop, 1, wait) > 0)
        pa_mainloop_quit(mainloop_, 0);
    return ::poll(fds, count, 0);
}

void WaveDevice::writeBatch() {
    const auto size = static_cast<sf_count_t>(batch_.size());
    lastTakeMs_ = steadyMs();
    if (size == 0)
        return;
    capturedBytes_ += size;
    if (failure_ != mci::kFileWriteFailed) {
        const sf_count_t written = sf_write_raw(spool_, batch_.data(), size);
        writtenBytes_ += std::max<sf_count_t>(written, 0);
        if (written != size)
            cutToWholeFrames(); // the disk is full: keep what was written, in whole frames
        // A header kept current with every batch leaves a playable file, short of at most a
        // batch, should the program end unexpectedly.
        sf_command(spool_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
        if (written != size)
            fail(mci::kFileWriteFailed);
    }
    batch_.clear();
}

// A write cut short can leave part of a frame at the end: it goes, so that the file holds exactly
// the sound its header and the length say.
void WaveDevice::cutToWholeFrames() {
    const qint64 partial = writtenBytes_ % captureFormat_.blockAlign();
    struct stat info {};
    if (partial == 0 || ::stat(nativePath(spoolPath_).constData(), &info) != 0)
        return;
    if (::truncate(nativePath(spoolPath_).constData(), info.st_size - partial) == 0)
        writtenBytes_ -= partial;
}

// Runs on the capture thread for each fragment: only copies it into the batch.
void WaveDevice::onStreamReadable() {
    const auto blockAlign = static_cast<size_t>(captureFormat_.blockAlign());
    while (pa_stream_readable_size(stream_) > 0) {
        const void* data = nullptr;
        size_t size = 0;
        if (pa_stream_peek(stream_, &data, &size) < 0 || size == 0)
            return;
        if (mode_ == Mode::Recording) {
            const size_t whole = size - size % blockAlign;
            const size_t at = batch_.size();
            batch_.resize(at + whole);
            if (data)
                std::memcpy(batch_.data() + at, data, whole);
            else // a hole in the stream: silence
                std::memset(batch_.data() + at, captureFormat_.bitsPerSample == 8 ? 0x80 : 0,
                            whole);
        }
        pa_stream_drop(stream_);
    }
}

// Connects on the calling thread, which waits until the stream records; the capture thread
// takes the connection over from there.
int WaveDevice::startCapture() {
    mainloop_ = pa_mainloop_new();
    if (!mainloop_)
        return mci::kCannotLoadDriver;
    context_ = pa_context_new(pa_mainloop_get_api(mainloop_), "Quillora");
    if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return mci::kCannotLoadDriver;
    pa_context_state_t state;
    while ((state = pa_context_get_state(context_)) != PA_CONTEXT_READY &&
           PA_CONTEXT_IS_GOOD(state))
        if (pa_mainloop_iterate(mainloop_, 1, nullptr) < 0)
            return mci::kCannotLoadDriver;
    if (state != PA_CONTEXT_READY)
        return mci::kCannotLoadDriver;

    const WaveFormat format = captureFormat_ = this->format();
    const pa_sample_spec spec = sampleSpecOf(format);
    stream_ = pa_stream_new(context_, "Recording", &spec, nullptr);
    pa_stream_set_read_callback(
        stream_,
        [](pa_stream*, size_t, void* self) { static_cast<WaveDevice*>(self)->onStreamReadable(); },
        this);
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* self) { static_cast<WaveDevice*>(self)->onStreamState(); },
        this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize =
        static_cast<uint32_t>(format.blockAlign() * format.sampleRate * kBatchMs / 1000);
    const QByteArray source = source_.toUtf8();
    // A source chosen by name stays that source: when it goes away the recording ends, keeping
    // what came before. The default monitor follows the default output as it changes.
    const bool named = !source_.startsWith(QLatin1String("@DEFAULT"));
    const auto flags = named ? PA_STREAM_DONT_MOVE : PA_STREAM_NOFLAGS;
    if (pa_stream_connect_record(stream_, source.isEmpty() ? nullptr : source.constData(), &attr,
                                 flags) < 0)
        return mci::kCannotLoadDriver;
    pa_stream_state_t streamState;
    while ((streamState = pa_stream_get_state(stream_)) != PA_STREAM_READY &&
           PA_STREAM_IS_GOOD(streamState))
        if (pa_mainloop_iterate(mainloop_, 1, nullptr) < 0)
            return mci::kCannotLoadDriver;
    return streamState == PA_STREAM_READY ? mci::kOk : mci::kCannotLoadDriver;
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
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (mainloop_) {
        pa_mainloop_free(mainloop_);
        mainloop_ = nullptr;
    }
}

// The capture thread takes what was delivered before it ends; the connection goes after it.
void WaveDevice::stopCapture() {
    if (capturer_.joinable()) {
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

int WaveDevice::stop() {
    if (mode_ == Mode::Playing || player_.joinable())
        stopPlayback();
    if (capturer_.joinable())
        stopCapture();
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
    // failed save never destroys the file that was there.
    const QString partial = target.absoluteDir().filePath(
        QStringLiteral(".%1.quillora-partial").arg(target.fileName()));
    QFile::remove(partial);
    if (!QFileInfo::exists(spool) || QFileInfo(spool).size() == 0) {
        SF_INFO info{};
        info.samplerate = format.sampleRate;
        info.channels = format.channels;
        info.format =
            SF_FORMAT_WAV | (format.bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
        SNDFILE* empty = sf_open(nativePath(partial).constData(), SFM_WRITE, &info);
        if (!empty)
            return mci::kFileNotSaved;
        sf_close(empty);
    } else if (::link(nativePath(spool).constData(), nativePath(partial).constData()) != 0 &&
               !QFile::copy(spool, partial)) {
        // No link across file systems: a copy, which a full disk can cut short.
        QFile::remove(partial);
        return mci::kFileNotSaved;
    }
    // The spool is private to the program; a saved recording is an ordinary file of the user's,
    // whether it was linked, copied or made empty.
    ::chmod(nativePath(partial).constData(), 0666 & ~currentUmask());
    if (::rename(nativePath(partial).constData(),
                 nativePath(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(partial);
        return mci::kFileNotSaved;
    }
    return mci::kOk;
}

int WaveDevice::save(const QString& path) {
    if (mode_ == Mode::Recording)
        return mci::kDeviceBusy;
    return saveCaptureFile(spoolPath_, path, format());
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
    SF_INFO info{};
    SNDFILE* file = sf_open(nativePath(spoolPath_).constData(), SFM_READ, &info);
    if (!file)
        return mci::kFileNotFound;
    const pa_sample_spec spec = sampleSpecOf(format);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(format.blockAlign() * format.sampleRate / 5); // 200 ms
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    int error = 0;
    pa_simple* out = pa_simple_new(nullptr, "Quillora", PA_STREAM_PLAYBACK, nullptr, "Playback",
                                   &spec, nullptr, &attr, &error);
    if (!out) {
        sf_close(file);
        return mci::kCannotLoadDriver;
    }
    sf_seek(file, fromFrame, SEEK_SET);
    position_ = fromFrame;
    playerStop_ = false;
    mode_ = Mode::Playing;
    player_ = std::thread([this, file, out, fromFrame] { playLoop(file, out, fromFrame); });
    return mci::kOk;
}

void WaveDevice::playLoop(sf_private_tag* file, pa_simple* out, qint64 fromFrame) {
    const WaveFormat format = this->format();
    // Whole frames: raw reads must keep to the frame size.
    std::vector<char> buffer(static_cast<size_t>(format.blockAlign() * (format.sampleRate / 20)));
    qint64 played = fromFrame;
    int error = 0;
    while (!playerStop_) {
        const sf_count_t got =
            sf_read_raw(file, buffer.data(), static_cast<sf_count_t>(buffer.size()));
        if (got <= 0)
            break;
        if (pa_simple_write(out, buffer.data(), static_cast<size_t>(got), &error) < 0)
            break;
        played += got / format.blockAlign();
        position_ = played;
    }
    if (playerStop_)
        pa_simple_flush(out, &error);
    else
        pa_simple_drain(out, &error);
    pa_simple_free(out);
    sf_close(file);
    Mode playing = Mode::Playing;
    mode_.compare_exchange_strong(playing, Mode::Stopped);
}

void WaveDevice::stopPlayback() {
    playerStop_ = true;
    if (player_.joinable())
        player_.join();
    Mode playing = Mode::Playing;
    mode_.compare_exchange_strong(playing, Mode::Stopped);
}

} // namespace quillora
