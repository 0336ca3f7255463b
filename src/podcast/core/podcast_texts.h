// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "podcast/core/podcast_store.h"

#include <QString>

namespace quillora {

// Where an episode's download stands while the queue has it.
struct DownloadState {
    enum class Stage { None, Waiting, Running };
    Stage stage = Stage::None;
    qint64 received = 0;
    qint64 total = -1;

    // 0 to 100 while the length is known, -1 otherwise.
    int percent() const;
};

// "新", "已下载", "听到 mm:ss", "已听完", the download's stage, or why it failed.
QString episodeStateText(const EpisodeRecord& episode, const DownloadState& download);
// "45%", or the bytes so far where the length is unknown; empty while nothing downloads.
QString downloadProgressText(const DownloadState& download);
// "mm:ss" below an hour, "h:mm:ss" from an hour on; empty for 0.
QString lengthText(int seconds);
// "mm:ss" of a position.
QString positionText(qint64 ms);
// "850 KB", "12.3 MB"; empty for 0.
QString sizeText(qint64 bytes);
// The episode's date as yyyy-MM-dd in UTC; empty when the feed gave none.
QString publishedText(const QDateTime& published);
// A subscription's line in the list: its title, and the count of new episodes.
QString subscriptionLine(const QString& title, int newEpisodes);

} // namespace quillora
