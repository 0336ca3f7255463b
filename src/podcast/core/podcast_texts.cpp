// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/podcast_texts.h"

#include <QTimeZone>

namespace quillora {

// -1 means the total is unknown. received is capped at 100 percent if it exceeds total; 512 of
// 2048 gives 25.
int DownloadState::percent() const {
    if (total <= 0)
        return -1;
    return static_cast<int>(std::min<qint64>(100, received * 100 / total));
}

QString positionText(qint64 ms) {
    // Negative positions show as 00:00. Minutes do not roll over into hours: 3,725,000 ms is 3725
    // s, shown as "62:05".
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Precedence: a running or waiting download, then a downloaded file (its listening state, or
// "downloaded", plus any error in brackets), then a failure, then a refusal when there is no
// address, then the listening state, then "new" or nothing.
QString episodeStateText(const EpisodeRecord& episode, const DownloadState& download) {
    if (download.stage == DownloadState::Stage::Running)
        return QStringLiteral("正在下载");
    if (download.stage == DownloadState::Stage::Waiting)
        return QStringLiteral("等待下载");
    QString listened;
    if (episode.played)
        listened = QStringLiteral("已听完");
    else if (episode.positionMs > 0)
        listened = QStringLiteral("听到 ") + positionText(episode.positionMs);
    if (!episode.file.isEmpty()) {
        const QString state = listened.isEmpty() ? QStringLiteral("已下载") : listened;
        return episode.error.isEmpty() ? state
                                       : state + QStringLiteral("（%1）").arg(episode.error);
    }
    if (!episode.error.isEmpty())
        return QStringLiteral("下载失败：") + episode.error;
    if (episode.feed.enclosureUrl.isEmpty() && !episode.feed.refusal.isEmpty())
        return QStringLiteral("无法下载：") + episode.feed.refusal.section(QLatin1Char('\n'), 0, 0);
    if (!listened.isEmpty())
        return listened;
    return episode.fresh ? QStringLiteral("新") : QString();
}

// Below 1 MiB the size is in whole KB, at least 1, so 500 bytes shows "1 KB"; 1,572,864 bytes
// shows "1.5 MB".
QString sizeText(qint64 bytes) {
    if (bytes <= 0)
        return {};
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(std::max<qint64>(1, bytes / 1024));
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

QString downloadProgressText(const DownloadState& download) {
    if (download.stage != DownloadState::Stage::Running)
        return {};
    const int percent = download.percent();
    // With an unknown total, the bytes received so far are shown instead of a percentage.
    return percent >= 0 ? QStringLiteral("%1%").arg(percent) : sizeText(download.received);
}

// 3725 gives "1:02:05" and 125 gives "02:05"; minutes are zero-padded even without hours.
QString lengthText(int seconds) {
    if (seconds <= 0)
        return {};
    const int hours = seconds / 3600;
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                          .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:").arg(hours) + minutesAndSeconds : minutesAndSeconds;
}

// The same UTC date format as episodeBaseName, so the shown date matches the file name.
QString publishedText(const QDateTime& published) {
    return published.isValid()
               ? published.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd"))
               : QString();
}

QString subscriptionLine(const QString& title, int newEpisodes) {
    // The count appears only when positive.
    return newEpisodes > 0 ? QStringLiteral("%1（%2 个新节目）").arg(title).arg(newEpisodes)
                           : title;
}

} // namespace quillora
