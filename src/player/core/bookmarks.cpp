// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/bookmarks.h"

#include "platform/media_player.h"
#include "platform/settings_store.h"
#include "player/core/learning_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace quillora {

namespace {

// The single settings key that holds every recording's bookmarks as one compact JSON object.
const QString kBookmarksKey = QStringLiteral("PlayerBookmarks");
constexpr qsizetype kLongestName = 100;

// { "<recording's path>": [ {"name": …, "startMs": …, "endMs": …}, … ], … }
QJsonObject storedRecordings(const SettingsStore& store) {
    const QString stored = store.read(kBookmarksKey).value_or(QString());
    // A missing key reads as empty text, and unparsable text or JSON that is not an object both
    // give an empty object, so bad stored data counts as no bookmarks.
    return QJsonDocument::fromJson(stored.toUtf8()).object();
}

// Accepts an entry only with a non-empty name, a numeric start of at least 0, and an end that is
// absent or numeric and after the start. Start 5000 with end 5000 is rejected, and bookmarksOf
// skips it.
std::optional<Bookmark> bookmarkFromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const QString name = object.value(QStringLiteral("name")).toString();
    const QJsonValue start = object.value(QStringLiteral("startMs"));
    const QJsonValue end = object.value(QStringLiteral("endMs"));
    if (name.isEmpty() || !start.isDouble() || start.toDouble() < 0 ||
        !(end.isUndefined() || (end.isDouble() && end.toDouble() > start.toDouble())))
        return std::nullopt;
    // JSON numbers are doubles; the cast drops any fraction of a millisecond.
    Bookmark bookmark{name, static_cast<qint64>(start.toDouble()), std::nullopt};
    if (end.isDouble())
        bookmark.endMs = static_cast<qint64>(end.toDouble());
    return bookmark;
}

// endMs is written only for loops, so a plain bookmark reads back with no end.
QJsonObject toJson(const Bookmark& bookmark) {
    QJsonObject object{{QStringLiteral("name"), bookmark.name},
                       {QStringLiteral("startMs"), bookmark.startMs}};
    if (bookmark.endMs)
        object.insert(QStringLiteral("endMs"), *bookmark.endMs);
    return object;
}

bool byStart(const Bookmark& a, const Bookmark& b) {
    return a.startMs < b.startMs;
}

// One line of text: what a list row can show.
QString cleanName(const QString& name) {
    // Runs of control characters such as newlines or tabs become one space before simplified()
    // trims and collapses the blanks; "a\n\nb" becomes "a b".
    static const QRegularExpression controls(QStringLiteral("[\\x00-\\x1f\\x7f]+"));
    return QString(name).replace(controls, QStringLiteral(" ")).simplified().left(kLongestName);
}

// A bookmark shows one time and a loop shows its two ends joined by a dash, each formatted by
// loopPointText.
QString placeText(const Bookmark& bookmark) {
    if (!bookmark.endMs)
        return loopPointText(bookmark.startMs);
    return QStringLiteral("%1 – %2").arg(loopPointText(bookmark.startMs),
                                         loopPointText(*bookmark.endMs));
}

} // namespace

QVector<Bookmark> BookmarkStore::bookmarksOf(const QString& file) const {
    QVector<Bookmark> bookmarks;
    // A recording with no entry gives an empty array and so no bookmarks.
    for (const QJsonValue& value : storedRecordings(store_).value(file).toArray())
        if (auto bookmark = bookmarkFromJson(value))
            bookmarks.append(std::move(*bookmark));
    // stable_sort keeps entries with equal starts in their stored order.
    std::stable_sort(bookmarks.begin(), bookmarks.end(), byStart);
    return bookmarks;
}

void BookmarkStore::setBookmarksOf(const QString& file, const QVector<Bookmark>& bookmarks) {
    // An empty path is never stored as a key.
    if (file.isEmpty())
        return;
    // Reads the whole object, changes one recording and writes it all back, so the other
    // recordings' entries are kept. Nothing is flushed here.
    QJsonObject recordings = storedRecordings(store_);
    if (bookmarks.isEmpty()) {
        recordings.remove(file);
    } else {
        QJsonArray list;
        for (const Bookmark& bookmark : bookmarks)
            list.append(toJson(bookmark));
        recordings.insert(file, list);
    }
    store_.write(kBookmarksKey,
                 QString::fromUtf8(QJsonDocument(recordings).toJson(QJsonDocument::Compact)));
}

BookmarksModel::BookmarksModel(SettingsStore& store, MediaPlayer& player, QObject* parent)
    : QAbstractListModel(parent), store_(store), player_(player) {}

void BookmarksModel::setRecording(const QString& file) {
    // canSaveLoop depends on file_, so it is taken before and compared after, and the signal goes
    // out only on a real change.
    const bool couldSave = canSaveLoop();
    beginResetModel();
    file_ = file;
    // The reset brackets the swap of the whole list, so views read every row again.
    bookmarks_ = file.isEmpty() ? QVector<Bookmark>{} : store_.bookmarksOf(file);
    endResetModel();
    if (couldSave != canSaveLoop())
        Q_EMIT canSaveLoopChanged(canSaveLoop());
}

