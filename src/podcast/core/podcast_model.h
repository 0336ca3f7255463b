// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "podcast/core/episode_download.h"
#include "podcast/core/feed_fetcher.h"
#include "podcast/core/podcast_directory.h"
#include "podcast/core/podcast_lists.h"
#include "podcast/core/podcast_store.h"
#include "podcast/core/podcast_texts.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class Clock;
class Delays;
class UserAsker;

struct PodcastServices {
    UserAsker& asker;
    const Clock& clock;
    Delays& delays;
    QString storePath;        // the subscriptions' file
    QString podcastFolder;    // the downloads, one folder a feed
    QString artworkFolder;    // pictures of the feeds and of the directory's answers
    QString directoryAddress; // empty: no directory search
    QByteArray userAgent;
    // Opens a sound in the learner's player, with its transcript where one is there (empty
    // otherwise).
    std::function<void(const QString& sound, const QString& transcript)> play;
    // Where the player last stopped in a file, when it keeps that.
    std::function<std::optional<qint64>(const QString& file)> rememberedPosition;
    FeedFetchPolicy feedPolicy;
    DownloadPolicy downloadPolicy;
    // How many feeds are fetched at the same time.
    int feedsAtOnce = 4;
};

// The podcasts: the subscriptions with their episodes, kept in the store; refreshes, downloads,
// OPML and the directory search. The window shows its lists and properties and passes the
// listener's intents here; questions and file dialogs go through the asker.
class PodcastModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int currentFeed READ currentFeed WRITE selectFeed NOTIFY currentFeedChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchChanged)
    Q_PROPERTY(QString searchNotice READ searchNotice NOTIFY searchChanged)
    Q_PROPERTY(int refreshHours READ refreshHours NOTIFY settingsChanged)
    Q_PROPERTY(int newestToDownload READ newestToDownload NOTIFY settingsChanged)
    Q_PROPERTY(int removePlayedAfterDays READ removePlayedAfterDays NOTIFY settingsChanged)
public:
    explicit PodcastModel(PodcastServices services, QObject* parent = nullptr);
    ~PodcastModel() override;

    // Reads the store and removes played episodes whose time is up. Refreshing by itself, it
    // refreshes every feed now and from then on those that are due; otherwise only when asked
    // (on a metered connection).
    void start(bool refreshByItself = true);

    SubscriptionList& subscriptions() { return subscriptionList_; }
    EpisodeTable& episodes() { return episodeTable_; }
    DirectoryResults& searchResults() { return directoryResults_; }

    int currentFeed() const { return currentFeed_; }
    void selectFeed(int row);
    QString notice() const { return notice_; }
    bool refreshing() const { return !refreshingFeeds_.isEmpty() || !waitingFeeds_.isEmpty(); }
    bool directoryEnabled() const { return directory_.enabled(); }
    bool searching() const { return searching_; }
    QString searchNotice() const { return searchNotice_; }
    PodcastSettings settings() const { return store_.settings; }
    int refreshHours() const { return store_.settings.refreshHours; }
    int newestToDownload() const { return store_.settings.newestToDownload; }
    int removePlayedAfterDays() const { return store_.settings.removePlayedAfterDays; }
    // Values out of range are brought into it.
    void setSettings(PodcastSettings settings);

    // The listener's intents.
    void askToAddSubscription();
    void addSubscription(const QString& address);
    // Asks whether the downloaded files stay, then unsubscribes.
    void unsubscribe(int feedRow);
    void refreshAll();
    void refreshFeed(int feedRow);
    void downloadEpisode(int episodeRow);
    // Asks first when the episode has files on disk.
    void deleteEpisode(int episodeRow);
    void markPlayed(int episodeRow);
    // A downloaded episode opens in the player; another is downloaded and opens once it is there.
    void playEpisode(int episodeRow);
    void askToImportOpml();
    void askToExportOpml();
    void importOpml(const QString& path);
    void exportOpml(const QString& path);
    void search(const QString& words);
    void subscribeToResult(int resultRow);

    // The player's positions taken into the episodes.
    void updatePositions();
    // Refreshes the feeds whose time has come and removes played episodes whose time is up.
    void refreshDue();
    void removeOldPlayedEpisodes();
    // Writes the store now, rather than a moment after the last change.
    void saveNow();

    // What the lists show.
    const QList<Subscription>& subscriptionData() const { return store_.subscriptions; }
    const Subscription* currentSubscription() const;
    DownloadState downloadState(const QString& feedId, const QString& episodeKey) const;
    int newEpisodeCount(const Subscription& subscription) const;
    QString artworkFile(const QString& url) const;
    QString episodePath(const EpisodeRecord& episode) const;
    QString podcastFolder() const { return services_.podcastFolder; }

