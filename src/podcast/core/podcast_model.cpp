// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/podcast_model.h"

#include "platform/clock.h"
#include "podcast/core/delays.h"
#include "podcast/core/feed_parser.h"
#include "podcast/core/feed_text.h"
#include "podcast/core/opml.h"
#include "podcast/core/podcast_paths.h"
#include "podcast/core/private_files.h"
#include "recording/core/user_asker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>

namespace quillora {

namespace {

// kSaveDelayMs is saveSoon's single-shot wait. kRefreshCheckMs runs refreshDue every 600,000 ms
// (ten minutes). Artwork is capped at 5 << 20 bytes and a transcript at 20 << 20.
constexpr int kSaveDelayMs = 300;
constexpr int kRefreshCheckMs = 10 * 60 * 1000;
constexpr qint64 kLargestArtwork = qint64(5) << 20;
constexpr qint64 kLargestTranscript = qint64(20) << 20;
const QString kOpmlFilter = QStringLiteral("OPML 订阅列表 (*.opml *.xml);;所有文件 (*)");

// Joins the feed id and the episode key with a newline. Callers split it with section: field 0 is
// the feed id, and section(..., 1) takes everything after the first newline, so a key may itself
// contain newlines.
QString downloadId(const QString& feedId, const QString& key) {
    return feedId + QLatin1Char('\n') + key;
}

// The transcript the player shows first: timed cues before plain text.
int transcriptRank(const QString& file) {
    static const QStringList order{"vtt", "srt", "json", "txt", "html"};
    // Example: "ep.SRT" has suffix srt and rank 1. "ep.pdf" is not listed and gets rank 5, after
    // every listed kind.
    const auto rank = order.indexOf(QFileInfo(file).suffix().toLower());
    return rank < 0 ? static_cast<int>(order.size()) : static_cast<int>(rank);
}

} // namespace

// The three list models hold a reference to this model and read its store whenever they are asked.
PodcastModel::PodcastModel(PodcastServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), store_(services_.storePath),
      directory_(network_, services_.delays, services_.directoryAddress, services_.userAgent),
      downloads_(network_, services_.delays, services_.downloadPolicy, this),
      subscriptionList_(*this), episodeTable_(*this), directoryResults_(*this) {
    // Single-shot, so saveSoon gives one write per burst of changes; the refresh check below
    // repeats.
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(kSaveDelayMs);
    connect(&saveTimer_, &QTimer::timeout, this, &PodcastModel::saveNow);
    refreshTimer_.setInterval(kRefreshCheckMs);
    connect(&refreshTimer_, &QTimer::timeout, this, &PodcastModel::refreshDue);

    connect(&downloads_, &DownloadQueue::started, this, [this](const QString& id) {
        downloadStates_[id].stage = DownloadState::Stage::Running;
        changedEpisode(id.section(QLatin1Char('\n'), 0, 0), id.section(QLatin1Char('\n'), 1));
    });
    // A progress report also sets the stage to Running, so the progress shows even if no started
    // signal came first.
    connect(&downloads_, &DownloadQueue::progressed, this,
            [this](const QString& id, qint64 received, qint64 total) {
                DownloadState& state = downloadStates_[id];
                state.stage = DownloadState::Stage::Running;
                state.received = received;
                state.total = total;
                changedEpisode(id.section(QLatin1Char('\n'), 0, 0),
                               id.section(QLatin1Char('\n'), 1));
            });
    // The validator is kept on the episode, so that a later queueDownload hands it back in its
    // DownloadOrder as partValidator.
    connect(&downloads_, &DownloadQueue::validatorKnown, this,
            [this](const QString& id, const QByteArray& validator) {
                if (EpisodeRecord* episode = episodeOf(id.section(QLatin1Char('\n'), 0, 0),
                                                       id.section(QLatin1Char('\n'), 1))) {
                    episode->partValidator = validator;
                    saveSoon(); // a crash from here on resumes only with it
                }
            });
    connect(&downloads_, &DownloadQueue::finished, this, &PodcastModel::downloadFinished);
}

PodcastModel::~PodcastModel() {
    // A save still pending is written now, so changes from the last 300 ms are not lost when the
    // model goes.
    if (saveTimer_.isActive())
        saveNow();
}

// --- the store and the lists ----------------------------------------------------------------

void PodcastModel::start(bool refreshByItself) {
    // The store's folder is prepared before the load.
    makePrivateFolder(QFileInfo(services_.storePath).absolutePath());
    // The load runs inside reshape, so both lists reset around it. current 0 selects the first
    // feed, or -1 when there is none.
    reshape([this] { store_.load(); }, 0);
    // Set only after the load: until then saveNow returns without writing, so an early save cannot
    // write an empty store over the file.
    started_ = true;
    if (!store_.problem().isEmpty())
        say(store_.problem());
    // Called here because removeOldPlayedEpisodes updates positions only when removal is switched
    // on.
    updatePositions();
    removeOldPlayedEpisodes();
    // Without refreshByItself the store is loaded but no artwork, refresh or timer is started.
    if (!refreshByItself)
        return;
    for (const Subscription& s : std::as_const(store_.subscriptions))
        fetchArtwork(s.artworkUrl);
    refreshAll();
    refreshTimer_.start();
}

void PodcastModel::say(const QString& notice) {
    notice_ = notice;
    Q_EMIT noticeChanged(notice_);
}

// A moment after the first of a run of changes: a hundred feeds refreshed or subscribed at once
// make one write, and a stream of changes never puts the write off.
void PodcastModel::saveSoon() {
    if (!saveTimer_.isActive())
        saveTimer_.start();
}

void PodcastModel::saveNow() {
    // Stopping first keeps a pending timeout from writing a second time.
    saveTimer_.stop();
    if (!started_)
        return;
    // On failure the store's problem text is shown; the data stays in memory for the next save.
    if (!store_.save())
        say(store_.problem());
}

Subscription* PodcastModel::subscriptionById(const QString& id) {
    for (Subscription& s : store_.subscriptions)
        if (s.id == id)
            return &s;
    return nullptr;
}

int PodcastModel::subscriptionRow(const QString& id) const {
    for (qsizetype row = 0; row < store_.subscriptions.size(); ++row)
        if (store_.subscriptions[row].id == id)
            return static_cast<int>(row);
    return -1;
}

EpisodeRecord* PodcastModel::episodeOf(const QString& feedId, const QString& key) {
    Subscription* s = subscriptionById(feedId);
    if (!s)
        return nullptr;
    for (EpisodeRecord& e : s->episodes)
        if (e.feed.key == key)
            return &e;
    return nullptr;
}

const Subscription* PodcastModel::currentSubscription() const {
    // -1, or a row past the end after removals, gives nullptr.
    return currentFeed_ >= 0 && currentFeed_ < store_.subscriptions.size()
               ? &store_.subscriptions[currentFeed_]
               : nullptr;
}

EpisodeRecord* PodcastModel::currentEpisode(int row) {
    if (currentFeed_ < 0 || currentFeed_ >= store_.subscriptions.size())
        return nullptr;
    QList<EpisodeRecord>& episodes = store_.subscriptions[currentFeed_].episodes;
    return row >= 0 && row < episodes.size() ? &episodes[row] : nullptr;
}

void PodcastModel::selectFeed(int row) {
    // The same row does nothing. Another row resets both lists through reshape, which clamps it
    // into range.
    if (row != currentFeed_)
        reshape([] {}, row);
}

void PodcastModel::reshape(const std::function<void()>& change, int current) {
    const int before = currentFeed_;
    // The table's reset wraps the list's, so both are mid-reset while change runs and currentFeed_
    // moves, and the table rebuilds last from the new current feed. Example: with three feeds,
    // removing row 2 with current 2 clamps to 1; removing the only feed gives -1.
    episodeTable_.reshape([&] {
        subscriptionList_.reshape([&] {
            change();
            const int count = static_cast<int>(store_.subscriptions.size());
            currentFeed_ = count == 0 ? -1 : std::clamp(current, 0, count - 1);
        });
    });
    // The signal compares row numbers only.
    if (currentFeed_ != before)
        Q_EMIT currentFeedChanged(currentFeed_);
}

void PodcastModel::changed(const QString& feedId) {
    // An unknown feed gives -1, which rowChanged ignores. The episode table is refreshed only when
    // the feed is the one shown.
    const int row = subscriptionRow(feedId);
    subscriptionList_.rowChanged(row);
    if (row == currentFeed_ && row >= 0)
        episodeTable_.allChanged();
}

void PodcastModel::changeFeed(const QString& feedId, const std::function<void()>& change) {
    // For changes that alter a feed's episode rows: if the feed is shown, the table resets around
    // the change, otherwise the change just runs.
    const int row = subscriptionRow(feedId);
    if (row == currentFeed_ && row >= 0)
        episodeTable_.reshape(change);
    else
        change();
    subscriptionList_.rowChanged(row);
}

void PodcastModel::changedEpisode(const QString& feedId, const QString& key) {
    // Every table row holding the key is refreshed. downloadChanged is emitted even when the feed
    // is not shown or not found.
    const int row = subscriptionRow(feedId);
    subscriptionList_.rowChanged(row);
    if (row == currentFeed_ && row >= 0) {
        const QList<EpisodeRecord>& episodes = store_.subscriptions[row].episodes;
        for (qsizetype i = 0; i < episodes.size(); ++i)
            if (episodes[i].feed.key == key)
                episodeTable_.rowChanged(static_cast<int>(i));
    }
    Q_EMIT downloadChanged(feedId, key);
}

DownloadState PodcastModel::downloadState(const QString& feedId, const QString& key) const {
    // An id with no entry gives a default-constructed DownloadState.
    return downloadStates_.value(downloadId(feedId, key));
}

int PodcastModel::newEpisodeCount(const Subscription& subscription) const {
    return static_cast<int>(std::count_if(
        subscription.episodes.begin(), subscription.episodes.end(), [](const EpisodeRecord& e) {
            // New means fresh, not played, never started (position 0) and not dismissed.
            return e.fresh && !e.played && e.positionMs == 0 && !e.dismissed;
        }));
}

QString PodcastModel::artworkFile(const QString& url) const {
    if (url.isEmpty())
        return {};
    // Files are named by the hex SHA-1 of the address, 40 characters, the same name that
    // fetchArtwork writes. The result is empty until that file exists.
    const QString path =
        QDir(services_.artworkFolder)
            .filePath(QString::fromLatin1(
                QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex()));
    return QFileInfo::exists(path) ? path : QString();
}

QString PodcastModel::episodePath(const EpisodeRecord& episode) const {
    return pathInside(services_.podcastFolder, episode.file);
}

void PodcastModel::setSettings(PodcastSettings settings) {
    // Clamped before the comparison: refreshHours 0 becomes 1 and 500 becomes 168. Settings that
    // are equal after clamping write nothing and emit nothing.
    settings.refreshHours = std::clamp(settings.refreshHours, 1, 168);
    settings.newestToDownload = std::clamp(settings.newestToDownload, 0, 100);
    settings.removePlayedAfterDays = std::clamp(settings.removePlayedAfterDays, 0, 3650);
    if (settings == store_.settings)
        return;
    store_.settings = settings;
    // Settings are written at once, not batched through saveSoon.
    saveNow();
    Q_EMIT settingsChanged();
}

// --- subscribing --------------------------------------------------------------------------

void PodcastModel::askToAddSubscription() {
    services_.asker.askText(QStringLiteral("请输入播客订阅源的地址（RSS 或 Atom）："),
                            QStringLiteral("添加订阅"), QString(),
                            [this](const std::optional<QString>& address) {
                                // A cancelled dialog gives nullopt; a blank answer is ignored as
                                // well.
                                if (address && !address->trimmed().isEmpty())
                                    addSubscription(*address);
                            });
}

void PodcastModel::addSubscription(const QString& address) {
    subscribe(address, false);
}

void PodcastModel::subscribe(const QString& address, bool quiet) {
    // Duplicates are checked here by normalised address, and again in subscribeFetched, because a
    // redirect can lead to a feed that is already subscribed.
    const QString url = webAddressOf(address, QUrl());
    if (url.isEmpty()) {
        say(QStringLiteral("订阅地址必须是 http 或 https 地址：%1").arg(address.trimmed()));
        return;
    }
    for (qsizetype row = 0; row < store_.subscriptions.size(); ++row)
        if (store_.subscriptions[row].feedUrl == url) {
            selectFeed(static_cast<int>(row));
            say(QStringLiteral("已经订阅了“%1”").arg(store_.subscriptions[row].title));
            return;
        }
    // Keeps a second request for the same address from fetching in parallel. The address is
    // removed in subscribeFetched, whatever the outcome.
    if (subscribing_.contains(url))
        return;
    subscribing_.insert(url);
    if (!quiet)
        say(QStringLiteral("正在读取订阅源 %1 …").arg(url));
    fetchFeed(network_, services_.delays, services_.feedPolicy, FeedRequest{url, {}, {}}, this,
              [this, url, quiet](const FeedFetch& fetch) { subscribeFetched(url, fetch, quiet); });
}

void PodcastModel::subscribeFetched(const QString& address, const FeedFetch& fetch, bool quiet) {
    subscribing_.remove(address);
    // Any kind but Fresh fails, since a new subscription has no earlier copy to fall back on.
    if (fetch.kind != FeedFetch::Kind::Fresh) {
        say(QStringLiteral("无法订阅 %1：%2").arg(address, fetch.error));
        return;
    }
    // The feed is stored under the address it permanently moved to, when there is one.
    const QString url = fetch.movedTo.isEmpty() ? address : fetch.movedTo;
    const FeedReading reading = readFeed(fetch.document, QUrl(url));
    if (!reading.ok()) {
        say(QStringLiteral("无法订阅 %1：%2").arg(address, reading.error));
        return;
    }
    for (qsizetype row = 0; row < store_.subscriptions.size(); ++row)
        if (store_.subscriptions[row].feedUrl == url) {
            selectFeed(static_cast<int>(row));
            say(QStringLiteral("已经订阅了“%1”").arg(store_.subscriptions[row].title));
            return;
        }
    const QDateTime now = services_.clock.now();
    Subscription subscription;
    // A random UUID without braces, so the id never holds the newline that downloadId splits on.
    subscription.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    subscription.feedUrl = url;
    subscription.title = url;
    subscription.addedAt = now;
    subscription.checkedAt = now;
    subscription.etag = fetch.etag;
    subscription.lastModified = fetch.lastModified;
    subscription.refusals = reading.refusals;
    mergeFeed(subscription, reading.feed, now, true, store_.settings.newestToDownload);
    const int row = static_cast<int>(store_.subscriptions.size());
    // row is the old size, so reshape selects the new feed. The reference taken after it stays
    // valid because nothing changes the list in between.
    reshape([this, &subscription] { store_.subscriptions << std::move(subscription); }, row);
    Subscription& added = store_.subscriptions[row];
    if (!quiet)
        say(QStringLiteral("已订阅“%1”").arg(added.title));
    // Runs after the row exists, so the changedEpisode calls made while queueing find the feed.
    downloadNewest(added);
    fetchArtwork(added.artworkUrl);
    saveSoon();
}

void PodcastModel::unsubscribe(int feedRow) {
    if (feedRow < 0 || feedRow >= store_.subscriptions.size())
        return;
    const Subscription& s = store_.subscriptions[feedRow];
    // The id is captured rather than the row, so the answer still finds the right feed if rows
    // shift while the question is open.
    const QString id = s.id;
    services_.asker.askYesNo(
        QStringLiteral("取消订阅“%1”。\n保留已下载的节目文件吗？\n（选“否”将删除这些文件）")
            .arg(s.title),
        [this, id](bool keep) { dropSubscription(id, keep); });
}

void PodcastModel::dropSubscription(const QString& feedId, bool keepFiles) {
    const int row = subscriptionRow(feedId);
    if (row < 0)
        return;
    Subscription& s = store_.subscriptions[row];
    for (EpisodeRecord& e : s.episodes) {
        // For each episode: cancel its download, forget its state, delete any partial file at its
        // target, and, if files go, its sound and transcripts.
        const QString id = downloadId(feedId, e.feed.key);
        downloads_.cancel(id);
        downloadStates_.remove(id);
        const QString target = downloadTargets_.take(id);
        if (!target.isEmpty())
            QFile::remove(target + kPartialSuffix);
        if (!keepFiles)
            removeFiles(e);
    }
    if (!keepFiles && !s.folder.isEmpty()) {
        const QString folder = pathInside(services_.podcastFolder, s.folder);
        if (!folder.isEmpty())
            QDir().rmdir(folder); // only when nothing else is left in it
    }
    const QString title = s.title;
    // The current row stays at the removed row, clamped: removing the last of three at row 2
    // selects row 1.
    reshape([this, row] { store_.subscriptions.removeAt(row); }, row);
    // Written at once, not through saveSoon.
    saveNow();
    say(keepFiles ? QStringLiteral("已取消订阅“%1”，已下载的文件保留在 %2")
                        .arg(title, services_.podcastFolder)
                  : QStringLiteral("已取消订阅“%1”，已删除下载的文件").arg(title));
}

// --- refreshing ---------------------------------------------------------------------------

void PodcastModel::refreshAll() {
    for (const Subscription& s : std::as_const(store_.subscriptions))
        queueRefresh(s.id);
}

void PodcastModel::refreshFeed(int feedRow) {
    if (feedRow >= 0 && feedRow < store_.subscriptions.size())
        queueRefresh(store_.subscriptions[feedRow].id);
}

void PodcastModel::refreshDue() {
    const QDateTime now = services_.clock.now();
    // The period in seconds, e.g. 24 hours gives 86,400. A feed never checked is always due.
    const qint64 period = qint64(store_.settings.refreshHours) * 3600;
    for (const Subscription& s : std::as_const(store_.subscriptions))
        if (!s.checkedAt.isValid() || s.checkedAt.secsTo(now) >= period)
            queueRefresh(s.id);
    // Removing old played episodes rides on the same ten-minute check.
    removeOldPlayedEpisodes();
}

void PodcastModel::queueRefresh(const QString& feedId) {
    // A feed already waiting or running is not queued twice. refreshingChanged(true) fires only on
    // the change from idle.
    if (refreshingFeeds_.contains(feedId) || waitingFeeds_.contains(feedId))
        return;
    const bool was = refreshing();
    waitingFeeds_ << feedId;
    if (!was)
        Q_EMIT refreshingChanged(true);
    pumpRefreshes();
}

void PodcastModel::pumpRefreshes() {
    // At most feedsAtOnce fetches run together. A feed unsubscribed while waiting is dropped here
    // without a fetch.
    while (!waitingFeeds_.isEmpty() && refreshingFeeds_.size() < services_.feedsAtOnce) {
        const QString id = waitingFeeds_.takeFirst();
        const Subscription* s = subscriptionById(id);
        if (!s)
            continue;
        refreshingFeeds_.insert(id);
        fetchFeed(network_, services_.delays, services_.feedPolicy,
                  FeedRequest{s->feedUrl, s->etag, s->lastModified}, this,
                  [this, id](const FeedFetch& fetch) { feedFetched(id, fetch); });
    }
}

void PodcastModel::feedFetched(const QString& feedId, const FeedFetch& fetch) {
    // The feed may have been unsubscribed meanwhile. Even then, the queue is pumped and the idle
    // signal can fire.
    refreshingFeeds_.remove(feedId);
    if (Subscription* s = subscriptionById(feedId)) {
        s->checkedAt = services_.clock.now();
        // A failure keeps the old address and validators. Any other kind clears the error and
        // takes the new ones; only Fresh carries a document to read.
        if (fetch.kind == FeedFetch::Kind::Failed) {
            // Said on the feed only: a box for each feed that failed would bury the listener.
            s->error = QStringLiteral("更新失败：") + fetch.error;
        } else {
            s->error.clear();
            if (!fetch.movedTo.isEmpty())
                s->feedUrl = fetch.movedTo;
            s->etag = fetch.etag;
            s->lastModified = fetch.lastModified;
        }
        if (fetch.kind == FeedFetch::Kind::Fresh)
            takeFeed(*s, fetch.document);
        changed(feedId);
        saveSoon();
    }
    pumpRefreshes();
    // false is emitted once nothing waits and nothing runs.
    if (!refreshing())
        Q_EMIT refreshingChanged(false);
}

void PodcastModel::takeFeed(Subscription& subscription, const QByteArray& document) {
    const FeedReading reading = readFeed(document, QUrl(subscription.feedUrl));
    // A feed that cannot be read keeps its old episodes and shows the error.
    if (!reading.ok()) {
        subscription.error = QStringLiteral("更新失败：") + reading.error;
        subscription.etag.clear(); // the next refresh takes the whole feed again
        subscription.lastModified.clear();
        return;
    }
    // The merge runs inside changeFeed, so a shown table resets around it. It uses checkedAt,
    // which feedFetched has just set.
    changeFeed(subscription.id, [&] {
        mergeFeed(subscription, reading.feed, subscription.checkedAt, false, 0);
        subscription.refusals = reading.refusals;
    });
    downloadNewest(subscription);
    fetchArtwork(subscription.artworkUrl);
}

void PodcastModel::fetchArtwork(const QString& url) {
    // Skips an empty address, artwork already in the cache, and an address already being fetched.
    if (url.isEmpty() || !artworkFile(url).isEmpty() || artworkFetches_.contains(url))
        return;
    artworkFetches_.insert(url);
    fetchBody(
        network_, services_.delays, HttpSetup{QUrl(url), {}, 30000, 10, services_.userAgent},
        kLargestArtwork, RetryPolicy{1, 0}, this, [this, url](const BodyFetch& fetch) {
            artworkFetches_.remove(url);
            // A failure, an empty body or a failed write leaves no file and says nothing; a later
            // call tries again.
            if (!fetch.end.ok() || fetch.body.isEmpty())
                return;
            const QString path =
                QDir(services_.artworkFolder)
                    .filePath(QString::fromLatin1(
                        QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex()));
            if (!writeFileAtomically(path, fetch.body).isEmpty())
                return;
            // Every subscription and every search result using this address is refreshed.
            for (qsizetype row = 0; row < store_.subscriptions.size(); ++row)
                if (store_.subscriptions[row].artworkUrl == url)
                    subscriptionList_.rowChanged(static_cast<int>(row));
            directoryResults_.artworkArrived(url);
        });
}

// --- downloads ------------------------------------------------------------------------------

void PodcastModel::downloadNewest(Subscription& subscription) {
    // Only the first newestToDownload episodes are looked at: a setting of 3 with 10 episodes
    // checks rows 0 to 2.
    const int newest = std::min<int>(store_.settings.newestToDownload,
                                     static_cast<int>(subscription.episodes.size()));
    for (int i = 0; i < newest; ++i) {
        EpisodeRecord& e = subscription.episodes[i];
        // What the listener played, deleted or saw fail is left to the listener.
        if (!e.played && !e.dismissed && e.file.isEmpty() && e.error.isEmpty())
            queueDownload(subscription, e);
    }
}

QString PodcastModel::chooseFolder(const Subscription& subscription) const {
    // Tries base, then "base (2)", "base (3)", and so on, until no other subscription uses the
    // name; the feed's own folder does not count.
    const QString base = feedFolderName(subscription.title);
    QString folder = base;
    for (int n = 2;; ++n) {
        const bool taken =
            std::any_of(store_.subscriptions.begin(), store_.subscriptions.end(),
                        [&](const Subscription& other) {
                            return other.id != subscription.id && other.folder == folder;
                        });
        if (!taken)
            return folder;
        folder = QStringLiteral("%1 (%2)").arg(base).arg(n);
    }
}

QString PodcastModel::downloadTarget(const Subscription& subscription,
                                     const EpisodeRecord& episode) const {
    // Tries "base.ext", then "base (2).ext", and so on. A name is taken if another episode's file
    // or any queued download target has that path. An empty path from pathInside counts as free
    // and is returned, and queueDownload refuses it.
    const QString base = episodeBaseName(episode.feed.published, episode.feed.title);
    const QString extension = soundExtension(episode.feed.enclosureType, episode.feed.enclosureUrl);
    // Two episodes with the same date and title get different names.
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? QStringLiteral("%1.%2").arg(base, extension)
                                    : QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(extension);
        const QString relative = subscription.folder + QLatin1Char('/') + name;
        const bool taken =
            std::any_of(subscription.episodes.begin(), subscription.episodes.end(),
                        [&](const EpisodeRecord& other) {
                            return other.feed.key != episode.feed.key && other.file == relative;
                        }) ||
            std::any_of(downloadTargets_.begin(), downloadTargets_.end(),
                        [&](const QString& target) {
                            return target == pathInside(services_.podcastFolder, relative);
                        });
        if (!taken)
            return pathInside(services_.podcastFolder, relative);
    }
}

