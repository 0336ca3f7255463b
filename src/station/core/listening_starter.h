// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/core/station_availability.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace quillora {

// What the page's player says about the station it was last asked to play.
struct PagePlayback {
    // "connecting", "playing", "failed", "unknown" (a page that shows nothing of its player), or
    // empty when nothing was asked
    QString state;
    QString reason; // why it failed, as the player put it
};

// What the starter needs of the station page.
class ListeningPage {
public:
    virtual ~ListeningPage() = default;
    // Clicks the one link that starts the station called name (stationLinkFor); done gets how
    // many were clicked, 1 or 0.
    virtual void clickStation(const QString& name, std::function<void(int)> done) = 0;
    virtual void readPlayback(std::function<void(PagePlayback)> done) = 0;
};

struct ListeningTimeouts {
    std::chrono::milliseconds startLimit{15000};  // the stream must play within this
    std::chrono::milliseconds reloadLimit{10000}; // a start waits this long for a reloading page
    std::chrono::milliseconds pollInterval{500};
};

// Starts a named station on the page and makes sure it either plays or is said not to: a name the
// page has no playable link for, or a stream that does not start in time, ends in cannotListen
// with the reason. While the page reloads (its renderer ended), a start waits for it.
class ListeningStarter : public QObject {
    Q_OBJECT
public:
    ListeningStarter(ListeningPage& page, StationAvailability availability,
                     ListeningTimeouts timeouts = {}, QObject* parent = nullptr);

    void start(const QString& name);
    // Listening stops: a start still being watched is let go.
    void stop();
    // The page is reloading; starts wait until pageReady.
    void pageReloading();
    void pageReady();
    void setAvailability(StationAvailability availability);

Q_SIGNALS:
    void cannotListen(const QString& name, const QString& reason);
    void playing(const QString& name);

private:
    void clickNow(const QString& name);
    void watchPlayback();
    void settle(const QString& reason);

    ListeningPage& page_;
    StationAvailability availability_;
    ListeningTimeouts timeouts_;
    bool reloading_ = false;
    QString waitingName_; // a start held while the page reloads
    bool waiting_ = false;
    QTimer reloadDeadline_;
    QString watchedName_; // the start being watched until it plays
    quint64 attempt_ = 0; // answers of an earlier start are dropped
    QTimer poll_;
    QTimer startDeadline_;
};

// Which of a page's links, by their texts in document order, starts the station called name: the
// first whose text is the name itself, or else the first whose text contains it (names are
// compared as they are, case and all). None for an empty name: it names no station.
std::optional<qsizetype> stationLinkFor(const QString& name, const QStringList& linkTexts);

inline const QString kPageReloadTooSlow = QStringLiteral("电台网页重新载入超时");

// The listener's reason for a stream that did not start in time or that the player gave up on.
QString playbackFailureReason(const PagePlayback& playback, bool timedOut);

} // namespace quillora
