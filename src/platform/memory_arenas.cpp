// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/memory_arenas.h"

#include <malloc.h>

namespace quillora {

namespace {
constexpr int kArenas = 2;
} // namespace

void limitMemoryArenas() {
    mallopt(M_ARENA_MAX, kArenas);
}

void returnFreedMemory() {
    // With a pad of 0, trimming keeps no spare free memory at the heap's top.
    malloc_trim(0);
}

} // namespace quillora
