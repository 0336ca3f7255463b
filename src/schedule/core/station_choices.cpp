// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/core/station_choices.h"

#include <QSet>
#include <algorithm>

namespace quillora {

namespace {

// A rough width in columns: ideographs, kana, Hangul and full-width forms take about two Latin
// letters' room in any font, which is all the ranking needs.
int columnsOf(const QString& name) {
    // Each UTF-16 unit counts separately, and every code from U+2E80 up counts as two. So "abc"
    // counts 3, four ideographs count 8, and a surrogate pair counts 4.
    int columns = 0;
    for (const QChar c : name)
        columns += c.unicode() >= 0x2E80 ? 2 : 1;
    return columns;
}

// While only the playable names count, the widest unplayable ones are passed over: how many
// names are asked about at most for each one wanted.
constexpr int kAskedPerWidestName = 8;

} // namespace

StationChoices::StationChoices(QObject* parent) : QAbstractListModel(parent) {}

void StationChoices::setUnavailableReason(
    std::function<QString(const QString&)> unavailableReason) {
    // Every cached mark is reset, because the new function may answer differently. In
    // playable-only mode the rows themselves may change, so the model is reset and sifted again.
    // Otherwise only this role's values change, and views are told just that.
    unavailableReason_ = std::move(unavailableReason);
    std::fill(marks_.begin(), marks_.end(), Mark::Unknown);
    if (playableOnly_) {
        beginResetModel();
        siftAnew();
        endResetModel();
    } else if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {kUnplayableRole});
    }
}

// Switching mode changes which place each row maps to. The whole model is therefore reset, and
// sifting restarts from place 0.
void StationChoices::setPlayableOnly(bool playableOnly) {
    if (playableOnly == playableOnly_)
        return;
    beginResetModel();
    playableOnly_ = playableOnly;
    siftAnew();
    endResetModel();
}

void StationChoices::siftAnew() {
    // Sifting state is cleared in both modes. Only in playable-only mode is a first batch found at
    // once, by asking about names until kSiftBatch playable ones are found or the names run out.
    sifted_ = 0;
    playablePlaces_.clear();
    if (playableOnly_)
        playablePlaces_ = siftOn(kSiftBatch);
}

std::vector<int> StationChoices::siftOn(int limit) {
    std::vector<int> found;
    const int all = allCount();
    // The loop stops once limit playable places are found. A single call may still ask about many
    // unplayable names before reaching that limit.
    while (sifted_ < all && static_cast<int>(found.size()) < limit) {
        if (!unplayableAt(sifted_))
            found.push_back(sifted_);
        ++sifted_;
    }
    return found;
}

// More can be fetched only for the root, only in playable-only mode, and only while some places
// remain unsifted.
bool StationChoices::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && playableOnly_ && sifted_ < allCount();
}

void StationChoices::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    const std::vector<int> found = siftOn(kSiftBatch);
    // A batch may sift every remaining place and find none playable. In that case no rows are
    // inserted, and canFetchMore becomes false because sifted_ has reached allCount.
    if (found.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(found.size()) - 1);
    playablePlaces_.insert(playablePlaces_.end(), found.begin(), found.end());
    endInsertRows();
}

QList<StationChoices::Candidate> StationChoices::widestNames(int count) const {
    const int all = allCount();
    std::vector<std::pair<int, int>> ranked; // columns, place
    ranked.reserve(static_cast<size_t>(all));
    for (int place = 0; place < all; ++place)
        ranked.emplace_back(columnsOf(nameAt(place)), place);
    // In playable-only mode, eight times count entries are ranked, because unplayable names are
    // dropped only after ranking. For example, count 3 considers the 24 widest. Fewer than count
    // may come back if too many of those are unplayable.
    const int considered = std::min(all, playableOnly_ ? count * kAskedPerWidestName : count);
    // Only the first considered entries are put in order. Names of equal width keep the earlier
    // place first.
    std::partial_sort(ranked.begin(), ranked.begin() + considered, ranked.end(),
                      [](const auto& a, const auto& b) {
                          return a.first != b.first ? a.first > b.first : a.second < b.second;
                      });
    QList<Candidate> widest;
    for (int i = 0; i < considered && widest.size() < count; ++i) {
        const int place = ranked[static_cast<size_t>(i)].second;
        // Only the considered entries are asked about, so at most considered names reach
        // unavailableReason.
        const bool unplayable = unplayableAt(place);
        if (!(playableOnly_ && unplayable))
            widest.append({nameAt(place), unplayable});
    }
    return widest;
}

