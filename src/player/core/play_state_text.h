// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace quillora {

inline const QString kPlayerCaption = QStringLiteral("播放器:");

// The player's state in its status bar: the text for a play state of the media player control,
// or nothing where the panel keeps its text (undefined, waiting, media ended, reconnecting).
std::optional<QString> playStateText(int playState);

// "1:05", or "1:02:05" from an hour on.
QString clockText(qint64 ms);

// "1:05 / 12:30": where the playing stands and how long the recording is.
QString playingTimeText(qint64 positionMs, qint64 durationMs);

} // namespace quillora
