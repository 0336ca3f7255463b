// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quillora {

// The C library gives each thread that allocates its own memory arena, up to eight per core, and
// keeps what they held: the player's decoder threads, one set per file opened, left the program
// some hundred MiB larger after a few dozen recordings. Two arenas serve a program whose work is
// on the user-interface thread. Called first thing, before any thread starts.
void limitMemoryArenas();

// Hands memory freed on the heap back to the system (after a recording is closed).
void returnFreedMemory();

} // namespace quillora
