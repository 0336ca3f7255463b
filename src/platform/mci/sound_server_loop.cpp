// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/sound_server_loop.h"

#include <algorithm>
#include <climits>
#include <ctime>

namespace quillora {

struct SoundServerLoop::IoEvent {
    SoundServerLoop* loop;
    int fd;
    pa_io_event_flags_t events;
    pa_io_event_cb_t callback;
    void* userdata;
    pa_io_event_destroy_cb_t destroy = nullptr;
    bool freed = false;
};

struct SoundServerLoop::TimeEvent {
    SoundServerLoop* loop;
    bool armed;
    struct timeval when; // Unix time: the library gives foreign loops wall-clock times
    pa_time_event_cb_t callback;
    void* userdata;
    pa_time_event_destroy_cb_t destroy = nullptr;
    bool freed = false;
};

struct SoundServerLoop::DeferEvent {
    SoundServerLoop* loop;
    bool enabled;
    pa_defer_event_cb_t callback;
    void* userdata;
    pa_defer_event_destroy_cb_t destroy = nullptr;
    bool freed = false;
};

namespace {

using Loop = SoundServerLoop;

// The constructor puts this loop in the interface's userdata field, so every interface function
// finds its loop this way.
Loop* loopOf(pa_mainloop_api* api) {
    return static_cast<Loop*>(api->userdata);
}

// A handle given to the library is the address of the loop's own event record, cast back here; the
// library never looks inside it.
Loop::IoEvent* of(pa_io_event* event) {
    return reinterpret_cast<Loop::IoEvent*>(event);
}

Loop::TimeEvent* of(pa_time_event* event) {
    return reinterpret_cast<Loop::TimeEvent*>(event);
}

Loop::DeferEvent* of(pa_defer_event* event) {
    return reinterpret_cast<Loop::DeferEvent*>(event);
}

// Timers are compared on the wall clock, matching the times the library puts into TimeEvent::when.
long long unixMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

long long microsecondsOf(const struct timeval& time) {
    return static_cast<long long>(time.tv_sec) * 1'000'000 + time.tv_usec;
}

// Only these four conditions are passed between the library's flags and poll(); any other bit is
// dropped either way.
short pollEventsOf(pa_io_event_flags_t flags) {
    return static_cast<short>(
        ((flags & PA_IO_EVENT_INPUT) ? POLLIN : 0) | ((flags & PA_IO_EVENT_OUTPUT) ? POLLOUT : 0) |
        ((flags & PA_IO_EVENT_HANGUP) ? POLLHUP : 0) | ((flags & PA_IO_EVENT_ERROR) ? POLLERR : 0));
}

pa_io_event_flags_t flagsOf(short revents) {
    return static_cast<pa_io_event_flags_t>(((revents & POLLIN) ? PA_IO_EVENT_INPUT : 0) |
                                            ((revents & POLLOUT) ? PA_IO_EVENT_OUTPUT : 0) |
                                            ((revents & POLLHUP) ? PA_IO_EVENT_HANGUP : 0) |
                                            ((revents & POLLERR) ? PA_IO_EVENT_ERROR : 0));
}

} // namespace

// The interface's functions, given to the library: they only note what it asks for.
struct LoopInterface {
    // The unique_ptr keeps each record in place when the vector grows, so the returned handle
    // stays valid until removeFreed takes the record.
    static pa_io_event* ioNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t events,
                              pa_io_event_cb_t callback, void* userdata) {
        Loop* loop = loopOf(api);
        loop->io_.push_back(
            std::make_unique<Loop::IoEvent>(Loop::IoEvent{loop, fd, events, callback, userdata}));
        return reinterpret_cast<pa_io_event*>(loop->io_.back().get());
    }
    static void ioEnable(pa_io_event* event, pa_io_event_flags_t events) {
        of(event)->events = events;
    }
    // Freeing only marks the record: a callback may free its own or another event mid-round, and
    // the record must outlive the pointers the round still holds.
    static void ioFree(pa_io_event* event) { of(event)->freed = true; }
    static void ioSetDestroy(pa_io_event* event, pa_io_event_destroy_cb_t destroy) {
        of(event)->destroy = destroy;
    }

