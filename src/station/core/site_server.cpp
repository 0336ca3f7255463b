#include "station/core/site_server.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <httplib.h>

namespace quillora {

bool servesInside(const QString& siteRoot, const QString& requestPath) {
    const QString relative = QDir::cleanPath(QStringLiteral("./") + requestPath);
    if (relative == QStringLiteral("..") || relative.startsWith(QStringLiteral("../")))
        return false;
    const QFileInfo target(QDir(siteRoot).filePath(relative));
    if (!target.exists())
        return true; // nothing there: answered as missing
    const QString real = target.canonicalFilePath();
    if (real != siteRoot && !real.startsWith(siteRoot + QLatin1Char('/')))
        return false;
    return target.isDir() || QFileInfo(real).isFile();
}

QString missingSitePage(const QString& siteFolder) {
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
               "<title>找不到电台网站</title></head><body><h1>找不到电台网站</h1>"
               "<p>程序自带的电台网站文件夹不存在：%1</p>"
               "<p>请重新安装本程序，或在 installation.ini 中用 StationSite 指定电台网站。</p>"
               "</body></html>")
        .arg(siteFolder.toHtmlEscaped());
}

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
    if (server_)
        return false;
    server_ = std::make_unique<httplib::Server>();
    if (!QFileInfo(folder_).isDir()) {
        // Without its files the site still answers, with a page that says what is missing,
        // rather than leaving the main window blank.
        const std::string page = missingSitePage(folder_).toStdString();
        server_->Get(R"(/.*)", [page](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content(page, "text/html; charset=utf-8");
        });
        return listen();
    }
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
    // Only regular files whose real path lies inside the site: a link that leads out of it
    // serves nothing.
    const QString root = QFileInfo(folder_).canonicalFilePath();
    server_->set_pre_routing_handler(
        [root](const httplib::Request& request, httplib::Response& response) {
            if (servesInside(root, QString::fromStdString(request.path)))
                return httplib::Server::HandlerResponse::Unhandled;
            response.status = 404;
            return httplib::Server::HandlerResponse::Handled;
        });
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
    return listen();
}

bool StationSiteServer::listen() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ < 0) {
        server_.reset();
        return false;
    }
    thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
    // A stop that came before the server runs would be lost, and the thread never end: start()
    // returns once it runs.
    for (int waited = 0; !server_->is_running() && waited < 2000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
