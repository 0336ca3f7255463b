// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "podcast/core/podcast_directory.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <functional>

namespace quillora {

class PodcastModel;

// Roles the podcast lists give beside the display text.
enum PodcastRole {
    // The picture's file in the cache, empty while there is none.
    ArtworkFileRole = Qt::UserRole + 1,
    NewCountRole,
    // A feed's last refresh failure, an episode's download failure; empty when none.
    ProblemRole,
    // An episode's download in percent, -1 when none runs or its length is unknown.
    ProgressRole,
    DescriptionRole,
    AuthorRole,
};

// The subscriptions: one line each, the title with the count of new episodes; the artwork, and
// the feed's failure, which its tooltip also gives.
class SubscriptionList final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SubscriptionList(const PodcastModel& model);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void rowChanged(int row);
    // Runs a change of the list's rows, the views told before and after.
    void reshape(const std::function<void()>& change);

private:
    const PodcastModel& model_;
};

// The current feed's episodes, newest first.
class EpisodeTable final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        DateColumn,
        TitleColumn,
        LengthColumn,
        SizeColumn,
        StateColumn,
        ProgressColumn,
        ColumnCount
    };

    explicit EpisodeTable(const PodcastModel& model);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void rowChanged(int row);
    void allChanged();
    void reshape(const std::function<void()>& change);

private:
    const PodcastModel& model_;
};

// What the directory search found: title, author, artwork.
class DirectoryResults final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit DirectoryResults(const PodcastModel& model);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void show(QList<DirectoryPodcast> podcasts);
    void artworkArrived(const QString& url);
    const QList<DirectoryPodcast>& podcasts() const { return podcasts_; }

private:
    const PodcastModel& model_;
    QList<DirectoryPodcast> podcasts_;
};

} // namespace quillora
