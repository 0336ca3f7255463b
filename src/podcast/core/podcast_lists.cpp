// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/podcast_lists.h"

#include "podcast/core/podcast_model.h"

#include <QFileInfo>

namespace quillora {

SubscriptionList::SubscriptionList(const PodcastModel& model) : model_(model) {}

int SubscriptionList::rowCount(const QModelIndex& parent) const {
    // Reads straight from the model's store on every call and keeps no copy, so each change to the
    // subscriptions must go through reshape or rowChanged.
    return parent.isValid() ? 0 : static_cast<int>(model_.subscriptionData().size());
}

QVariant SubscriptionList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Subscription& s = model_.subscriptionData()[index.row()];
    // A feed without a title is shown by its address.
    const QString title = s.title.isEmpty() ? s.feedUrl : s.title;
    switch (role) {
    case Qt::DisplayRole:
        // A warning sign is appended while the feed's last refresh has failed.
        return subscriptionLine(title, model_.newEpisodeCount(s)) +
               (s.error.isEmpty() ? QString() : QStringLiteral(" ⚠"));
    case Qt::ToolTipRole: {
        // Tooltip lines: title, address, the failure if any, then the feed's refusals.
        QStringList lines{title, s.feedUrl};
        if (!s.error.isEmpty())
            lines << s.error;
        lines << s.refusals;
        return lines.join(QLatin1Char('\n'));
    }
    case ArtworkFileRole:
        return model_.artworkFile(s.artworkUrl);
    case NewCountRole:
        return model_.newEpisodeCount(s);
    case ProblemRole:
        return s.error;
    case DescriptionRole:
        return s.description;
    case AuthorRole:
        return s.author;
    default:
        return {};
    }
}

void SubscriptionList::rowChanged(int row) {
    // An out-of-range row is ignored, including the -1 that subscriptionRow gives for an unknown
    // feed.
    if (row >= 0 && row < rowCount())
        Q_EMIT dataChanged(index(row), index(row));
}

void SubscriptionList::reshape(const std::function<void()>& change) {
    // A full reset instead of row inserts or removals lets change add, remove or reorder rows in
    // any way.
    beginResetModel();
    change();
    endResetModel();
}

EpisodeTable::EpisodeTable(const PodcastModel& model) : model_(model) {}

int EpisodeTable::rowCount(const QModelIndex& parent) const {
    // With no current feed the table has no rows.
    const Subscription* s = model_.currentSubscription();
    return parent.isValid() || !s ? 0 : static_cast<int>(s->episodes.size());
}

int EpisodeTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EpisodeTable::data(const QModelIndex& index, int role) const {
    const Subscription* s = model_.currentSubscription();
    // The row is checked against the current subscription on every call, because the current feed
    // can change between a view's queries.
    if (!index.isValid() || !s || index.row() >= s->episodes.size())
        return {};
    const EpisodeRecord& e = s->episodes[index.row()];
    // Looked up once per call, even for roles that do not use it.
    const DownloadState download = model_.downloadState(s->id, e.feed.key);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case DateColumn:
            return publishedText(e.feed.published);
        case TitleColumn:
            return e.feed.title;
        case LengthColumn:
            return lengthText(e.feed.durationSeconds);
        case SizeColumn:
            // Before a download the size is the feed's enclosureLength. Afterwards it is the
            // file's size on disk, which QFileInfo reports as 0 if the file has gone.
            return sizeText(e.file.isEmpty() ? e.feed.enclosureLength
                                             : QFileInfo(model_.episodePath(e)).size());
        case StateColumn:
            return episodeStateText(e, download);
        case ProgressColumn:
            return downloadProgressText(download);
        default:
            return {};
        }
    }
    switch (role) {
    case Qt::ToolTipRole:
        return index.column() == StateColumn ? episodeStateText(e, download) : e.feed.title;
    case ProgressRole:
        // -1 whenever the download is not Running, including while it waits in the queue.
        return download.stage == DownloadState::Stage::Running ? download.percent() : -1;
    case ProblemRole:
        // The episode's own download failure is shown before the feed's refusal of it.
        return e.error.isEmpty() ? e.feed.refusal : e.error;
    case DescriptionRole:
        return e.feed.description;
    default:
        return {};
    }
}

QVariant EpisodeTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The captions follow the Column enum's order. A section outside them gives an empty QVariant.
    static const QStringList captions{"日期", "标题", "时长", "大小", "状态", "下载进度"};
    return section >= 0 && section < captions.size() ? captions[section] : QVariant();
}

void EpisodeTable::rowChanged(int row) {
    // Covers every column of the row, from DateColumn to ProgressColumn.
    if (row >= 0 && row < rowCount())
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void EpisodeTable::allChanged() {
    // Used when the rows stay the same but their contents change. With no rows nothing is emitted.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void EpisodeTable::reshape(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
}

DirectoryResults::DirectoryResults(const PodcastModel& model) : model_(model) {}

int DirectoryResults::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(podcasts_.size());
}

QVariant DirectoryResults::data(const QModelIndex& index, int role) const {
    // Unlike the two other lists, this one keeps its own copy of the results. model_ only serves
    // to find artwork files.
    if (!index.isValid() || index.row() >= podcasts_.size())
        return {};
    const DirectoryPodcast& p = podcasts_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return p.author.isEmpty() ? p.title : QStringLiteral("%1 — %2").arg(p.title, p.author);
    case Qt::ToolTipRole:
        return p.feedUrl;
    case ArtworkFileRole:
        return model_.artworkFile(p.artworkUrl);
    case AuthorRole:
        return p.author;
    default:
        return {};
    }
}

void DirectoryResults::show(QList<DirectoryPodcast> podcasts) {
    // The whole list is replaced, so views are reset, not told row by row.
    beginResetModel();
    podcasts_ = std::move(podcasts);
    endResetModel();
}

void DirectoryResults::artworkArrived(const QString& url) {
    // Several results can share one artwork address, so each matching row is refreshed.
    for (qsizetype row = 0; row < podcasts_.size(); ++row)
        if (podcasts_[row].artworkUrl == url)
            Q_EMIT dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
}

} // namespace quillora
