// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/core/station_directory.h"

#include <QString>
#include <QUrl>
#include <memory>

class QThread;

namespace quillora {

class SiteHttpService;
class UserStationStore;

// What the site offers beyond its files: the listener's stations and the directory search, under
// "/api/" for the site's own pages only.
struct SiteServices {
    UserStationStore* listenerStations = nullptr; // none: no "/api/"
    DirectorySettings directory;
};

// Serves the program's own station site: static files of one folder, on 127.0.0.1 only, one
// request per connection. It runs on a thread of its own; stopping it never waits for clients.
//
// The "/api/" requests change the listener's files, so only the site's own pages may make them:
// each carries the per-run token in a header, and names the server's own address as its host (a
// page of another site reached through a name that points at 127.0.0.1 does not). The server
// never sends the token: any local user can read what it serves. The program's own browser adds
// it to its pages' requests (see carriesSiteToken).
class StationSiteServer {
public:
    explicit StationSiteServer(QString siteFolder, SiteServices services = {});
    ~StationSiteServer();
    StationSiteServer(const StationSiteServer&) = delete;
    StationSiteServer& operator=(const StationSiteServer&) = delete;

    // Binds a free loopback port and starts serving; a missing folder is served as a page that
    // says so. False when no port could be bound.
    bool start();
    void stop();
    // "http://127.0.0.1:PORT" once started; empty before.
    QString address() const;
    // The token the program adds to its pages' "/api/" requests.
    QString token() const { return token_; }

private:
    QString folder_;
    SiteServices services_;
    QString token_;
    std::unique_ptr<QThread> thread_;
    SiteHttpService* service_ = nullptr; // lives on thread_
    int port_ = -1;
};

// A path of the site's address space that names a folder of the site without the closing "/":
// the address it should be sent on to, or an empty text. Paths that climb out of the folder, or
// that could be read as another host ("//host"), are never answered.
QString folderRedirectTarget(const QString& siteFolder, const QString& requestPath);

// Whether a request path may be answered from the site whose real folder is siteRoot: what it
// names, once links are followed, is the site's folder, a folder in it or a regular file in it.
// A path that names nothing passes (the server answers it with 404 or a redirect).
bool servesInside(const QString& siteRoot, const QString& requestPath);

// The page the site answers with when its folder is missing.
QString missingSitePage(const QString& siteFolder);

// The header that carries the token.
inline constexpr char kSiteTokenHeader[] = "X-Quillora-Token";

// Whether a request the program's browser makes gets the site's token: only one to the site's
// "/api/" that a page of the site itself makes. A page of another site, a stream elsewhere or an
// address the program opens by itself never gets it.
bool carriesSiteToken(const QUrl& site, const QUrl& request, const QUrl& initiator);

} // namespace quillora
