#pragma once

#include <QString>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace quillora {

// Serves the program's own station site: static files of one folder, on 127.0.0.1 only.
class StationSiteServer {
public:
    explicit StationSiteServer(QString siteFolder);
    ~StationSiteServer();
    StationSiteServer(const StationSiteServer&) = delete;
    StationSiteServer& operator=(const StationSiteServer&) = delete;

    // Binds a free loopback port and starts serving. False when the folder is missing or no
    // port could be bound.
    bool start();
    void stop();
    // "http://127.0.0.1:PORT" once started; empty before.
    QString address() const;

private:
    QString folder_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
};

// A path of the site's address space that names a folder of the site without the closing "/":
// the address it should be sent on to, or an empty text. Paths that climb out of the folder, or
// that could be read as another host ("//host"), are never answered.
QString folderRedirectTarget(const QString& siteFolder, const QString& requestPath);

} // namespace quillora
