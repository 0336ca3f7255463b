// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/position_steps.h"

#include <algorithm>
#include <limits>

namespace quillora {

namespace {
// Without a known length (durationMs of 0 or below) there is no end: the largest qint64 lets any
// forward step through.
qint64 lastPosition(qint64 durationMs) {
    return durationMs > 0 ? durationMs : std::numeric_limits<qint64>::max();
}
} // namespace

qint64 steppedPosition(qint64 positionMs, qint64 deltaMs, qint64 durationMs) {
    // A step past either end stops at it: at 3000 ms, a back step of -5000 gives 0 rather than
    // -2000.
    return std::clamp<qint64>(positionMs + deltaMs, 0, lastPosition(durationMs));
}

Span nudgedLoopStart(const Span& loop, qint64 deltaMs, qint64 durationMs) {
    // A may go no later than B less the shortest loop, and not below 0, so latest is never under
    // the outer clamp's low bound: with B at 150, latest is 0.
    const qint64 latest =
        std::clamp<qint64>(loop.endMs - kShortestLoopMs, 0, lastPosition(durationMs));
    return {std::clamp<qint64>(loop.startMs + deltaMs, 0, latest), loop.endMs};
}

Span nudgedLoopEnd(const Span& loop, qint64 deltaMs, qint64 durationMs) {
    const qint64 last = lastPosition(durationMs);
    // B may go no earlier than A plus the shortest loop; min keeps earliest at or before last, as
    // std::clamp needs.
    const qint64 earliest = std::min(loop.startMs + kShortestLoopMs, last);
    return {loop.startMs, std::clamp<qint64>(loop.endMs + deltaMs, earliest, last)};
}

} // namespace quillora