// Returns true when the episode is queued now or was already queued. Returns false when there is
// no address to fetch or no usable target.
bool PodcastModel::queueDownload(Subscription& subscription, EpisodeRecord& episode) {
    const QString id = downloadId(subscription.id, episode.feed.key);
    if (downloads_.has(id))
        return true;
    if (episode.feed.enclosureUrl.isEmpty()) {
        // The first line of the feed's refusal is used, or else a fixed notice.
        episode.error = episode.feed.refusal.isEmpty()
                            ? QStringLiteral("订阅源没有给出节目文件的地址")
                            : episode.feed.refusal.section(QLatin1Char('\n'), 0, 0);
        changedEpisode(subscription.id, episode.feed.key);
        return false;
    }
    // The folder is chosen at the first download and saved with the subscription.
    if (subscription.folder.isEmpty())
        subscription.folder = chooseFolder(subscription);
    const QString target = downloadTarget(subscription, episode);
    if (target.isEmpty())
        return false;
    makePrivateFolder(services_.podcastFolder);
    episode.error.clear();
    // The target is recorded before the download is added, so later episodes see the name as taken
    // and downloadFinished can find it.
    downloadTargets_.insert(id, target);
    downloadStates_[id].stage = DownloadState::Stage::Waiting;
    downloads_.add(DownloadOrder{id, episode.feed.enclosureUrl, target,
                                 episode.feed.enclosureLength, episode.partValidator});
    changedEpisode(subscription.id, episode.feed.key);
    saveSoon();
    return true;
}

