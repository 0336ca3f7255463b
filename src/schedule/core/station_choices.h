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
// many thousands of names is ready at once. Offering only the playable names keeps that: the
// names are sifted a batch at a time, as a view scrolls to the end of those found so far.
class StationChoices : public QAbstractListModel {
public:
    static constexpr int kUnplayableRole = Qt::UserRole + 1;
    // How many playable names one sifting adds at most.
    static constexpr int kSiftBatch = 64;

    struct Candidate {
        QString name;
        bool unplayable = false;
    };

    explicit StationChoices(QObject* parent = nullptr);

    // unavailableReason: why the site cannot play a name, empty when it can; none: every name
    // may play.
    void setUnavailableReason(std::function<QString(const QString&)> unavailableReason);
    // The names anew, each name once in its first place; what was known of them is forgotten.
    void setNames(const QStringList& builtIn, const QStringList& listeners);
    // Only the names the site can play, or every name.
    void setPlayableOnly(bool playableOnly);
    bool playableOnly() const { return playableOnly_; }

    // The names likely to take the most room when shown, widest first, at most count of them and
    // only names offered now: ranked by their characters (a wide one counts twice), so that a
    // view measures a few names instead of every one. Asks the site about these names only.
    QList<Candidate> widestNames(int count) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Only the mark may be set.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    enum class Mark : signed char { Unknown, Playable, Unplayable };
    int allCount() const;
    // place: among every name, whether offered now or not.
    const QString& nameAt(int place) const;
    bool unplayableAt(int place) const;
    int placeOf(int row) const;
    // Sifts on from where the last sifting stopped; the playable places found, at most limit.
    std::vector<int> siftOn(int limit);
    void siftAnew();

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
    mutable std::vector<Mark> marks_; // by place
    bool playableOnly_ = false;
    std::vector<int> playablePlaces_; // the rows while only the playable names are offered
    int sifted_ = 0;                  // the places sifted so far
    std::function<QString(const QString&)> unavailableReason_;
};

} // namespace quillora
