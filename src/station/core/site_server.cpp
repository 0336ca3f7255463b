#include "station/core/site_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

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

namespace {

Q_LOGGING_CATEGORY(siteLog, "quillora.site")

// A client has this long to send its whole request, and a response that makes no progress this
// long is given up: a slow or idle local client never holds the site up.
constexpr int kRequestDeadlineMs = 2000;
constexpr int kStalledWriteMs = 2000;
constexpr qsizetype kMaxRequestBytes = 16 * 1024;
// Beyond this many open connections the oldest is closed for the newest.
constexpr qsizetype kMaxConnections = 64;
constexpr qint64 kChunkBytes = 64 * 1024;

QByteArray contentTypeOf(const QString& path) {
    static const QHash<QString, QByteArray> types{
        {QStringLiteral("html"), "text/html; charset=utf-8"},
        {QStringLiteral("htm"), "text/html; charset=utf-8"},
        {QStringLiteral("css"), "text/css; charset=utf-8"},
        {QStringLiteral("js"), "text/javascript; charset=utf-8"},
        {QStringLiteral("json"), "application/json"},
        {QStringLiteral("txt"), "text/plain; charset=utf-8"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("ico"), "image/x-icon"},
        {QStringLiteral("m3u8"), "application/vnd.apple.mpegurl"},
        {QStringLiteral("ts"), "video/mp2t"},
        {QStringLiteral("aac"), "audio/aac"},
        {QStringLiteral("mp3"), "audio/mpeg"},
        {QStringLiteral("wav"), "audio/wav"},
    };
    return types.value(QFileInfo(path).suffix().toLower(), "application/octet-stream");
}

QByteArray reasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    default:
        return "Request Header Fields Too Large";
    }
}

} // namespace

// The site's HTTP service, on the server's own thread and event loop: no connection has a thread
// of its own to hold, so slow and idle clients cost nothing, and stopping waits for none of them.
class SiteHttpService : public QObject {
public:
    explicit SiteHttpService(QString folder)
        : folder_(std::move(folder)), root_(QFileInfo(folder_).canonicalFilePath()),
          missing_(!QFileInfo(folder_).isDir()) {}

    // The connections go first, while the records their signals update still exist.
    ~SiteHttpService() override {
        for (QTcpSocket* socket : std::as_const(open_)) {
            socket->disconnect(this);
            socket->abort();
            delete socket;
        }
    }

    int listen() {
        server_ = new QTcpServer(this);
        if (!server_->listen(QHostAddress::LocalHost)) {
            qCWarning(siteLog) << "the station site cannot listen:" << server_->errorString();
            return -1;
        }
        connect(server_, &QTcpServer::newConnection, this, &SiteHttpService::accept);
        return server_->serverPort();
    }

private:
    void accept() {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            if (open_.size() >= kMaxConnections)
                open_.takeFirst()->abort();
            open_.append(socket);
            Connection& connection = connections_[socket];
            connection.deadline = new QTimer(socket);
            connection.deadline->setSingleShot(true);
            connect(connection.deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
            connection.deadline->start(kRequestDeadlineMs);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { sendMore(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                open_.removeOne(socket);
                connections_.remove(socket);
                socket->deleteLater();
            });
        }
    }

    void read(QTcpSocket* socket) {
        Connection& connection = connections_[socket];
        if (connection.answered) {
            socket->readAll(); // one request per connection: what follows is not read
            return;
        }
        connection.request += socket->readAll();
        if (!connection.request.contains("\r\n\r\n")) {
            if (connection.request.size() > kMaxRequestBytes)
                answer(socket, 431, QByteArray());
            return;
        }
        const QByteArray requestLine = connection.request.left(connection.request.indexOf("\r\n"));
        connection.request.clear();
        respond(socket, requestLine);
    }