void PodcastModel::downloadEpisode(int episodeRow) {
    EpisodeRecord* episode = currentEpisode(episodeRow);
    if (!episode || !episode->file.isEmpty())
        return;
    // A download asked for explicitly clears dismissed, so a deleted episode can be fetched again.
    episode->dismissed = false;
    queueDownload(store_.subscriptions[currentFeed_], *episode);
}

void PodcastModel::downloadFinished(const QString& id, const DownloadEnd& end) {
    const QString feedId = id.section(QLatin1Char('\n'), 0, 0);
    const QString key = id.section(QLatin1Char('\n'), 1);
    // State and target are taken out whatever the outcome. An episode that is gone by now leaves
    // nothing else to do.
    downloadStates_.remove(id);
    const QString target = downloadTargets_.take(id);
    EpisodeRecord* episode = episodeOf(feedId, key);
    if (!episode)
        return;
    if (end.ok) {
        // Stored relative to the podcast folder.
        episode->file = QDir(services_.podcastFolder).relativeFilePath(target);
        episode->downloadedAt = services_.clock.now();
        episode->error.clear();
        episode->partValidator.clear();
        fetchTranscripts(feedId, key);
        // remove returns true only if the episode was waiting to play.
        if (playWhenDownloaded_.remove(id)) {
            episode->fresh = false;
            services_.play(target, transcriptToShow(*episode));
        }
    } else {
        episode->error = end.error;
        playWhenDownloaded_.remove(id);
    }
    changedEpisode(feedId, key);
    saveSoon();
}

