// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/play_state_text.h"

#include "platform/media_player.h"

namespace quillora {

// Covers only the listed states; any other value gives nullopt, leaving the caller's text in
// place.
std::optional<QString> playStateText(int playState) {
    switch (playState) {
    case MediaPlayer::Stopped:
        return QStringLiteral("停止");
    case MediaPlayer::Paused:
        return QStringLiteral("暂停");
    case MediaPlayer::Playing:
        return QStringLiteral("正在播放");
    case MediaPlayer::ScanForward:
        return QStringLiteral("快进");
    case MediaPlayer::ScanReverse:
        return QStringLiteral("快退");
    case MediaPlayer::Buffering:
        return QStringLiteral("正在缓冲");
    case MediaPlayer::Transitioning:
        return QStringLiteral("正在连接");
    case MediaPlayer::Ready:
        return QStringLiteral("准备就绪");
    default:
        return std::nullopt;
    }
}

QString clockText(qint64 ms) {
    // ms is not clamped here; playingTimeText() clamps negatives before calling.
    const qint64 seconds = ms / 1000;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return minutesAndSeconds;
    // Example: 3725000 ms is 3725 s, giving 1 hour, 02 minutes and 05 seconds, so "1:02:05", with
    // minutes padded to two digits.
    return QStringLiteral("%1:%2")
        .arg(seconds / 3600)
        .arg(QStringLiteral("%1:%2")
                 .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                 .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

QString playingTimeText(qint64 positionMs, qint64 durationMs) {
    // Both times are clamped at 0 before clockText(), so an unknown negative duration shows as
    // "0:00".
    return clockText(std::max<qint64>(0, positionMs)) + QStringLiteral(" / ") +
           clockText(std::max<qint64>(0, durationMs));
}

} // namespace quillora
