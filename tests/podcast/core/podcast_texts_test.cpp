// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/podcast_texts.h"

#include <gtest/gtest.h>

using namespace quillora;
using Stage = DownloadState::Stage;

TEST(PodcastTextsTest, AnEpisodesStateSaysWhatTheListenerNeedsFirst) {
    // Builds an episode from just the fields the state text reads; a refusal empties the enclosure
    // address, so the episode has nothing to download.
    const auto episode = [](bool fresh, const QString& file, bool played, qint64 position,
                            const QString& error, const QString& refusal = {}) {
        EpisodeRecord e;
        e.fresh = fresh;
        e.file = file;
        e.played = played;
        e.positionMs = position;
        e.error = error;
        e.feed.refusal = refusal;
        e.feed.enclosureUrl = refusal.isEmpty() ? "https://example.org/a.mp3" : "";
        return e;
    };
    struct Case {
        EpisodeRecord episode;
        DownloadState download;
        QString state;
        QString progress;
    };
    // Played wins over position and download. A position stays in minutes even past an hour
    // (3723000 ms gives 62:03). A running download with a known total shows a percentage (512 of
    // 1024 gives 50%), and without one it shows megabytes (3 << 20 gives 3.0 MB). A refusal shows
    // only its first line.
    const Case cases[] = {
        {episode(true, "", false, 0, ""), {}, "新", ""},
        {episode(false, "", false, 0, ""), {}, "", ""},
        {episode(true, "f.mp3", false, 0, ""), {}, "已下载", ""},
        {episode(true, "f.mp3", false, 65000, ""), {}, "听到 01:05", ""},
        {episode(true, "f.mp3", false, 3723000, ""), {}, "听到 62:03", ""},
        {episode(true, "f.mp3", true, 65000, ""), {}, "已听完", ""},
        {episode(false, "", true, 0, ""), {}, "已听完", ""},
        {episode(true, "", false, 0, ""), {Stage::Waiting, 0, -1}, "等待下载", ""},
        {episode(true, "", false, 0, ""), {Stage::Running, 512, 1024}, "正在下载", "50%"},
        {episode(true, "", false, 0, ""), {Stage::Running, 3 << 20, -1}, "正在下载", "3.0 MB"},
        {episode(true, "", false, 0, "服务器上没有这个文件（404）"),
         {},
         "下载失败：服务器上没有这个文件（404）",
         ""},
        {episode(true, "f.mp3", false, 0, "原文下载失败：x"), {}, "已下载（原文下载失败：x）", ""},
        {episode(true, "", false, 0, "", "节目文件不是 http 或 https 地址，已拒绝：ftp://x\n原文…"),
         {},
         "无法下载：节目文件不是 http 或 https 地址，已拒绝：ftp://x",
         ""},
    };
    // The state text is also streamed on each failure, so a failing progress check still shows
    // which row it came from.
    for (const Case& c : cases) {
        EXPECT_EQ(episodeStateText(c.episode, c.download), c.state) << c.state.toStdString();
        EXPECT_EQ(downloadProgressText(c.download), c.progress) << c.state.toStdString();
    }
}

// Length gains an hour field only from one hour on (372 s gives 06:12, 3723 s gives 1:02:03). Size
// rounds 500 bytes up to 1 KB, gives 11274 bytes as 11 KB and about 25.29 MiB as 25.3 MB. Zero
// gives empty text for both.
TEST(PodcastTextsTest, LengthsSizesAndLines) {
    EXPECT_EQ(lengthText(0), "");
    EXPECT_EQ(lengthText(372), "06:12");
    EXPECT_EQ(lengthText(3723), "1:02:03");
    EXPECT_EQ(sizeText(0), "");
    EXPECT_EQ(sizeText(500), "1 KB");
    EXPECT_EQ(sizeText(11 * 1024 + 10), "11 KB");
    EXPECT_EQ(sizeText(qint64(25) * 1024 * 1024 + 300 * 1024), "25.3 MB");
    EXPECT_EQ(subscriptionLine("Feed", 0), "Feed");
    EXPECT_EQ(subscriptionLine("Feed", 3), "Feed（3 个新节目）");
}