// One transcript of each kind, in the feed's order; where the feed offers languages, English
// first, for that is what is learnt here.
void PodcastModel::fetchTranscripts(const QString& feedId, const QString& key) {
    EpisodeRecord* episode = episodeOf(feedId, key);
    const QString sound = episode ? episodePath(*episode) : QString();
    // An episode that is gone, or whose path is empty, gets no transcripts.
    if (sound.isEmpty())
        return;
    QList<TranscriptLink> links = episode->feed.transcripts;
    // A stable sort moves English and unmarked links to the front and keeps the feed's order
    // inside each group: [fr vtt, en srt, vtt with no language] becomes [en srt, vtt, fr vtt].
    std::stable_sort(links.begin(), links.end(),
                     [](const TranscriptLink& a, const TranscriptLink& b) {
                         const auto english = [](const TranscriptLink& l) {
                             return l.language.isEmpty() ||
                                    l.language.startsWith(QLatin1String("en"), Qt::CaseInsensitive);
                         };
                         return english(a) && !english(b);
                     });
    QSet<QString> extensions;
    const QFileInfo soundFile(sound);
    for (const TranscriptLink& link : std::as_const(links)) {
        const QString extension = transcriptExtension(link.type, link.url);
        // The first link of each extension wins, so an English vtt is taken over a French one.
        if (extension.isEmpty() || extensions.contains(extension))
            continue;
        extensions.insert(extension);
        // Named after the sound: "ep.mp3" gives "ep.vtt".
        const QString path =
            soundFile.dir().filePath(soundFile.completeBaseName() + QLatin1Char('.') + extension);
        fetchBody(network_, services_.delays,
                  HttpSetup{QUrl(link.url), {}, 30000, 10, services_.userAgent}, kLargestTranscript,
                  RetryPolicy{3, 2000}, this, [this, feedId, key, path](const BodyFetch& fetch) {
                      EpisodeRecord* e = episodeOf(feedId, key);
                      if (!e || e->file.isEmpty())
                          return; // deleted meanwhile
                      QString error =
                          fetch.end.ok() ? writeFileAtomically(path, fetch.body) : fetch.end.error;
                      if (error.isEmpty()) {
                          const QString relative =
                              QDir(services_.podcastFolder).relativeFilePath(path);
                          if (!e->transcriptFiles.contains(relative))
                              e->transcriptFiles << relative;
                      } else {
                          e->error = QStringLiteral("原文下载失败：") + error;
                      }
                      changedEpisode(feedId, key);
                      saveSoon();
                  });
    }
}

