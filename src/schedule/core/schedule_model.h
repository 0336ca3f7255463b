// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "schedule/core/listening_schedule.h"

#include <QAbstractTableModel>
#include <QList>

namespace quillora {

// The listening schedule as a table: a row per plan, in the order the plans were added, with the
// columns start, end and station. The schedule window shows it, the runner reads it, and the
// schedule file is written from it.
class ScheduleModel final : public QAbstractTableModel, public ListeningSchedule {
    Q_OBJECT
public:
    enum Column { StartColumn, EndColumn, StationColumn, ColumnCount };

    explicit ScheduleModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    int planCount() const override;
    ListeningPlan plan(int row) const override;
    const QList<ListeningPlan>& plans() const { return plans_; }

    // Appends a plan and gives its row.
    int addPlan(const ListeningPlan& plan);
    void replacePlan(int row, const ListeningPlan& plan);
    // Removes the given rows, whatever their order; rows outside the table are ignored.
    void removePlans(QList<int> rows);
    void clear();

private:
    QList<ListeningPlan> plans_;
};

} // namespace quillora
