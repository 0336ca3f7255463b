// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/core/station_list.h"
#include "station/core/station_name_index.h"

#include <QStringList>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace quillora {

// Whether the site can play a station name, by the same rule the page's links are clicked by:
// every station whose name contains the name (case-sensitive) is started. The stations are
// indexed once for each version of the list and looked up by name, so asking about every name
// of a long list stays quick. Copies share the index.
class StationAvailability {
public:
    // An availability that knows nothing of the site (an outside site): every name may play.
    StationAvailability() = default;
    // stations: what the site lists now, the listener's own first, and then the fixed list
    // after (the built-in catalogue). version: a number that changes whenever stations does;
    // without one the list is taken as fixed.
    explicit StationAvailability(std::function<QList<StationEntry>()> stations,
                                 std::function<quint64()> version = {},
                                 QList<StationEntry> after = {});

    // Why the name cannot be played, in words for the listener; empty when it can (or when the
    // site is not known).
    QString unavailableReason(const QString& name) const;
    bool knowsSite() const { return static_cast<bool>(source_.stations); }
    // The names of the listener's own stations, in their order. Whoever asks for them is about to
    // ask about them: the list is indexed meanwhile, as prepareInBackground does.
    QStringList listenerStationNames() const;
    // Indexes the list as it is now on a thread of its own, so that the first question does not
    // wait for a long list to be indexed; a question asked meanwhile waits for that index.
    void prepareInBackground() const;
    void setListenerStationNames(std::function<QStringList()> listenerStationNames);

private:
    struct Indexed {
        std::mutex mutex; // held while the index is made
        quint64 version = 0;
        std::shared_ptr<const StationNameIndex> index;
        std::future<void> preparing;
        // The list's owner outlives every copy: nothing reads the list once the last one is gone.
        ~Indexed();
    };
    // What the questions ask about: read again for each version of the list.
    struct Source {
        std::function<QList<StationEntry>()> stations;
        std::function<quint64()> version;
        QList<StationEntry> after;
    };
    static std::shared_ptr<const StationNameIndex> currentIndex(Indexed& indexed,
                                                                const Source& source);

    Source source_;
    std::function<QStringList()> listenerStationNames_;
    std::shared_ptr<Indexed> indexed_ = std::make_shared<Indexed>();
};

// The built-in catalogue's stations, read from the site folder's stations.json (none when it
// cannot be read).
QList<StationEntry> builtinCatalogue(const QString& siteFolder);

} // namespace quillora