QString PodcastModel::transcriptToShow(const EpisodeRecord& episode) const {
    // Works on a sorted copy and returns the first file that exists, or empty if none does.
    QStringList files = episode.transcriptFiles;
    std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return transcriptRank(a) < transcriptRank(b);
    });
    for (const QString& file : std::as_const(files)) {
        const QString path = pathInside(services_.podcastFolder, file);
        if (!path.isEmpty() && QFileInfo::exists(path))
            return path;
    }
    return {};
}

// --- the listener's episode commands ---------------------------------------------------------

void PodcastModel::removeFiles(EpisodeRecord& episode) {
    // Only files inside the podcast folder: the store is a file that could have been edited.
    for (const QString& relative : episode.transcriptFiles + QStringList{episode.file}) {
        const QString path = pathInside(services_.podcastFolder, relative);
        if (!path.isEmpty())
            QFile::remove(path);
    }
    // Cleared even if a removal failed.
    episode.file.clear();
    episode.transcriptFiles.clear();
}

void PodcastModel::deleteEpisode(int episodeRow) {
    EpisodeRecord* episode = currentEpisode(episodeRow);
    if (!episode)
        return;
    const QString feedId = store_.subscriptions[currentFeed_].id;
    const QString key = episode->feed.key;
    // Runs at once or after the confirmation. It looks the episode up again by ids, since rows can
    // change while the question is open.
    const auto remove = [this, feedId, key] {
        EpisodeRecord* e = episodeOf(feedId, key);
        if (!e)
            return;
        const QString id = downloadId(feedId, key);
        downloads_.cancel(id);
        downloadStates_.remove(id);
        playWhenDownloaded_.remove(id);
        const QString target = downloadTargets_.take(id);
        if (!target.isEmpty())
            QFile::remove(target + kPartialSuffix);
        removeFiles(*e);
        // dismissed keeps downloadNewest from fetching the episode again.
        e->dismissed = true;
        e->fresh = false;
        e->error.clear();
        e->partValidator.clear();
        changedEpisode(feedId, key);
        saveSoon();
    };
    // With nothing downloaded there is nothing to confirm.
    if (episode->file.isEmpty()) {
        remove();
        return;
    }
    services_.asker.ask(QStringLiteral("删除“%1”的下载文件吗？").arg(episode->feed.title), remove);
}

