// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/listening_starter.h"

namespace quillora {

std::optional<qsizetype> stationLinkFor(const QString& name, const QStringList& linkTexts) {
    // Without this check an empty name would match the first link, because every text contains the
    // empty string.
    if (name.isEmpty())
        return std::nullopt;
    // An exact text wins over an earlier link that only contains the name. For example, "News"
    // with the links ["News Today", "News"] gives 1, not 0.
    const qsizetype exact = linkTexts.indexOf(name);
    if (exact >= 0)
        return exact;
    // This is reached only when no text equals the name. The first text that contains it is taken
    // in document order, so ["Radio News", "News Today"] with "News" gives 0.
    for (qsizetype i = 0; i < linkTexts.size(); ++i)
        if (linkTexts[i].contains(name))
            return i;
    return std::nullopt;
}

QString playbackFailureReason(const PagePlayback& playback, bool timedOut) {
    // A player that reported a failure gets the plain prefix, and its own reason is added after a
    // colon when it gave one.
    if (!timedOut)
        return playback.reason.isEmpty() ? QStringLiteral("播放失败")
                                         : QStringLiteral("播放失败：%1").arg(playback.reason);
    // The timed-out texts have the same shape, with the player's reason added when there is one.
    if (!playback.reason.isEmpty())
        return QStringLiteral("15 秒内没有开始播放：%1").arg(playback.reason);
    return QStringLiteral("15 秒内没有开始播放");
}

ListeningStarter::ListeningStarter(ListeningPage& page, StationAvailability availability,
                                   ListeningTimeouts timeouts, QObject* parent)
    : QObject(parent), page_(page), availability_(std::move(availability)), timeouts_(timeouts) {
    // Both deadlines fire once per start. The poll timer is left repeating, so it reads the page
    // every pollInterval until it is stopped.
    for (QTimer* timer : {&reloadDeadline_, &startDeadline_})
        timer->setSingleShot(true);
    reloadDeadline_.setInterval(timeouts_.reloadLimit);
    startDeadline_.setInterval(timeouts_.startLimit);
    poll_.setInterval(timeouts_.pollInterval);
    connect(&reloadDeadline_, &QTimer::timeout, this, [this] {
        // Clearing waiting_ makes a later pageReady click nothing for the start that was
        // abandoned. The report uses the held name, because watchedName_ is only set once a click
        // is made.
        waiting_ = false;
        Q_EMIT cannotListen(waitingName_, kPageReloadTooSlow);
    });
    connect(&poll_, &QTimer::timeout, this, &ListeningStarter::watchPlayback);
    connect(&startDeadline_, &QTimer::timeout, this, [this] {
        // The start deadline makes one last reading before it gives up. An answer that comes back
        // after a newer start or a stop finds attempt_ changed and is dropped.
        const quint64 attempt = attempt_;
        page_.readPlayback([this, attempt](const PagePlayback& playback) {
            if (attempt != attempt_)
                return;
            // A page that shows nothing of its player cannot be second-guessed.
            if (playback.state == QStringLiteral("playing") ||
                playback.state == QStringLiteral("unknown")) {
                // Watching ends here without cannotListen and without the playing signal. A
                // "playing" state normally already fired playing from watchPlayback.
                poll_.stop();
                return;
            }
            settle(playbackFailureReason(playback, true));
        });
    });
}

void ListeningStarter::setAvailability(StationAvailability availability) {
    availability_ = std::move(availability);
}

void ListeningStarter::start(const QString& name) {
    // Bumping attempt_ turns every pending callback of the previous start into a no-op. Stopping
    // the timers ends its watching.
    ++attempt_;
    poll_.stop();
    startDeadline_.stop();
    if (!reloading_)
        return clickNow(name);
    // A second start made during a reload replaces the held name. The reload deadline is restarted
    // for it.
    waitingName_ = name;
    waiting_ = true;
    reloadDeadline_.start();
}

void ListeningStarter::stop() {
    // No signal is sent. Answers still on their way are dropped by the attempt check.
    ++attempt_;
    poll_.stop();
    startDeadline_.stop();
    waiting_ = false;
    reloadDeadline_.stop();
}

void ListeningStarter::pageReloading() {
    reloading_ = true;
}

void ListeningStarter::pageReady() {
    // reloading_ is cleared even when no start is held, so the next start clicks at once.
    reloading_ = false;
    if (!waiting_)
        return;
    waiting_ = false;
    reloadDeadline_.stop();
    clickNow(waitingName_);
}

void ListeningStarter::clickNow(const QString& name) {
    const quint64 attempt = attempt_;
    // watchedName_ is set before the asynchronous click so that playing and settle report this
    // name.
    watchedName_ = name;
    page_.clickStation(name, [this, attempt, name](int clicked) {
        if (attempt != attempt_)
            return;
        // A click that landed starts both the give-up deadline and the polling. Whichever settles
        // first stops the other.
        if (clicked > 0) {
            startDeadline_.start();
            poll_.start();
            return;
        }
        // No link was clicked. The availability check may know why, and otherwise the reason falls
        // back to kNoSuchStation.
        const QString reason = availability_.unavailableReason(name);
        settle(reason.isEmpty() ? kNoSuchStation : reason);
    });
}

void ListeningStarter::watchPlayback() {
    const quint64 attempt = attempt_;
    page_.readPlayback([this, attempt](const PagePlayback& playback) {
        // The poll may already have been stopped while this answer was on its way, by the start
        // deadline or by an earlier "playing" reading. Such late answers must not send a second
        // signal.
        if (attempt != attempt_ || !poll_.isActive())
            return;
        if (playback.state == QStringLiteral("playing")) {
            poll_.stop();
            startDeadline_.stop();
            Q_EMIT playing(watchedName_);
        } else if (playback.state == QStringLiteral("failed")) {
            settle(playbackFailureReason(playback, false));
        }
    });
}

void ListeningStarter::settle(const QString& reason) {
    poll_.stop();
    startDeadline_.stop();
    // Bumping attempt_ ignores any reading still in flight, so a start is reported only once.
    ++attempt_;
    Q_EMIT cannotListen(watchedName_, reason);
}

} // namespace quillora
