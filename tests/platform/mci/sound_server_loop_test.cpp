// SPDX-License-Identifier: GPL-3.0-or-later
// The event loop the capture's connection runs on, driven through the interface the sound
// server's client library uses, on a pipe.
#include "platform/mci/sound_server_loop.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

using namespace quillora;

namespace {

// What the loop ran, in order.
QStringList ran;

// Waits as the loop asks, but never longer than a tenth of a second: a test never hangs.
int shortPoll(pollfd* fds, nfds_t count, int timeoutMs) {
    return ::poll(fds, count, timeoutMs < 0 ? 100 : std::min(timeoutMs, 100));
}

void onReadable(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t events, void*) {
    char byte = 0;
    if (events & PA_IO_EVENT_INPUT && ::read(fd, &byte, 1) == 1)
        ran << QStringLiteral("read %1").arg(byte);
}

void onDeferred(pa_mainloop_api*, pa_defer_event*, void*) {
    ran << "deferred";
}

void onTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    ran << "timer";
}

template <typename Event> void onDestroyed(pa_mainloop_api*, Event*, void* name) {
    ran << QStringLiteral("destroyed %1").arg(static_cast<const char*>(name));
}

struct timeval inMs(int ms) {
    struct timeval now {};
    ::gettimeofday(&now, nullptr);
    const long long at = now.tv_sec * 1'000'000LL + now.tv_usec + ms * 1000LL;
    return timeval{static_cast<time_t>(at / 1'000'000), static_cast<suseconds_t>(at % 1'000'000)};
}

} // namespace

TEST(SoundServerLoop, RunsDeferredWorkTimersAndDescriptorsAsTheLibraryExpects) {
    ran.clear();
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    {
        SoundServerLoop loop;
        pa_mainloop_api* api = loop.api();
        char ioName[] = "io";
        char timerName[] = "timer";
        char deferredName[] = "deferred";
        pa_io_event* io = api->io_new(api, pipe[0], PA_IO_EVENT_INPUT, onReadable, ioName);
        api->io_set_destroy(io, onDestroyed<pa_io_event>);
        ASSERT_EQ(::write(pipe[1], "a", 1), 1);
        loop.iterate(shortPoll);
        EXPECT_EQ(ran, QStringList{"read a"});

        // Not asked for, the descriptor is not read; asked for again, it is.
        api->io_enable(io, PA_IO_EVENT_NULL);
        ASSERT_EQ(::write(pipe[1], "b", 1), 1);
        loop.iterate(shortPoll);
        EXPECT_EQ(ran, QStringList{"read a"});
        api->io_enable(io, PA_IO_EVENT_INPUT);

        // Deferred work runs alone in its round, each time until it is switched off.
        pa_defer_event* deferred = api->defer_new(api, onDeferred, deferredName);
        loop.iterate(shortPoll);
        loop.iterate(shortPoll);
        api->defer_enable(deferred, 0);
        loop.iterate(shortPoll);
        EXPECT_EQ(ran, (QStringList{"read a", "deferred", "deferred", "read b"}));

        // A timer runs once when its time has come, unless started again.
        ran.clear();
        pa_time_event* timer = api->time_new(api, nullptr, onTimer, timerName);
        const struct timeval soon = inMs(30);
        api->time_restart(timer, &soon);
        for (int round = 0; round < 50 && ran.isEmpty(); ++round)
            loop.iterate(shortPoll);
        EXPECT_EQ(ran, QStringList{"timer"});
        loop.iterate(shortPoll);
        EXPECT_EQ(ran, QStringList{"timer"});
        api->time_set_destroy(timer, onDestroyed<pa_time_event>);
        api->defer_set_destroy(deferred, onDestroyed<pa_defer_event>);

        // A freed event runs no more, and its owner is told once.
        ran.clear();
        api->io_free(io);
        ASSERT_EQ(::write(pipe[1], "c", 1), 1);
        loop.iterate(shortPoll);
        loop.iterate(shortPoll);
        EXPECT_EQ(ran, QStringList{"destroyed io"});
        EXPECT_FALSE(loop.quitting());
        api->quit(api, 0);
        EXPECT_TRUE(loop.quitting());
    }
    // The loop's end tells the owners of the events still there.
    EXPECT_EQ(ran, (QStringList{"destroyed io", "destroyed timer", "destroyed deferred"}));
    ::close(pipe[0]);
    ::close(pipe[1]);
}