void PodcastModel::markPlayed(int episodeRow) {
    EpisodeRecord* episode = currentEpisode(episodeRow);
    if (!episode)
        return;
    episode->played = true;
    episode->fresh = false;
    // playedAt starts the removePlayedAfterDays count.
    episode->playedAt = services_.clock.now();
    changedEpisode(store_.subscriptions[currentFeed_].id, episode->feed.key);
    saveSoon();
}

void PodcastModel::playEpisode(int episodeRow) {
    EpisodeRecord* episode = currentEpisode(episodeRow);
    if (!episode)
        return;
    Subscription& subscription = store_.subscriptions[currentFeed_];
    const QString sound = episodePath(*episode);
    // With the sound on disk, playback starts at once, with the best transcript.
    if (!sound.isEmpty() && QFileInfo::exists(sound)) {
        episode->fresh = false;
        changedEpisode(subscription.id, episode->feed.key);
        saveSoon();
        services_.play(sound, transcriptToShow(*episode));
        return;
    }
    // A recorded file that is missing is forgotten, so that queueDownload fetches it again; its
    // transcripts are forgotten too.
    if (!sound.isEmpty()) { // removed behind the program's back
        episode->file.clear();
        episode->transcriptFiles.clear();
    }
    episode->dismissed = false;
    // Only a download that is queued, now or before, is marked to play when it ends.
    if (queueDownload(subscription, *episode)) {
        playWhenDownloaded_.insert(downloadId(subscription.id, episode->feed.key));
        say(QStringLiteral("正在下载“%1”，下载完成后开始播放").arg(episode->feed.title));
    }
}

