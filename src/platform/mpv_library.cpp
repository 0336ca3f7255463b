// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mpv_library.h"

#include <QLibrary>
#include <type_traits>

namespace quillora {

// Each function pointer is found by its exported name; the library counts as usable only when
// every one of them resolves.
std::optional<MpvLibrary> MpvLibrary::load() {
    // Loaded once and kept: mpv's threads run its code until the process ends.
    QLibrary file(QStringLiteral("mpv"), 2);
    // QLibrary's destructor does not unload, so the library stays mapped after `file` goes out of
    // scope and the resolved pointers stay valid.
    if (!file.load())
        return std::nullopt;
    bool complete = true;
    // A failed lookup does not stop the rest. Every member is still assigned, and `complete` stays
    // false from then on.
    const auto find = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(file.resolve(name));
        complete = complete && function != nullptr;
    };
    // Value-initialised, so every pointer starts null.
    MpvLibrary library{};
    find(library.create, "mpv_create");
    find(library.setOptionString, "mpv_set_option_string");
    find(library.initialize, "mpv_initialize");
    find(library.terminateDestroy, "mpv_terminate_destroy");
    find(library.observeProperty, "mpv_observe_property");
    find(library.setWakeupCallback, "mpv_set_wakeup_callback");
    find(library.commandAsync, "mpv_command_async");
    find(library.setPropertyAsync, "mpv_set_property_async");
    find(library.waitEvent, "mpv_wait_event");
    find(library.errorString, "mpv_error_string");
    // One missing symbol rejects the whole library, so callers may call any member without
    // checking it for null.
    if (!complete)
        return std::nullopt;
    return library;
}

} // namespace quillora
