// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <poll.h>
#include <pulse/mainloop-api.h>
#include <vector>

namespace quillora {

// The event loop a sound server connection runs on, for one thread at a time. The client
// library's own loop wakes itself through a pipe whenever the connection switches its interest
// in reading on or off, which it does twice for every message it reads: two writes and a read
// more per fragment of sound, more than the recording's own work. Here those switches only
// change what the next poll waits for. Nothing wakes the loop from another thread: its owner's
// poll function waits for whatever else it needs.
class SoundServerLoop {
public:
    SoundServerLoop();
    ~SoundServerLoop(); // frees the events still there, telling their owners
    SoundServerLoop(const SoundServerLoop&) = delete;
    SoundServerLoop& operator=(const SoundServerLoop&) = delete;

    pa_mainloop_api* api() { return &api_; }

    // Waits for the descriptors the connection reads and writes, at most timeoutMs (-1: no
    // limit); returns what poll() returns.
    using Poll = std::function<int(pollfd* fds, nfds_t count, int timeoutMs)>;
    // One round: the deferred work, or else the timers that are due and the descriptors that are
    // ready, after waiting for them through poll as long as nothing is due.
    void iterate(const Poll& poll);
    // Asked through the interface (the library does not) or by the owner: iterate() does
    // nothing more until the loop is made anew.
    void quit() { quit_ = true; }
    bool quitting() const { return quit_; }

    struct IoEvent;
    struct TimeEvent;
    struct DeferEvent;

private:
    friend struct LoopInterface;
    int pollTimeoutMs() const;
    void runDeferred();
    void runTimers();
    void runReady(const std::vector<pollfd>& fds, const std::vector<IoEvent*>& owners);
    void removeFreed();

    pa_mainloop_api api_;
    std::vector<std::unique_ptr<IoEvent>> io_;
    std::vector<std::unique_ptr<TimeEvent>> timers_;
    std::vector<std::unique_ptr<DeferEvent>> deferred_;
    bool quit_ = false;
};

} // namespace quillora