Q_SIGNALS:
    void currentFeedChanged(int row);
    void noticeChanged(const QString& notice);
    void refreshingChanged(bool refreshing);
    void searchChanged();
    void settingsChanged();
    // A download's progress changed; the lists show it, and tests follow it.
    void downloadChanged(const QString& feedId, const QString& episodeKey);

private:
    void say(const QString& notice);
    Subscription* subscriptionById(const QString& id);
    int subscriptionRow(const QString& id) const;
    EpisodeRecord* episodeOf(const QString& feedId, const QString& key);
    EpisodeRecord* currentEpisode(int row);
    // The feed's data changed in place; changeFeed runs a change that adds or drops its
    // episodes; reshape one that adds or drops subscriptions, and makes current the current one.
    void changed(const QString& feedId);
    void changeFeed(const QString& feedId, const std::function<void()>& change);
    void reshape(const std::function<void()>& change, int current);
    void changedEpisode(const QString& feedId, const QString& key);
    void saveSoon();

    void queueRefresh(const QString& feedId);
    void pumpRefreshes();
    void feedFetched(const QString& feedId, const FeedFetch& fetch);
    void takeFeed(Subscription& subscription, const QByteArray& document);
    void subscribe(const QString& address, bool quiet);
    void subscribeFetched(const QString& address, const FeedFetch& fetch, bool quiet);
    void fetchArtwork(const QString& url);

    void downloadNewest(Subscription& subscription);
    bool queueDownload(Subscription& subscription, EpisodeRecord& episode);
    QString chooseFolder(const Subscription& subscription) const;
    QString downloadTarget(const Subscription& subscription, const EpisodeRecord& episode) const;
    void downloadFinished(const QString& id, const DownloadEnd& end);
    void fetchTranscripts(const QString& feedId, const QString& key);
    void removeFiles(EpisodeRecord& episode);
    bool keptByLearner(const EpisodeRecord& episode) const;
    QString transcriptToShow(const EpisodeRecord& episode) const;
    void dropSubscription(const QString& feedId, bool keepFiles);

    PodcastServices services_;
    QNetworkAccessManager network_;
    PodcastStore store_;
    PodcastDirectory directory_;
    DownloadQueue downloads_;
    SubscriptionList subscriptionList_;
    EpisodeTable episodeTable_;
    DirectoryResults directoryResults_;
    int currentFeed_ = -1;
    QString notice_;
    QSet<QString> refreshingFeeds_;
    QStringList waitingFeeds_;
    QSet<QString> subscribing_;
    bool searching_ = false;
    QString searchNotice_;
    // What the queue is downloading, by download id, and where each goes.
    QHash<QString, DownloadState> downloadStates_;
    QHash<QString, QString> downloadTargets_;
    QSet<QString> playWhenDownloaded_;
    QSet<QString> artworkFetches_;
    // Nothing is written before the store was read: it would replace the listener's own.
    bool started_ = false;
    QTimer saveTimer_;
    QTimer refreshTimer_;
};

} // namespace quillora