void PodcastModel::updatePositions() {
    // Without the rememberedPosition callback nothing is updated.
    if (!services_.rememberedPosition)
        return;
    for (Subscription& s : store_.subscriptions) {
        bool moved = false;
        for (EpisodeRecord& e : s.episodes) {
            const QString sound = episodePath(e);
            if (sound.isEmpty())
                continue;
            const std::optional<qint64> position = services_.rememberedPosition(sound);
            // A position above 0 also clears fresh; a change back to 0 does not restore it.
            if (position && *position != e.positionMs) {
                e.positionMs = *position;
                if (e.positionMs > 0)
                    e.fresh = false;
                moved = true;
            }
        }
        if (moved) {
            changed(s.id);
            saveSoon();
        }
    }
}

// A learner's own files beside the episode (a dictation, a recording of the learner's voice)
// start with its name; the program's own are the sound, its transcripts and a partial download.
bool PodcastModel::keptByLearner(const EpisodeRecord& episode) const {
    // An episode the listener has started is always kept.
    if (episode.positionMs > 0)
        return true;
    const QFileInfo sound(episodePath(episode));
    QStringList own{sound.fileName(), sound.fileName() + kPartialSuffix};
    for (const QString& transcript : episode.transcriptFiles)
        own << QFileInfo(transcript).fileName();
    // Compared as text: a title's brackets would be patterns to a name filter.
    const QString prefix = sound.completeBaseName() + QLatin1Char('.');
    const QStringList beside = sound.dir().entryList(QDir::Files | QDir::Hidden);
    // With sound "ep.mp3": "ep.notes.txt" keeps the episode, "ep.vtt" does not when it is one of
    // the episode's own transcripts, and "ep (2).mp3" does not start with "ep.".
    return std::any_of(beside.begin(), beside.end(), [&own, &prefix](const QString& name) {
        return name.startsWith(prefix) && !own.contains(name);
    });
}