void BookmarksModel::setCurrentLoop(std::optional<qint64> startMs, std::optional<qint64> endMs) {
    const bool couldSave = canSaveLoop();
    // A missing end, or an end not after the start, leaves no loop; start 3000 with end 2000
    // leaves nothing to save.
    currentLoop_.reset();
    if (startMs && endMs && *endMs > *startMs)
        currentLoop_ = std::make_pair(*startMs, *endMs);
    if (couldSave != canSaveLoop())
        Q_EMIT canSaveLoopChanged(canSaveLoop());
}

int BookmarksModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(bookmarks_.size());
}

QVariant BookmarksModel::data(const QModelIndex& index, int role) const {
    // bookmark() checks the row range, so an invalid index, whose row is -1, also gets nothing.
    const std::optional<Bookmark> bookmark = this->bookmark(index.row());
    if (!index.isValid() || !bookmark)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The name and the place are separated by an ideographic space.
        return QStringLiteral("%1　%2").arg(bookmark->name, placeText(*bookmark));
    case Qt::EditRole:
    case NameRole:
        return bookmark->name;
    case Qt::ToolTipRole:
        return placeText(*bookmark);
    case StartRole:
        return bookmark->startMs;
    case EndRole:
        // A plain bookmark gives an invalid variant for EndRole.
        return bookmark->endMs ? QVariant(*bookmark->endMs) : QVariant();
    case IsLoopRole:
        return bookmark->isLoop();
    default:
        return {};
    }
}

Qt::ItemFlags BookmarksModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

bool BookmarksModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only EditRole edits are taken; rename does the cleaning, the saving and the signal.
    return index.isValid() && role == Qt::EditRole && rename(index.row(), value.toString());
}

QHash<int, QByteArray> BookmarksModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(NameRole, "name");
    names.insert(StartRole, "startMs");
    names.insert(EndRole, "endMs");
    names.insert(IsLoopRole, "isLoop");
    return names;
}

std::optional<Bookmark> BookmarksModel::bookmark(int row) const {
    if (row < 0 || row >= bookmarks_.size())
        return std::nullopt;
    return bookmarks_[row];
}

// "书签 3": one more than the highest number the stem has in the list.
QString BookmarksModel::nextName(const QString& stem, bool loops) const {
    int highest = 0;
    // stem goes into the pattern as it is; a name matches only when it is the stem, one space and
    // digits.
    const QRegularExpression numbered(QStringLiteral("^%1 (\\d+)$").arg(stem));
    for (const Bookmark& bookmark : bookmarks_) {
        const QRegularExpressionMatch match = numbered.match(bookmark.name);
        // Only names of the same kind count. Bookmarks "书签 1" and "书签 4" give "书签 5", and a loop's
        // number is never raised by them.
        if (bookmark.isLoop() == loops && match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    return QStringLiteral("%1 %2").arg(stem).arg(highest + 1);
}

int BookmarksModel::add(Bookmark bookmark) {
    if (file_.isEmpty())
        return -1;
    // upper_bound puts the new one after any with the same start, keeping the list in the order
    // bookmarksOf returns.
    const auto at = std::upper_bound(bookmarks_.begin(), bookmarks_.end(), bookmark, byStart);
    const int row = static_cast<int>(at - bookmarks_.begin());
    beginInsertRows({}, row, row);
    bookmarks_.insert(row, std::move(bookmark));
    endInsertRows();
    save();
    return row;
}

int BookmarksModel::addBookmarkHere() {
    // A negative player position is raised to 0, which bookmarkFromJson requires to read the entry
    // back.
    return add({nextName(QStringLiteral("书签"), false), std::max<qint64>(0, player_.position()),
                std::nullopt});
}

int BookmarksModel::saveCurrentLoop() {
    // This checks both an open recording and a set loop, so currentLoop_ holds a value below.
    if (!canSaveLoop())
        return -1;
    return add({nextName(QStringLiteral("复读"), true), currentLoop_->first, currentLoop_->second});
}

bool BookmarksModel::rename(int row, const QString& name) {
    const QString clean = cleanName(name);
    if (!bookmark(row) || clean.isEmpty())
        return false;
    // Renaming to the same cleaned name succeeds without writing or signalling.
    if (bookmarks_[row].name == clean)
        return true;
    // The row stays where it is, since a rename leaves startMs unchanged.
    bookmarks_[row].name = clean;
    save();
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole, NameRole});
    return true;
}

void BookmarksModel::remove(int row) {
    if (!bookmark(row))
        return;
    beginRemoveRows({}, row, row);
    bookmarks_.remove(row);
    endRemoveRows();
    save();
}

void BookmarksModel::pick(int row) {
    const std::optional<Bookmark> picked = bookmark(row);
    if (!picked)
        return;
    // A loop is not played here; whoever receives loopPicked sets it up.
    if (picked->endMs) {
        Q_EMIT loopPicked(picked->startMs, *picked->endMs);
        return;
    }
    // A plain bookmark seeks, then starts playing unless it already plays.
    player_.setPosition(picked->startMs);
    if (player_.playState() != MediaPlayer::Playing)
        player_.play();
}

void BookmarksModel::save() {
    // Writes the whole list for the open recording; an empty list makes the store forget it.
    store_.setBookmarksOf(file_, bookmarks_);
}

} // namespace quillora
