// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/core/schedule_model.h"

#include <algorithm>

namespace quillora {

namespace {

QString columnText(const ListeningPlan& plan, int column) {
    // Any column other than the start and end columns yields the station name.
    switch (column) {
    case ScheduleModel::StartColumn:
        return plan.startText;
    case ScheduleModel::EndColumn:
        return plan.endText;
    default:
        return plan.stationName;
    }
}

} // namespace

ScheduleModel::ScheduleModel(QObject* parent) : QAbstractTableModel(parent) {}

int ScheduleModel::rowCount(const QModelIndex& parent) const {
    // The model is a flat table: only the invalid root has rows, and any valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(plans_.size());
}

int ScheduleModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScheduleModel::data(const QModelIndex& index, int role) const {
    // checkIndex rejects indexes that belong to another model or fall outside the rows and
    // columns, so at() receives an existing row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The display and edit roles return the same text; every other role returns an empty value.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return columnText(plans_.at(index.row()), index.column());
}

QVariant ScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList kTitles = {QStringLiteral("开始时间"), QStringLiteral("结束时间"),
                                        QStringLiteral("电台名称")};
    // A section outside 0 to 2 returns an empty QVariant.
    return section >= 0 && section < kTitles.size() ? QVariant(kTitles.at(section)) : QVariant();
}

bool ScheduleModel::removeRows(int row, int count, const QModelIndex& parent) {
    // Ranges reaching past the end are refused whole; for example, row 2 with count 2 on 3 plans
    // returns false and removes nothing.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > plans_.size())
        return false;
    // The begin/end pair tells attached views exactly which rows go.
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    plans_.remove(row, count);
    endRemoveRows();
    return true;
}

int ScheduleModel::planCount() const {
    return static_cast<int>(plans_.size());
}

ListeningPlan ScheduleModel::plan(int row) const {
    return plans_.at(row);
}

int ScheduleModel::addPlan(const ListeningPlan& plan) {
    // The new plan always lands last, so its row is the old count; with 3 plans it is row 3.
    const int row = planCount();
    beginInsertRows(QModelIndex(), row, row);
    plans_.append(plan);
    endInsertRows();
    return row;
}

void ScheduleModel::replacePlan(int row, const ListeningPlan& plan) {
    // An out-of-range row is ignored without any signal.
    if (row < 0 || row >= planCount())
        return;
    plans_[row] = plan;
    // The change covers all three columns of the row.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void ScheduleModel::removePlans(QList<int> rows) {
    // From the last row up, so that the rows still to remove keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    // Duplicates become adjacent after sorting and are dropped; for example, {1, 3, 1} becomes {3,
    // 1}. Rows out of range are refused one at a time by removeRows.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows)
        removeRows(row, 1);
}

void ScheduleModel::clear() {
    // An empty schedule emits no reset.
    if (plans_.isEmpty())
        return;
    // A model reset replaces per-row removal signals, so views rebuild once.
    beginResetModel();
    plans_.clear();
    endResetModel();
}

} // namespace quillora