    // A null time makes a timer that waits unarmed until timeRestart gives it one.
    static pa_time_event* timeNew(pa_mainloop_api* api, const struct timeval* when,
                                  pa_time_event_cb_t callback, void* userdata) {
        Loop* loop = loopOf(api);
        loop->timers_.push_back(std::make_unique<Loop::TimeEvent>(
            Loop::TimeEvent{loop, when != nullptr, when ? *when : timeval{}, callback, userdata}));
        return reinterpret_cast<pa_time_event*>(loop->timers_.back().get());
    }
    static void timeRestart(pa_time_event* event, const struct timeval* when) {
        of(event)->armed = when != nullptr;
        if (when)
            of(event)->when = *when;
    }
    static void timeFree(pa_time_event* event) { of(event)->freed = true; }
    static void timeSetDestroy(pa_time_event* event, pa_time_event_destroy_cb_t destroy) {
        of(event)->destroy = destroy;
    }

    static pa_defer_event* deferNew(pa_mainloop_api* api, pa_defer_event_cb_t callback,
                                    void* userdata) {
        Loop* loop = loopOf(api);
        // A new deferred event starts enabled, so the next round runs it.
        loop->deferred_.push_back(
            std::make_unique<Loop::DeferEvent>(Loop::DeferEvent{loop, true, callback, userdata}));
        return reinterpret_cast<pa_defer_event*>(loop->deferred_.back().get());
    }
    static void deferEnable(pa_defer_event* event, int enabled) {
        of(event)->enabled = enabled != 0;
    }
    static void deferFree(pa_defer_event* event) { of(event)->freed = true; }
    static void deferSetDestroy(pa_defer_event* event, pa_defer_event_destroy_cb_t destroy) {
        of(event)->destroy = destroy;
    }

    // The interface's return value is ignored; quitting only sets the flag.
    static void quit(pa_mainloop_api* api, int) { loopOf(api)->quit(); }
};

// The initialisers follow the field order of pa_mainloop_api: userdata first, then the io, time
// and defer functions, then quit.
SoundServerLoop::SoundServerLoop()
    : api_{this,
           &LoopInterface::ioNew,
           &LoopInterface::ioEnable,
           &LoopInterface::ioFree,
           &LoopInterface::ioSetDestroy,
           &LoopInterface::timeNew,
           &LoopInterface::timeRestart,
           &LoopInterface::timeFree,
           &LoopInterface::timeSetDestroy,
           &LoopInterface::deferNew,
           &LoopInterface::deferEnable,
           &LoopInterface::deferFree,
           &LoopInterface::deferSetDestroy,
           &LoopInterface::quit} {}

SoundServerLoop::~SoundServerLoop() {
    // Every event still there ends with the loop, freed or not, and its owner is told once.
    for (const auto& event : io_)
        event->freed = true;
    for (const auto& event : timers_)
        event->freed = true;
    for (const auto& event : deferred_)
        event->freed = true;
    // The destroy callbacks run here, while the loop's members still exist.
    removeFreed();
}

int SoundServerLoop::pollTimeoutMs() const {
    if (std::any_of(deferred_.begin(), deferred_.end(),
                    [](const auto& event) { return event->enabled && !event->freed; }))
        return 0;
    long long earliest = LLONG_MAX;
    for (const auto& timer : timers_)
        if (timer->armed && !timer->freed)
            earliest = std::min(earliest, microsecondsOf(timer->when));
    if (earliest == LLONG_MAX)
        return -1;
    const long long wait = earliest - unixMicroseconds();
    return wait <= 0 ? 0 : static_cast<int>(std::min<long long>((wait + 999) / 1000, INT_MAX));
}

