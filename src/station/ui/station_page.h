// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/core/listening_starter.h"
#include "station/core/site_address.h"

#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <optional>

class QMenu;

namespace quillora {

class QuietPage;
class SiteTokenInterceptor;

// The embedded browser that shows the station site. The page's own player plays the stations;
// this control starts them by clicking their links and stops them. When the page's renderer
// process ends, the page is loaded again (a station it was playing starts again, as the page
// keeps it in its address).
class StationPage : public QWebEngineView, public ListeningPage {
    Q_OBJECT
public:
    explicit StationPage(QWidget* parent = nullptr);

    // Lets the site's own pages reach its "/api/": their requests there get the site's token,
    // which the site never sends itself. A site without a token gets nothing.
    void admitSite(const StationSiteAddress& site);
    void navigate(const QString& url);
    // Stops loading and silences every player of the page; the page itself stays.
    void stopPlaying();
    // True once the first download event has come: the page's own dialogs are then suppressed.
    bool isSilent() const;

    // The page's visible text; nothing when no document is loaded.
    void documentText(std::function<void(std::optional<QString>)> done);

    // The right-click menu, in Chinese, with only what works here: back, forward, reload, copy,
    // and over a link (link is empty elsewhere) the link's address; "在浏览器中打开" opens the
    // link, or the page, in the desktop's browser. The caller owns the menu.
    QMenu* makeContextMenu(const QUrl& link);

    void clickStation(const QString& name, std::function<void(int)> done) override;
    void readPlayback(std::function<void(PagePlayback)> done) override;
    bool reloading() const { return reloading_; }
    // Whether the page (and with it the web engine) has been made: only a navigation makes it.
    bool pageMade() const { return page_ != nullptr; }

Q_SIGNALS:
    void silenced(int mediaStopped);
    // The user asked for a web page in the desktop's browser.
    void openInBrowserRequested(const QUrl& url);
    // The renderer ended and the page is being loaded again.
    void reloadStarted();
    // The reloaded page has listed its stations (or gave up trying).
    void reloadFinished();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void reloadAfterRendererEnded();
    void awaitStationsListed();
    QuietPage* ensurePage();
    void admitSiteToPage();
    void triggerPageAction(QWebEnginePage::WebAction action);

    QuietPage* page_ = nullptr;
    StationSiteAddress site_;
    SiteTokenInterceptor* siteToken_ = nullptr; // page_'s child, so it outlives the page's requests
    bool reloading_ = false;
    QTimer listedPoll_;
    int listedPollsLeft_ = 0;
};

} // namespace quillora