    void respond(QTcpSocket* socket, const QByteArray& requestLine) {
        const QList<QByteArray> parts = requestLine.split(' ');
        if (parts.size() != 3 || !parts[1].startsWith('/'))
            return answer(socket, 400, QByteArray());
        const bool head = parts[0] == "HEAD";
        if (parts[0] != "GET" && !head)
            return answer(socket, 405, QByteArray());
        if (missing_)
            return answer(socket, 404, missingSitePage(folder_).toUtf8(),
                          "text/html; charset=utf-8", head);
        const QByteArray target = parts[1];
        const qsizetype query = target.indexOf('?');
        const QString path = QUrl::fromPercentEncoding(query < 0 ? target : target.first(query));
        // A folder's page is its index.html.
        const QString wanted =
            path.endsWith(QLatin1Char('/')) ? path + QStringLiteral("index.html") : path;
        if (path.contains(QChar(0)) || !servesInside(root_, wanted))
            return answer(socket, 404, QByteArray());
        const QString file = QDir(root_).filePath(QDir::cleanPath(QStringLiteral("./") + wanted));
        if (QFileInfo(file).isFile())
            return sendFile(socket, file, head);
        const QString redirect = folderRedirectTarget(folder_, path);
        if (!redirect.isEmpty())
            return answer(socket, 301, QByteArray(), "text/plain", head,
                          "Location: " + QUrl::toPercentEncoding(redirect, "/") + "\r\n");
        answer(socket, 404, QByteArray());
    }

    void writeHead(QTcpSocket* socket, int status, qint64 length, const QByteArray& type,
                   const QByteArray& extra = QByteArray()) {
        Connection& connection = connections_[socket];
        connection.answered = true;
        connection.deadline->start(kStalledWriteMs);
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) +
                      "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(length) + "\r\nConnection: close\r\n" + extra + "\r\n");
    }

    void answer(QTcpSocket* socket, int status, const QByteArray& body,
                const QByteArray& type = "text/plain", bool head = false,
                const QByteArray& extra = QByteArray()) {
        writeHead(socket, status, body.size(), type, extra);
        if (!head)
            socket->write(body);
        socket->disconnectFromHost(); // once what was written has gone
    }

    void sendFile(QTcpSocket* socket, const QString& path, bool head) {
        auto* file = new QFile(path, socket);
        if (!file->open(QIODevice::ReadOnly))
            return answer(socket, 404, QByteArray());
        writeHead(socket, 200, file->size(), contentTypeOf(path));
        if (head) {
            socket->disconnectFromHost();
            return;
        }
        connections_[socket].file = file;
        sendMore(socket);
    }

    // Writes the file on in chunks as the client takes them; each chunk taken is progress.
    void sendMore(QTcpSocket* socket) {
        Connection& connection = connections_[socket];
        connection.deadline->start(kStalledWriteMs);
        if (!connection.file || socket->bytesToWrite() >= kChunkBytes)
            return;
        const QByteArray chunk = connection.file->read(kChunkBytes);
        if (!chunk.isEmpty())
            socket->write(chunk);
        if (connection.file->atEnd()) {
            connection.file = nullptr;
            socket->disconnectFromHost();
        }
    }

    const QString folder_;
    const QString root_;
    const bool missing_;
    struct Connection {
        QTimer* deadline = nullptr; // the socket's child
        QByteArray request;         // as far as it came
        bool answered = false;
        QFile* file = nullptr; // the socket's child, while it is being sent
    };

    QTcpServer* server_ = nullptr;
    QList<QTcpSocket*> open_; // the oldest first
    QHash<QTcpSocket*, Connection> connections_;
};

StationSiteServer::StationSiteServer(QString siteFolder) : folder_(std::move(siteFolder)) {}

StationSiteServer::~StationSiteServer() {
    stop();
}

bool StationSiteServer::start() {
    if (thread_)
        return false;
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("station site"));
    service_ = new SiteHttpService(folder_);
    service_->moveToThread(thread_.get());
    thread_->start();
    int port = -1;
    QMetaObject::invokeMethod(
        service_, [&port, service = service_] { port = service->listen(); },
        Qt::BlockingQueuedConnection);
    if (port < 0) {
        stop();
        return false;
    }
    port_ = port;
    return true;
}

void StationSiteServer::stop() {
    if (!thread_)
        return;
    // The service goes on its own thread, closing every connection as it goes.
    QMetaObject::invokeMethod(
        service_, [service = service_] { delete service; }, Qt::BlockingQueuedConnection);
    service_ = nullptr;
    thread_->quit();
    thread_->wait();
    thread_.reset();
    port_ = -1;
}

QString StationSiteServer::address() const {
    if (port_ < 0)
        return {};
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

} // namespace quillora
