// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for the memory benchmark: linked before the platform library, these leave the
// C library's memory allocator as it comes (an arena per thread, up to eight per core, and freed
// memory kept), so that the same sequence of recordings shows what the cap and the trim change.
#include "platform/memory_arenas.h"

namespace quillora {

void limitMemoryArenas() {}

void returnFreedMemory() {}

} // namespace quillora
