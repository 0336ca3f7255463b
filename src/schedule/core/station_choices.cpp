// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/core/station_choices.h"

#include <QSet>

namespace quillora {

StationChoices::StationChoices(QObject* parent) : QAbstractListModel(parent) {}

void StationChoices::setUnavailableReason(
    std::function<QString(const QString&)> unavailableReason) {
    unavailableReason_ = std::move(unavailableReason);
    std::fill(marks_.begin(), marks_.end(), Mark::Unknown);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {kUnplayableRole});
}

void StationChoices::setNames(const QStringList& builtIn, const QStringList& listeners) {
    beginResetModel();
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
    marks_.assign(static_cast<size_t>(rowCount()), Mark::Unknown);
    endResetModel();
}

const QString& StationChoices::nameAt(int row) const {
    const bool first = row < builtIn_.count();
    const Offered& offered = first ? builtIn_ : listeners_;
    const int place = first ? row : row - builtIn_.count();
    return offered.names[offered.whole ? place : offered.places[static_cast<size_t>(place)]];
}

int StationChoices::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : builtIn_.count() + listeners_.count();
}

QVariant StationChoices::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QString& name = nameAt(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return name;
    if (role != kUnplayableRole)
        return {};
    Mark& mark = marks_[static_cast<size_t>(index.row())];
    if (mark == Mark::Unknown)
        mark = unavailableReason_ && !unavailableReason_(name).isEmpty() ? Mark::Unplayable
                                                                         : Mark::Playable;
    return mark == Mark::Unplayable;
}

bool StationChoices::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount() || role != kUnplayableRole)
        return false;
    marks_[index.row()] = value.toBool() ? Mark::Unplayable : Mark::Playable;
    Q_EMIT dataChanged(index, index, {kUnplayableRole});
    return true;
}

Qt::ItemFlags StationChoices::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

} // namespace quillora
