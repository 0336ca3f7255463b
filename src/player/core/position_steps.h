// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/core/sound_map.h"

#include <QtGlobal>

namespace quillora {

// The keys' steps: the position back and forward, and A or B of a loop nudged.
inline constexpr qint64 kPositionStepMs = 5000;
inline constexpr qint64 kLoopNudgeMs = 100;
// A loop shorter than this is a slip of the hand, not a range.
inline constexpr qint64 kShortestLoopMs = 200;

// The position moved by deltaMs, within the recording: 0 to durationMs (no end while the length
// is not known, durationMs <= 0).
qint64 steppedPosition(qint64 positionMs, qint64 deltaMs, qint64 durationMs);

// The loop with its start (A) or its end (B) moved by deltaMs, within the recording and with A
// staying the shortest loop before B: a nudge past that stops there.
Span nudgedLoopStart(const Span& loop, qint64 deltaMs, qint64 durationMs);
Span nudgedLoopEnd(const Span& loop, qint64 deltaMs, qint64 durationMs);

} // namespace quillora