void PodcastModel::removeOldPlayedEpisodes() {
    const int days = store_.settings.removePlayedAfterDays;
    // 0 switches removal off.
    if (days <= 0)
        return;
    updatePositions();
    const QDateTime now = services_.clock.now();
    for (Subscription& s : store_.subscriptions) {
        bool removed = false;
        for (EpisodeRecord& e : s.episodes) {
            // Skips episodes with no file, not played, with no played time, played less than days
            // ago, or kept by the learner.
            if (e.file.isEmpty() || !e.played || !e.playedAt.isValid() ||
                e.playedAt.addDays(days) > now || keptByLearner(e))
                continue;
            // Only the files go. The record stays played, so downloadNewest will not fetch it
            // again.
            removeFiles(e);
            removed = true;
        }
        if (removed) {
            changed(s.id);
            saveSoon();
        }
    }
}

// --- OPML and the directory ------------------------------------------------------------------

void PodcastModel::askToImportOpml() {
    FileDialogSetup setup;
    setup.title = QStringLiteral("导入 OPML 订阅列表");
    setup.filter = kOpmlFilter;
    services_.asker.askOpenFile(setup, [this](const std::optional<QString>& path) {
        if (path && !path->isEmpty())
            importOpml(*path);
    });
}

void PodcastModel::askToExportOpml() {
    FileDialogSetup setup;
    setup.title = QStringLiteral("导出 OPML 订阅列表");
    setup.filter = kOpmlFilter;
    setup.fileName = QStringLiteral("播客订阅.opml");
    services_.asker.askSaveFile(setup, [this](const std::optional<QString>& path) {
        if (path && !path->isEmpty())
            exportOpml(*path);
    });
}

void PodcastModel::importOpml(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("无法读取 %1：%2").arg(path, file.errorString()));
        return;
    }
    // At most 16 << 20 = 16,777,216 bytes are read; a larger file is read only in part.
    const OpmlReading reading = readOpml(file.read(qint64(16) << 20));
    if (!reading.error.isEmpty()) {
        say(QStringLiteral("无法导入 %1：%2").arg(path, reading.error));
        return;
    }
    int added = 0;
    for (const OpmlFeed& feed : reading.feeds) {
        // Known feeds are skipped and not counted. added counts subscriptions started, not
        // finished: each subscribe fetches later and may still fail.
        const bool known =
            std::any_of(store_.subscriptions.begin(), store_.subscriptions.end(),
                        [&feed](const Subscription& s) { return s.feedUrl == feed.url; });
        if (known)
            continue;
        // Each one said would cover the count of them all; a failure is still said.
        subscribe(feed.url, true);
        ++added;
    }
    // This notice replaces any shown before it.
    QString notice =
        QStringLiteral("从 %1 导入 %2 个订阅").arg(QFileInfo(path).fileName()).arg(added);
    if (reading.refused > 0)
        notice += QStringLiteral("；%1 个地址不是 http 或 https，已跳过").arg(reading.refused);
    say(notice);
}

void PodcastModel::exportOpml(const QString& path) {
    QList<OpmlFeed> feeds;
    for (const Subscription& s : std::as_const(store_.subscriptions))
        feeds << OpmlFeed{s.title, s.feedUrl};
    // An exported list goes where the listener chose: an ordinary file of the user's.
    QSaveFile file(path);
    const QByteArray document = writeOpml(feeds, QStringLiteral("岚舟英语听力收音机的播客订阅"));
    // QSaveFile replaces the target only on a full commit, so a failed export leaves an earlier
    // file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() ||
        !file.commit()) {
        say(QStringLiteral("无法导出到 %1：%2").arg(path, file.errorString()));
        return;
    }
    say(QStringLiteral("已把 %1 个订阅导出到 %2").arg(feeds.size()).arg(path));
}

void PodcastModel::search(const QString& words) {
    // Blank words start no search. The searching state and notice are set before the request goes
    // out.
    if (words.trimmed().isEmpty())
        return;
    searching_ = true;
    searchNotice_ = QStringLiteral("正在搜索…");
    Q_EMIT searchChanged();
    // The results are replaced even on error, with the empty list the search gives.
    directory_.search(words, this, [this](const DirectorySearch& found) {
        searching_ = false;
        searchNotice_ = !found.error.isEmpty() ? found.error
                        : found.podcasts.isEmpty()
                            ? QStringLiteral("没有找到播客")
                            : QStringLiteral("找到 %1 个播客").arg(found.podcasts.size());
        directoryResults_.show(found.podcasts);
        for (const DirectoryPodcast& podcast : found.podcasts)
            fetchArtwork(podcast.artworkUrl);
        Q_EMIT searchChanged();
    });
}

void PodcastModel::subscribeToResult(int resultRow) {
    const QList<DirectoryPodcast>& podcasts = directoryResults_.podcasts();
    // A row out of range is ignored.
    if (resultRow >= 0 && resultRow < podcasts.size())
        addSubscription(podcasts[resultRow].feedUrl);
}

} // namespace quillora