void StationChoices::setNames(const QStringList& builtIn, const QStringList& listeners) {
    beginResetModel();
    // taken covers both lists, built-in names first. A listener name equal to a built-in one is
    // left out, and so is a later duplicate within either list.
    QSet<QStringView> taken;
    taken.reserve(builtIn.size() + listeners.size());
    for (auto [offered, names] : {std::pair{&builtIn_, &builtIn}, {&listeners_, &listeners}}) {
        *offered = Offered{*names, true, {}};
        for (int i = 0; i < offered->names.size(); ++i) {
            const QStringView name = offered->names[i];
            if (!taken.contains(name)) {
                taken.insert(name);
                if (!offered->whole)
                    offered->places.push_back(i);
            } else if (offered->whole) {
                offered->whole = false;
                for (int before = 0; before < i; ++before)
                    offered->places.push_back(before);
            }
        }
    }
    // There is one mark per offered place across both lists, built-in first, and all start
    // unknown.
    marks_.assign(static_cast<size_t>(allCount()), Mark::Unknown);
    siftAnew();
    endResetModel();
}

int StationChoices::allCount() const {
    return builtIn_.count() + listeners_.count();
}

const QString& StationChoices::nameAt(int place) const {
    // Places below the built-in count belong to the built-in list and the rest to the listeners'
    // list. For example, with 5 built-in names, place 7 is the listeners' offered index 2.
    const bool first = place < builtIn_.count();
    const Offered& offered = first ? builtIn_ : listeners_;
    const int at = first ? place : place - builtIn_.count();
    return offered.names[offered.whole ? at : offered.places[static_cast<size_t>(at)]];
}

bool StationChoices::unplayableAt(int place) const {
    Mark& mark = marks_[static_cast<size_t>(place)];
    // Each place is asked about at most once until the marks are reset. With no function set,
    // every name counts as playable.
    if (mark == Mark::Unknown)
        mark = unavailableReason_ && !unavailableReason_(nameAt(place)).isEmpty() ? Mark::Unplayable
                                                                                  : Mark::Playable;
    return mark == Mark::Unplayable;
}

int StationChoices::placeOf(int row) const {
    // In playable-only mode, a row indexes the places found so far. Otherwise row and place are
    // the same number.
    return playableOnly_ ? playablePlaces_[static_cast<size_t>(row)] : row;
}

int StationChoices::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return playableOnly_ ? static_cast<int>(playablePlaces_.size()) : allCount();
}

QVariant StationChoices::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int place = placeOf(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return nameAt(place);
    if (role != kUnplayableRole)
        return {};
    return unplayableAt(place);
}

bool StationChoices::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount() || role != kUnplayableRole)
        return false;
    // The cached mark is set directly, and it overrides the function's answer until
    // setUnavailableReason or setNames resets the marks.
    marks_[static_cast<size_t>(placeOf(index.row()))] =
        value.toBool() ? Mark::Unplayable : Mark::Playable;
    Q_EMIT dataChanged(index, index, {kUnplayableRole});
    return true;
}

Qt::ItemFlags StationChoices::flags(const QModelIndex& index) const {
    // No item is ever flagged editable, so a view never edits names. The mark changes only through
    // setData called in code.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

} // namespace quillora
