// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <functional>
#include <vector>

namespace quillora {

// The station names a plan may take, as a list for a box to offer: the schedule's own names,
// then the listener's stations that are not among them. Each name says, under kUnplayableRole,
// whether the site cannot play it; that is asked only when the name is shown, so that a list of
// many thousands of names is ready at once.
class StationChoices : public QAbstractListModel {
public:
    static constexpr int kUnplayableRole = Qt::UserRole + 1;

    explicit StationChoices(QObject* parent = nullptr);

    // unavailableReason: why the site cannot play a name, empty when it can; none: every name
    // may play.
    void setUnavailableReason(std::function<QString(const QString&)> unavailableReason);
    // The names anew, each name once in its first place; what was known of them is forgotten.
    void setNames(const QStringList& builtIn, const QStringList& listeners);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Only the mark may be set.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    enum class Mark : signed char { Unknown, Playable, Unplayable };
    const QString& nameAt(int row) const;

    // The names are not copied one by one: each list is kept as it came, with the places of the
    // names offered when some of it were left out.
    struct Offered {
        QStringList names;
        bool whole = true;
        std::vector<int> places; // while not whole
        int count() const {
            return whole ? static_cast<int>(names.size()) : static_cast<int>(places.size());
        }
    };
    Offered builtIn_;
    Offered listeners_;
    mutable std::vector<Mark> marks_;
    std::function<QString(const QString&)> unavailableReason_;
};

} // namespace quillora
