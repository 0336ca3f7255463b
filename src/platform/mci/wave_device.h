#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_simple;
struct sf_private_tag;

namespace quillora {

struct WaveFormat {
    int bitsPerSample = 16; // 8 (unsigned) or 16
    int channels = 2;       // 1 or 2
    int sampleRate = 44100; // 6000 to 44100

    int blockAlign() const { return bitsPerSample * channels / 8; }
    bool supported() const;
};

// Saves a finished capture spool as the WAV file path: a hard link where the file system allows,
// a copy elsewhere, put in place of an existing file only once complete. An absent or empty spool
// saves an empty WAV of the format.
int saveCaptureFile(const QString& spool, const QString& path, const WaveFormat& format);

// One wave-audio device: a capture recorded from a sound server source into a spool file on disk,
// saved as WAV and played back through the sound server. Audio runs on the device's own threads;
// every method returns when its work is done or under way.
class WaveDevice {
public:
    enum class Mode { Stopped, Recording, Playing };

    // source: the sound server source to record ("@DEFAULT_MONITOR@" for what the speakers play).
    // spoolFolder: where the capture is kept while the device is open.
    WaveDevice(QString source, QString spoolFolder);
    ~WaveDevice(); // stops, and discards the capture
    WaveDevice(const WaveDevice&) = delete;
    WaveDevice& operator=(const WaveDevice&) = delete;

    Mode mode() const;
    WaveFormat format() const;
    // The format of a capture: set before anything is recorded.
    int setFormat(const WaveFormat& format);
    void seekToStart();

    int record();
    int stop();
    int save(const QString& path);
    int play(qint64 fromMs);

    qint64 lengthFrames() const;
    qint64 positionFrames() const;
    QString spoolPath() const { return spoolPath_; }

private:
    int startCapture();
    void stopCapture();
    void writeLoop();
    int openSpoolForWriting();
    void playLoop(sf_private_tag* file, pa_simple* out, qint64 fromFrame);
    void stopPlayback();
    void onStreamReadable();
    void onStreamState();
    void onContextState();
    void tearDownStream();

    const QString source_;
    const QString spoolPath_;
    WaveFormat format_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<char> pending_; // received, not yet written
    size_t batchBytes_ = 0;
    bool batchFull_ = false;
    bool writerStop_ = false;
    std::atomic<Mode> mode_{Mode::Stopped};
    std::atomic<qint64> capturedBytes_{0}; // received from the server, written or not
    std::atomic<qint64> position_{0};      // frames
    std::atomic<bool> failed_{false};

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    sf_private_tag* spool_ = nullptr;
    std::thread writer_;

    std::thread player_;
    std::atomic<bool> playerStop_{false};
};

} // namespace quillora