void SoundServerLoop::iterate(const Poll& poll) {
    // Once quit, a round neither polls nor runs anything.
    if (quit_)
        return;
    // fds and owners match by index; freed io events are left out of the poll.
    std::vector<pollfd> fds;
    std::vector<IoEvent*> owners;
    for (const auto& event : io_) {
        if (event->freed)
            continue;
        fds.push_back(pollfd{event->fd, pollEventsOf(event->events), 0});
        owners.push_back(event.get());
    }
    // The timeout is 0 while deferred work is enabled, so the poll only samples the descriptors; a
    // negative result runs no descriptor callbacks.
    const int ready = poll(fds.data(), fds.size(), pollTimeoutMs());
    // As the library's own loop does: deferred work goes before anything else, and the rest
    // waits for the next round.
    if (std::any_of(deferred_.begin(), deferred_.end(),
                    [](const auto& event) { return event->enabled && !event->freed; })) {
        // In this case the poll results are dropped and the descriptors are polled again next
        // round.
        runDeferred();
    } else {
        runTimers();
        if (ready > 0)
            runReady(fds, owners);
    }
    // Records are taken only after every callback of the round, so the raw pointers in owners
    // never dangle.
    removeFreed();
}

// By index: the callbacks may add events, which run in a later round.
void SoundServerLoop::runDeferred() {
    // A callback that adds an event can grow the vector, but the unique_ptr keeps each record
    // where it is, so the pointer taken below stays valid.
    const size_t count = deferred_.size();
    // Each loop stops at once when a callback asks to quit.
    for (size_t i = 0; i < count && !quit_; ++i) {
        DeferEvent* event = deferred_[i].get();
        if (event->enabled && !event->freed)
            event->callback(&api_, reinterpret_cast<pa_defer_event*>(event), event->userdata);
    }
}

void SoundServerLoop::runTimers() {
    // One reading of the clock for the whole pass: a timer counts as due when its time is at or
    // before this moment.
    const long long now = unixMicroseconds();
    const size_t count = timers_.size();
    for (size_t i = 0; i < count && !quit_; ++i) {
        TimeEvent* timer = timers_[i].get();
        if (!timer->armed || timer->freed || microsecondsOf(timer->when) > now)
            continue;
        // Disarming before the callback lets the callback rearm it through timeRestart without the
        // disarm undoing that.
        timer->armed = false; // a timer runs once unless restarted
        // The callback gets a copy, so restarting the timer inside it cannot change the time it
        // was handed.
        const struct timeval when = timer->when;
        timer->callback(&api_, reinterpret_cast<pa_time_event*>(timer), &when, timer->userdata);
    }
}

void SoundServerLoop::runReady(const std::vector<pollfd>& fds,
                               const std::vector<IoEvent*>& owners) {
    for (size_t i = 0; i < fds.size() && !quit_; ++i) {
        IoEvent* event = owners[i];
        // An event freed by an earlier callback of this round is skipped even if its descriptor is
        // ready.
        if (fds[i].revents == 0 || event->freed)
            continue;
        event->callback(&api_, reinterpret_cast<pa_io_event*>(event), event->fd,
                        flagsOf(fds[i].revents), event->userdata);
    }
}

namespace {

// Takes the freed events out of events, then tells their owners: what an owner does then cannot
// disturb the list.
template <typename Event, typename Handle>
void removeFreedEvents(pa_mainloop_api* api, std::vector<std::unique_ptr<Event>>& events,
                       Handle handle) {
    // Moving each freed record out leaves a null pointer in its slot; the erase then removes
    // exactly those slots and keeps the order of the rest.
    std::vector<std::unique_ptr<Event>> freed;
    for (auto& event : events)
        if (event->freed)
            freed.push_back(std::move(event));
    std::erase(events, nullptr);
    // The records in freed are destroyed only when the function returns, so each handle passed to
    // its destroy callback still points at a live record.
    for (const auto& event : freed)
        if (event->destroy)
            event->destroy(api, handle(event.get()), event->userdata);
}

} // namespace

// Freed events go once nothing runs them any more.
void SoundServerLoop::removeFreed() {
    removeFreedEvents(&api_, io_,
                      [](IoEvent* event) { return reinterpret_cast<pa_io_event*>(event); });
    removeFreedEvents(&api_, timers_,
                      [](TimeEvent* event) { return reinterpret_cast<pa_time_event*>(event); });
    removeFreedEvents(&api_, deferred_,
                      [](DeferEvent* event) { return reinterpret_cast<pa_defer_event*>(event); });
}

} // namespace quillora
