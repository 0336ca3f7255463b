#pragma once

#include <QString>
#include <memory>

class QThread;

namespace quillora {

class SiteHttpService;

// Serves the program's own station site: static files of one folder, on 127.0.0.1 only, one
// request per connection. It runs on a thread of its own; stopping it never waits for clients.
class StationSiteServer {
public:
    explicit StationSiteServer(QString siteFolder);
    ~StationSiteServer();
    StationSiteServer(const StationSiteServer&) = delete;
    StationSiteServer& operator=(const StationSiteServer&) = delete;

    // Binds a free loopback port and starts serving; a missing folder is served as a page that
    // says so. False when no port could be bound.
    bool start();
    void stop();
    // "http://127.0.0.1:PORT" once started; empty before.
    QString address() const;

private:
    QString folder_;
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

} // namespace quillora
