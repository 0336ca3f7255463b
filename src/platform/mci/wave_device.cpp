#include "platform/mci/wave_device.h"

#include "platform/mci/mci.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <chrono>
#include <cstring>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillora {

namespace {

constexpr auto kHeaderRefresh = std::chrono::seconds(2);
// The writer takes the capture in batches of about this much sound: few wake-ups, few writes.
constexpr int kBatchMs = 250;
constexpr auto kBatchWait = std::chrono::milliseconds(kBatchMs * 2);
constexpr int kFragmentMs = 80;

QString newSpoolPath(const QString& folder) {
    QDir().mkpath(folder);
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("capture-XXXXXX.wav")));
    file.setAutoRemove(false);
    file.open();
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
    : source_(std::move(source)), spoolPath_(newSpoolPath(spoolFolder)) {}

WaveDevice::~WaveDevice() {
    stopPlayback();
    stopCapture();
    QFile::remove(spoolPath_);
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
    return capturedBytes_ / format().blockAlign();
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
    if (writer_.joinable()) // a capture whose source went away: finish it first
        stopCapture();
    const int opened = openSpoolForWriting();
    if (opened != mci::kOk)
        return opened;
    failed_ = false;
    writerStop_ = false;
    batchBytes_ =
        static_cast<size_t>(format().blockAlign() * format().sampleRate * kBatchMs / 1000);
    pending_.reserve(batchBytes_ * 2);
    writer_ = std::thread([this] { writeLoop(); });
    const int started = startCapture();
    if (started != mci::kOk) {
        stopCapture();
        return started;
    }
    mode_ = Mode::Recording;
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
    }
    SF_INFO existing{};
    spool_ = sf_open(nativePath(spoolPath_).constData(), SFM_RDWR, &existing);
    if (!spool_)
        return mci::kFileNotSaved;
    sf_seek(spool_, 0, SEEK_END);
    return mci::kOk;
}

void WaveDevice::writeLoop() {
    auto lastHeader = std::chrono::steady_clock::now();
    std::vector<char> batch;
    for (;;) {
        bool stopping = false;
        {
            std::unique_lock lock(mutex_);
            // Woken when a batch is full, or to stop; otherwise the wait's end writes what came.
            wake_.wait_for(lock, kBatchWait, [this] { return writerStop_ || batchFull_; });
            batch.swap(pending_);
            batchFull_ = false;
            stopping = writerStop_;
        }
        const auto size = static_cast<sf_count_t>(batch.size());
        if (size > 0 && !failed_ && sf_write_raw(spool_, batch.data(), size) != size)
            failed_ = true; // the disk is full or gone: keep what was written
        batch.clear();
        const auto now = std::chrono::steady_clock::now();
        if (now - lastHeader >= kHeaderRefresh) {
            // A current header leaves a playable file should the program end unexpectedly.
            sf_command(spool_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
            lastHeader = now;
        }
        if (stopping)
            break;
    }
    sf_close(spool_);
    spool_ = nullptr;
}

int WaveDevice::startCapture() {
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_)
        return mci::kCannotLoadDriver;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Quillora");
    pa_context_set_state_callback(
        context_, [](pa_context*, void* self) { static_cast<WaveDevice*>(self)->onContextState(); },
        this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(mainloop_) < 0)
        return mci::kCannotLoadDriver;

    pa_threaded_mainloop_lock(mainloop_);
    pa_context_state_t state;
    while ((state = pa_context_get_state(context_)) != PA_CONTEXT_READY &&
           PA_CONTEXT_IS_GOOD(state))
        pa_threaded_mainloop_wait(mainloop_);
    if (state != PA_CONTEXT_READY) {
        pa_threaded_mainloop_unlock(mainloop_);
        return mci::kCannotLoadDriver;
    }
    const WaveFormat format = this->format();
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
        static_cast<uint32_t>(format.blockAlign() * format.sampleRate * kFragmentMs / 1000);
    const QByteArray source = source_.toUtf8();
    // A source chosen by name stays that source: when it goes away the recording ends, keeping
    // what came before. The default monitor follows the default output as it changes.
    const bool named = !source_.startsWith(QLatin1String("@DEFAULT"));
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | (named ? PA_STREAM_DONT_MOVE : PA_STREAM_NOFLAGS));
    int result = pa_stream_connect_record(stream_, source.isEmpty() ? nullptr : source.constData(),
                                          &attr, flags);
    pa_stream_state_t streamState = PA_STREAM_FAILED;
    if (result == 0) {
        while ((streamState = pa_stream_get_state(stream_)) != PA_STREAM_READY &&
               PA_STREAM_IS_GOOD(streamState))
            pa_threaded_mainloop_wait(mainloop_);
    }
    pa_threaded_mainloop_unlock(mainloop_);
    return streamState == PA_STREAM_READY ? mci::kOk : mci::kCannotLoadDriver;
}

void WaveDevice::onContextState() {
    pa_threaded_mainloop_signal(mainloop_, 0);
}

void WaveDevice::onStreamState() {
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && mode_ == Mode::Recording) {
        // The source went away: the capture keeps what came before.
        failed_ = true;
        mode_ = Mode::Stopped;
    }
    pa_threaded_mainloop_signal(mainloop_, 0);
}

// Runs on the sound server's thread: only copies the data and wakes the writer.
void WaveDevice::onStreamReadable() {
    const WaveFormat format = this->format();
    const int blockAlign = format.blockAlign();
    while (pa_stream_readable_size(stream_) > 0) {
        const void* data = nullptr;
        size_t size = 0;
        if (pa_stream_peek(stream_, &data, &size) < 0)
            return;
        if (size == 0)
            return;
        if (mode_ == Mode::Recording) {
            const size_t whole = size - size % static_cast<size_t>(blockAlign);
            bool full = false;
            {
                std::lock_guard lock(mutex_);
                const size_t at = pending_.size();
                pending_.resize(at + whole);
                if (data)
                    std::memcpy(pending_.data() + at, data, whole);
                else // a hole in the stream: silence
                    std::memset(pending_.data() + at, format.bitsPerSample == 8 ? 0x80 : 0, whole);
                capturedBytes_ += static_cast<qint64>(whole);
                full = batchFull_ = pending_.size() >= batchBytes_;
            }
            if (full)
                wake_.notify_one();
        }
        pa_stream_drop(stream_);
    }
}

void WaveDevice::tearDownStream() {
    if (!mainloop_)
        return;
    pa_threaded_mainloop_lock(mainloop_);
    if (stream_) {
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(mainloop_);
    pa_threaded_mainloop_stop(mainloop_);
    pa_threaded_mainloop_free(mainloop_);
    mainloop_ = nullptr;
}

void WaveDevice::stopCapture() {
    tearDownStream();
    if (writer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            writerStop_ = true;
        }
        wake_.notify_one();
        writer_.join();
    }
    position_ = lengthFrames();
}

int WaveDevice::stop() {
    const bool wasFailed = failed_;
    if (mode_ == Mode::Playing || player_.joinable())
        stopPlayback();
    if (writer_.joinable())
        stopCapture();
    mode_ = Mode::Stopped;
    return wasFailed ? mci::kHardwareError : mci::kOk;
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
