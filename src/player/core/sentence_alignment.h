// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/core/sound_map.h"
#include "player/core/transcript.h"

#include <QStringList>

namespace quillora {

// Lays the sentences of an untimed text over the sentences found between the sound's pauses, in
// order, and marks the result approximate. Where the counts differ the text decides: the pauses
// kept as boundaries are those where the share of text said so far best matches the share of
// speech heard so far; stretches holding several sentences are shared out by their lengths in
// letters, and a sentence spanning several stretches covers the pauses between them. Without
// stretches there is nothing to lay the text over: the sentences come back untimed.
Transcript alignToSentences(const QStringList& sentences, const QVector<Span>& soundSentences);

} // namespace quillora
