// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mpv/client.h>
#include <optional>

namespace quillora {

// The functions of libmpv the player calls, from the library loaded at run time. libmpv brings
// the whole of FFmpeg and a video stack with it (some 40 MiB mapped): it is loaded when the first
// recording is opened, not with the program.
struct MpvLibrary {
    decltype(&::mpv_create) create;
    decltype(&::mpv_set_option_string) setOptionString;
    decltype(&::mpv_initialize) initialize;
    decltype(&::mpv_terminate_destroy) terminateDestroy;
    decltype(&::mpv_observe_property) observeProperty;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback;
    decltype(&::mpv_command_async) commandAsync;
    decltype(&::mpv_set_property_async) setPropertyAsync;
    decltype(&::mpv_wait_event) waitEvent;
    decltype(&::mpv_error_string) errorString;

    // Loads libmpv's client library (API 2) and finds every function; nothing when it is missing.
    static std::optional<MpvLibrary> load();
};

} // namespace quillora
