// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

namespace quillora {

// Plays a sound file (anything libsndfile reads) through the sound server's default sink on a
// thread of its own, from a frame on, to its end or until stopped.
class WavePlayback {
public:
    WavePlayback() = default;
    ~WavePlayback(); // stops
    WavePlayback(const WavePlayback&) = delete;
    WavePlayback& operator=(const WavePlayback&) = delete;

    // Called on the playing thread: the frame reached after each block written, and once playing
    // ended on its own (the file's end, or the sound server gone), not when stopped.
    using Progress = std::function<void(qint64 frame)>;
    using Ended = std::function<void()>;
    // An error number of the media control interface: kFileNotFound when the file cannot be
    // read, kOutOfRange when it is shorter than fromFrame, kCannotLoadDriver without a server.
    int start(const QString& path, qint64 fromFrame, Progress progress = {}, Ended ended = {});
    // Returns once the sound has stopped; what was written but not played is dropped.
    void stop();
    bool playing() const { return running_; }

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
};

} // namespace quillora
