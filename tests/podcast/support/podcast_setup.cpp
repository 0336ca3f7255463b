// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/support/podcast_setup.h"

#include "podcast/core/podcast_paths.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace quillora::test {

// The fake clock starts later in the year than every fixture publication day, so all episodes lie
// in the past.
PodcastSetup::PodcastSetup() : clock(QDateTime(QDate(2024, 7, 1), QTime(9, 0), QTimeZone::utc())) {}

// The model is reset in the destructor body, which runs before any member is destroyed, so it is
// gone before the server and folders it uses.
PodcastSetup::~PodcastSetup() {
    model.reset();
}

bool PodcastSetup::prepare() {
    // Static, so sox runs once per process; if it failed, the list stays with an empty entry and
    // every later prepare returns false.
    static const QList<QByteArray> sounds{soxMp3(3, 440), soxMp3(3, 550), soxMp3(3, 660),
                                          soxMp3(3, 770)};
    for (const QByteArray& sound : sounds)
        if (sound.isEmpty())
            return false;
    mp3s = sounds;
    // mp3s must already be set here, because episode reads each enclosure length from it; the list
    // runs newest first.
    feed.episodes = {episode(3, 30), episode(2, 29), episode(1, 28)};
    feed.episodes[0].transcriptUrl = server.url("/text/3.vtt");
    publishFeed(feed, "\"v1\"");
    // Four tones are served although the feed lists three, each with its own ETag, so a fourth
    // lesson can be published later.
    for (int i = 1; i <= 4; ++i) {
        Resource sound;
        sound.body = mp3s[i - 1];
        sound.contentType = "audio/mpeg";
        sound.etag = "\"s" + QByteArray::number(i) + '"';
        server.put("/audio/" + QByteArray::number(i) + ".mp3", sound);
    }
    Resource vtt;
    vtt.body = vttTranscript();
    vtt.contentType = "text/vtt";
    server.put("/text/3.vtt", vtt);
    makeModel();
    return true;
}

void PodcastSetup::makeModel() {
    model.reset();
    // Every path sits under the temporary root, and the directory search goes to the local server.
    // Playback and remembered positions are answered from the setup's own played list and
    // positions map.
    PodcastServices services{
        .asker = asker,
        .clock = clock,
        .delays = delays,
        .storePath = QDir(root.path()).filePath("data/podcasts.json"),
        .podcastFolder = QDir(root.path()).filePath("data/" + kPodcastFolderName),
        .artworkFolder = QDir(root.path()).filePath("cache/artwork"),
        .directoryAddress = server.url("/search"),
        .userAgent = "Quillora/test",
        .play =
            [this](const QString& sound, const QString& transcript) {
                played << Played{sound, transcript};
            },
        .rememberedPosition = [this](const QString& file) -> std::optional<qint64> {
            // A file missing from positions gives nullopt rather than 0, so "nothing remembered"
            // stays distinct from position zero.
            if (!positions.contains(file))
                return std::nullopt;
            return positions.value(file);
        },
        .feedPolicy = {},
        .downloadPolicy = {},
        .feedsAtOnce = 4};
    // Short idle timeouts make a stalled answer fail within seconds rather than hang the test.
    services.feedPolicy.idleTimeoutMs = 3000;
    services.downloadPolicy.idleTimeoutMs = 3000;
    model = std::make_unique<PodcastModel>(std::move(services));
}

// Lesson n is published on the given day; its length comes from the matching tone, or 0 when mp3s
// does not hold it yet.
FixtureEpisode PodcastSetup::episode(int number, int day) {
    FixtureEpisode e;
    e.guid = QStringLiteral("lesson-%1").arg(number);
    e.title = QStringLiteral("Lesson %1").arg(number);
    e.published = QDateTime(QDate(2024, 6, day), QTime(6, 0), QTimeZone::utc());
    e.enclosureUrl = server.url("/audio/" + QByteArray::number(number) + ".mp3");
    e.length = mp3s.value(number - 1).size();
    return e;
}

void PodcastSetup::publishFeed(const FixtureFeed& f, const QByteArray& etag,
                               const QByteArray& path) {
    Resource r;
    r.body = rssDocument(f);
    r.contentType = "application/rss+xml";
    r.etag = etag;
    server.put(path, r);
}

// Waits up to 30 s for the subscription count to rise and the model to go idle, failing with the
// model's notice otherwise.
void PodcastSetup::subscribe(const QByteArray& path) {
    const int before = static_cast<int>(model->subscriptionData().size());
    model->addSubscription(server.url(path));
    ASSERT_TRUE(
        waitUntil([&] { return model->subscriptionData().size() > before && idle(); }, 30000))
        << model->notice().toStdString();
}

// Idle means no refresh is running, no episode has a download state other than None, and
// transcripts are settled.
bool PodcastSetup::idle() const {
    if (model->refreshing())
        return false;
    for (const Subscription& s : model->subscriptionData())
        for (const EpisodeRecord& e : s.episodes)
            if (model->downloadState(s.id, e.feed.key).stage != DownloadState::Stage::None)
                return false;
    return transcriptsSettled();
}

// A downloaded episode with a transcript in the feed has it on disk, or said why not.
bool PodcastSetup::transcriptsSettled() const {
    // An episode still counts as pending while it is downloaded, has transcripts in its feed, and
    // has neither transcript files nor an error.
    for (const Subscription& s : model->subscriptionData())
        for (const EpisodeRecord& e : s.episodes)
            if (!e.file.isEmpty() && !e.feed.transcripts.isEmpty() && e.transcriptFiles.isEmpty() &&
                e.error.isEmpty())
                return false;
    return true;
}

void PodcastSetup::refreshAndWait() {
    model->refreshAll();
    ASSERT_TRUE(waitUntil([this] { return idle(); }, 30000));
}

// Reads the display text of the state column, the same text the episode table shows.
QString PodcastSetup::stateOf(int row) const {
    return model->episodes()
        .data(model->episodes().index(row, EpisodeTable::StateColumn), Qt::DisplayRole)
        .toString();
}
QString PodcastSetup::podcastFile(const QString& relative) const {
    return QDir(model->podcastFolder()).filePath(relative);
}

} // namespace quillora::test
