// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/core/station_choices.h"

#include <QSet>

namespace quillora {

StationChoices::StationChoices(QObject* parent) : QAbstractListModel(parent) {}

void StationChoices::setUnavailableReason(
    std::function<QString(const QString&)> unavailableReason) {
    unavailableReason_ = std::move(unavailableReason);
    std::fill(marks_.begin(), marks_.end(), Mark::Unknown);
    if (!names_.isEmpty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(names_.size()) - 1), {kUnplayableRole});
}

void StationChoices::setNames(const QStringList& builtIn, const QStringList& listeners) {
    beginResetModel();
    names_.clear();
    names_.reserve(builtIn.size() + listeners.size());
    QSet<QString> taken;
    taken.reserve(builtIn.size() + listeners.size());
    for (const QStringList* names : {&builtIn, &listeners})
        for (const QString& name : *names)
            if (!taken.contains(name)) {
                taken.insert(name);
                names_.append(name);
            }
    marks_.assign(names_.size(), Mark::Unknown);
    endResetModel();
}

int StationChoices::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant StationChoices::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= names_.size())
        return {};
    const QString& name = names_[index.row()];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return name;
    if (role != kUnplayableRole)
        return {};
    Mark& mark = marks_[index.row()];
    if (mark == Mark::Unknown)
        mark = unavailableReason_ && !unavailableReason_(name).isEmpty() ? Mark::Unplayable
                                                                         : Mark::Playable;
    return mark == Mark::Unplayable;
}

bool StationChoices::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= names_.size() || role != kUnplayableRole)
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
