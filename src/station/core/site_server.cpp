#include "station/core/site_server.h"

#include <QDir>
#include <QFileInfo>
#include <httplib.h>

namespace quillora {

QString folderRedirectTarget(const QString& siteFolder, const QString& requestPath) {
    if (!requestPath.startsWith(QLatin1Char('/')) || requestPath.startsWith(QStringLiteral("//")) ||
        requestPath.endsWith(QLatin1Char('/')) || requestPath.contains(QLatin1Char('\\')))
        return {};
    const QStringList segments = requestPath.mid(1).split(QLatin1Char('/'));
    for (const QString& segment : segments)
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return {};
    if (!QFileInfo(QDir(siteFolder).filePath(requestPath.mid(1))).isDir())
        return {};
    return requestPath + QLatin1Char('/');
}

StationSiteServer::StationSiteServer(QString siteFolder) : folder_(std::move(siteFolder)) {}

StationSiteServer::~StationSiteServer() {
    stop();
}

bool StationSiteServer::start() {
    if (server_ || !QFileInfo(folder_).isDir())
        return false;
    server_ = std::make_unique<httplib::Server>();
    // One request per connection: a browser's idle keep-alive connection would otherwise hold
    // up stopping the server, and with it the program's exit, for seconds.
    server_->set_keep_alive_max_count(1);
    server_->set_file_extension_and_mimetype_mapping("json", "application/json");
    server_->set_file_extension_and_mimetype_mapping("js", "text/javascript");
    // Stations kept on the site itself (recorded programmes, test streams).
    server_->set_file_extension_and_mimetype_mapping("m3u8", "application/vnd.apple.mpegurl");
    server_->set_file_extension_and_mimetype_mapping("ts", "video/mp2t");
    server_->set_file_extension_and_mimetype_mapping("aac", "audio/aac");
    if (!server_->set_mount_point("/", QFile::encodeName(folder_).toStdString())) {
        server_.reset();
        return false;
    }
    // "/radio" names a folder: send the browser on to "/radio/", whose index.html is the page.
    const QString folder = folder_;
    server_->Get(R"(/.*)", [folder](const httplib::Request& request, httplib::Response& response) {
        const QString target = folderRedirectTarget(folder, QString::fromStdString(request.path));
        if (target.isEmpty()) {
            response.status = 404;
            return;
        }
        response.set_redirect(target.toStdString(), 301);
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ < 0) {
        server_.reset();
        return false;
    }
    thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
    return true;
}

void StationSiteServer::stop() {
    if (!server_)
        return;
    server_->stop();
    if (thread_.joinable())
        thread_.join();
    server_.reset();
    port_ = -1;
}

QString StationSiteServer::address() const {
    if (port_ < 0)
        return {};
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

} // namespace quillora
