// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/mci/wave_playback.h"
#include "platform/mci/wave_spool.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct pa_context;
struct pa_stream;
struct pollfd;

namespace quillora {

class SoundServerLoop;

// Saves a finished capture spool as the WAV file path: a hard link where the file system allows,
// a copy elsewhere, put in place of an existing file only once complete. An absent or empty spool
// saves an empty WAV of the format.
int saveCaptureFile(const QString& spool, const QString& path, const WaveFormat& format);

// The clock of the press times given to WaveDevice::record() and stop(): the steady clock in
// microseconds.
qint64 steadyUs();

// One wave-audio device: a capture recorded from a sound server source into a spool file on disk,
// saved as WAV and played back through the sound server. Audio runs on the device's own threads;
// every method returns when its work is done or under way.
class WaveDevice {
public:
    enum class Mode { Stopped, Recording, Playing };

    // source: the sound server source to record ("@DEFAULT_MONITOR@" for what the speakers play).
    // spoolFolder: where the capture is kept while the device is open.
    // plainWaveLimit: the most sound the spool holds as a plain WAV file before it becomes RF64.
    // The spool is locked while the device has it, so that a later run never mistakes it for the
    // capture of a run that ended without cleaning up.
    WaveDevice(QString source, QString spoolFolder, qint64 plainWaveLimit = kPlainWaveLimit);
    ~WaveDevice(); // stops; keeps a capture not saved as a left recording unless discarded
    WaveDevice(const WaveDevice&) = delete;
    WaveDevice& operator=(const WaveDevice&) = delete;

    Mode mode() const;
    WaveFormat format() const;
    // The format of a capture: set before anything is recorded.
    int setFormat(const WaveFormat& format);
    void seekToStart();

    // Records from the moment of the press, pressedAtUs on the steady clock (microseconds), which
    // the caller may handle a while after it happened; from now when not given. A press later
    // than now counts as now.
    int record(std::optional<qint64> pressedAtUs = std::nullopt);
    // Stops; the capture ends at the moment of the press, as for record. The result says what
    // ended a recording before it was asked to stop (once): kHardwareError when the source or
    // the sound server went away, kFileWriteFailed when the spool could not be written. What was
    // written before stays, and the length is what the file holds.
    int stop(std::optional<qint64> pressedAtUs = std::nullopt);
    int save(const QString& path);
    // Sound was recorded since the capture was last saved.
    bool holdsUnsavedSound() const;
    // The capture goes with the device, saved or not.
    void discard() { discarded_ = true; }
    int play(qint64 fromMs);

    // True once after the sound server dropped sound because the capture fell behind; the gap
    // is silence in the capture.
    bool takeOverflow();

    // The loudest sample recorded since the last call, 0 to 1 of full scale: for a level meter,
    // once asked for (the sound is not looked at otherwise).
    void watchLevel() { levelWatched_ = true; }
    double takePeakLevel();

    qint64 lengthFrames() const;
    qint64 positionFrames() const;
    QString spoolPath() const { return spoolPath_; }

private:
    int startCapture();
    void stopCapture(qint64 pressedAtUs);
    void captureLoop();
    int batchedPoll(pollfd* fds, unsigned long count, int timeout);
    void writeBatch();
    void cutToWholeFrames();
    int openSpoolForWriting();
    void stopPlayback();
    void takeWaitingSound();
    void placeFragment(const void* data, qint64 size, qint64 playedAtUs);
    void appendToBatch(const void* data, qint64 size);
    void notePeak(const void* data, qint64 size);
    void settleFragment(const void* data, qint64 size, qint64 playedAtUs);
    qint64 settledLength(qint64 firstPlayedAtUs) const;
    void laySettlingSound();
    void beginDrain();
    void cutTakeAt(qint64 bytes);
    bool drained() const;
    void fillTakeToStop();
    bool playedAtReadPosition(qint64* playedAtUs) const;
    void watchMonitorHold();
    void askMonitorHold();
    qint64 bytesForUs(qint64 us) const;
    void onStreamState();
    void onOverflow();
    void tearDownStream();
    void fail(int failure);
    void lockSpool();

    const QString source_;
    const QString spoolPath_;
    const qint64 plainWaveLimit_;
    WaveFormat format_;

    mutable std::mutex mutex_;
    std::atomic<Mode> mode_{Mode::Stopped};
    std::atomic<qint64> capturedBytes_{0};      // taken from the server
    mutable std::atomic<qint64> shownBytes_{0}; // the length last reported while recording
    std::atomic<qint64> lastTakeMs_{0};         // when the last batch was taken
    std::atomic<qint64> position_{0};           // frames
    std::atomic<int> failure_{0}; // what ended the recording early, as an error number
    int spoolLock_ = -1;
    qint64 savedBytes_ = 0; // the length of the capture when it was last saved
    bool discarded_ = false;

    // The capture thread's own, while it runs.
    std::unique_ptr<SoundServerLoop> loop_;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::unique_ptr<WaveSpool> spool_;
    WaveFormat captureFormat_;
    std::vector<char> batch_;
    qint64 writtenBytes_ = 0; // on disk
    std::thread capturer_;
    std::atomic<bool> stopRequested_{false};
    // The timeline: the sound server's timing says when each fragment played, so the spool holds
    // what played between the record and stop presses, at its place in time, not what sat in
    // buffers.
    qint64 recordPressUs_ = 0;            // steady clock, set before the capture thread starts
    std::atomic<qint64> stopPressUs_{0};  // steady clock, set before the stop is signalled
    qint64 takeBytes_ = 0;                // placed in the capture since the record press
    qint64 stopAtBytes_ = -1;             // where the stop press falls, once the stop is seen
    bool resync_ = false;                 // the next fragment is placed by its time
    std::atomic<bool> overflowed_{false}; // sound was dropped since last asked
    std::atomic<bool> levelWatched_{false};
    std::atomic<int> peak_{0};      // the loudest sample since last asked, of 32768
    qint64 drainDeadlineUs_ = 0;    // the stop waits no longer than this
    qint64 monitorHoldUs_ = 0;      // how long the source holds sound back, see askMonitorHold
    bool monitorHoldKnown_ = false; // the server answered the last question about it
    uint32_t monitoredSink_ = UINT32_MAX; // the sink whose monitor is recorded, if any
    // While the stream's timing settles: its sound so far, when its first byte played (the latest
    // word and the one the spool is laid out by), how much of it the spool holds, and where this
    // recording began in the spool.
    bool settling_ = false;
    std::vector<char> settleSound_;
    qint64 firstPlayedAtUs_ = 0;
    qint64 laidFirstPlayedAtUs_ = 0;
    qint64 laidBytes_ = 0;
    qint64 segmentStartBytes_ = 0;
    const int stopSignal_; // an eventfd that wakes the capture thread to stop

    WavePlayback playback_;
};

} // namespace quillora
