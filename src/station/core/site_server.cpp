// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/site_server.h"

#include "station/core/station_api.h"
#include "station/core/user_stations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace quillora {

bool servesInside(const QString& siteRoot, const QString& requestPath) {
    // With "./" in front, cleanPath makes the request path relative and resolves its dots. For
    // example "/a/../../etc" cleans to "../etc" and is refused. siteRoot must already be canonical
    // for the comparison below.
    const QString relative = QDir::cleanPath(QStringLiteral("./") + requestPath);
    if (relative == QStringLiteral("..") || relative.startsWith(QStringLiteral("../")))
        return false;
    const QFileInfo target(QDir(siteRoot).filePath(relative));
    if (!target.exists())
        return true; // nothing there: answered as missing
    const QString real = target.canonicalFilePath();
    // The canonical path resolves symbolic links. Adding "/" keeps a sibling folder whose name
    // begins with the root's name from passing.
    if (real != siteRoot && !real.startsWith(siteRoot + QLatin1Char('/')))
        return false;
    return target.isDir() || QFileInfo(real).isFile();
}

QString missingSitePage(const QString& siteFolder) {
    // The folder's path is HTML-escaped because it is placed inside the page.
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
               "<title>找不到电台网站</title></head><body><h1>找不到电台网站</h1>"
               "<p>程序自带的电台网站文件夹不存在：%1</p>"
               "<p>请重新安装本程序，或在 installation.ini 中用 StationSite 指定电台网站。</p>"
               "</body></html>")
        .arg(siteFolder.toHtmlEscaped());
}

QString folderRedirectTarget(const QString& siteFolder, const QString& requestPath) {
    // Only a plain absolute path qualifies. A path starting with "//" would be read by a browser
    // as another host in Location, and one that already ends in "/" needs no redirect.
    if (!requestPath.startsWith(QLatin1Char('/')) || requestPath.startsWith(QStringLiteral("//")) ||
        requestPath.endsWith(QLatin1Char('/')) || requestPath.contains(QLatin1Char('\\')))
        return {};
    // Empty, "." and ".." segments are refused, so the redirect never points anywhere but the
    // folder that was asked for.
    const QStringList segments = requestPath.mid(1).split(QLatin1Char('/'));
    for (const QString& segment : segments)
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return {};
    if (!QFileInfo(QDir(siteFolder).filePath(requestPath.mid(1))).isDir())
        return {};
    // For example "/radio", where radio is a folder, gives "/radio/", so that the relative links
    // of its index.html resolve inside it.
    return requestPath + QLatin1Char('/');
}

namespace {

bool sameOrigin(const QUrl& one, const QUrl& other) {
    const auto defaultPort = [](const QUrl& url) {
        // A missing port counts as the scheme's default. For example, an http URL without a port
        // and the same one with :80 both compare as port 80.
        return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    };
    return one.isValid() && other.isValid() && !one.host().isEmpty() &&
           one.scheme() == other.scheme() && one.host() == other.host() &&
           defaultPort(one) == defaultPort(other);
}

} // namespace

bool carriesSiteToken(const QUrl& site, const QUrl& request, const QUrl& initiator) {
    // The token goes only with /api/ requests to the site that were started by one of the site's
    // own pages. Requests to other sites, and requests made by other pages, never carry it.
    return sameOrigin(request, site) && sameOrigin(initiator, site) &&
           request.path().startsWith(QStringLiteral("/api/"));
}

namespace {

Q_LOGGING_CATEGORY(siteLog, "quillora.site")

// A client has this long to send its whole request, and a response that makes no progress this
// long is given up: a slow or idle local client never holds the site up.
constexpr int kRequestDeadlineMs = 2000;
constexpr int kStalledWriteMs = 2000;
// The limit applies to the request head. A body's limit depends on the request; see bodyLimitOf.
constexpr qsizetype kMaxRequestBytes = 16 * 1024;
// Beyond this many open connections the oldest is closed for the newest.
constexpr qsizetype kMaxConnections = 64;
// sendMore reads another chunk only while less than this much is waiting to be written.
constexpr qint64 kChunkBytes = 64 * 1024;

struct HttpRequest {
    QByteArray method;
    QByteArray target;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

HttpRequest requestHead(const QByteArray& head) {
    // Lines are split on '\n'; trimming removes the '\r' before it.
    const QList<QByteArray> lines = head.split('\n');
    HttpRequest request;
    const QList<QByteArray> parts = lines.value(0).trimmed().split(' ');
    // A request line that does not have exactly three parts leaves method and target empty, and
    // respond answers 400. Lines without a colon, or beginning with one, are skipped. A repeated
    // header name keeps its last value.
    if (parts.size() == 3) {
        request.method = parts[0];
        request.target = parts[1];
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    return request;
}

QByteArray jsonBody(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray errorBody(const QString& error) {
    return jsonBody(QJsonObject{{QStringLiteral("error"), error}});
}

// Compares every byte whatever the first difference, so that the time taken tells a guesser
// nothing.
bool sameSecret(const QByteArray& given, const QByteArray& secret) {
    // Only the lengths decide early. The token's length is fixed, so this reveals nothing of its
    // content.
    if (given.size() != secret.size())
        return false;
    char difference = 0;
    // The OR of the XORs stays 0 only when every byte is equal.
    for (qsizetype i = 0; i < secret.size(); ++i)
        difference = static_cast<char>(difference | (given[i] ^ secret[i]));
    return difference == 0;
}

QString newToken() {
    // 24 bytes from the system generator give 48 hex characters. These are Latin-1, so the
    // toLatin1 in fromOwnPage returns them unchanged.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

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
    // The suffix is lowercased, so "INDEX.HTML" is served as HTML. A file without a known suffix
    // is sent as application/octet-stream.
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
    case 403:
        return "Forbidden";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    default:
        // Any status not listed above gets this phrase; read sends 431 for an oversized head.
        return "Request Header Fields Too Large";
    }
}

} // namespace

// The site's HTTP service, on the server's own thread and event loop: no connection has a thread
// of its own to hold, so slow and idle clients cost nothing, and stopping waits for none of them.
class SiteHttpService : public QObject {
public:
    SiteHttpService(QString folder, SiteServices services, QString token)
        : folder_(std::move(folder)), root_(QFileInfo(folder_).canonicalFilePath()),
          missing_(!QFileInfo(folder_).isDir()), services_(std::move(services)),
          token_(std::move(token)), directory_(new StationDirectory(services_.directory, this)) {
        // A single thread means station requests run strictly one after another.
        stationWork_.setMaxThreadCount(1);
    }

    // The connections go first, while the records their signals update still exist.
    ~SiteHttpService() override {
        // Disconnecting first keeps the disconnected handler from editing open_ and connections_
        // while this loop walks open_. Deleting a socket also deletes its timer and file.
        for (QTcpSocket* socket : std::as_const(open_)) {
            socket->disconnect(this);
            socket->abort();
            delete socket;
        }
    }

    int listen() {
        // The server is created here, on the service's thread, so that it belongs to that thread.
        // Listening on LocalHost with no port given lets the system choose a free port. -1 tells
        // start that it failed.
        server_ = new QTcpServer(this);
        if (!server_->listen(QHostAddress::LocalHost)) {
            qCWarning(siteLog) << "the station site cannot listen:" << server_->errorString();
            return -1;
        }
        connect(server_, &QTcpServer::newConnection, this, &SiteHttpService::accept);
        port_ = server_->serverPort();
        return port_;
    }

private:
    void accept() {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            // Aborting the oldest connection emits its disconnected signal, and that handler
            // removes its record and schedules its deletion.
            if (open_.size() >= kMaxConnections)
                open_.takeFirst()->abort();
            open_.append(socket);
            Connection& connection = connections_[socket];
            // The timer is the socket's child and goes with it. It aborts a client that has not
            // sent its whole request within kRequestDeadlineMs; writeHead later reuses it as the
            // stall timer.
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
        // Data is collected across readyRead calls until the head and then the whole body are in.
        Connection& connection = connections_[socket];
        if (connection.answered) {
            socket->readAll(); // one request per connection: what follows is not read
            return;
        }
        connection.request += socket->readAll();
        if (connection.bodyStart < 0) {
            const qsizetype headEnd = connection.request.indexOf("\r\n\r\n");
            // While no blank line has come, the connection waits. Once more than kMaxRequestBytes
            // have come without one, it is answered with 431.
            if (headEnd < 0 || headEnd > kMaxRequestBytes) {
                if (connection.request.size() > kMaxRequestBytes)
                    answer(socket, 431, QByteArray());
                return;
            }
            connection.head = requestHead(connection.request.left(headEnd));
            connection.bodyStart = headEnd + 4;
            // A missing or non-numeric Content-Length reads as 0, so such a request has no body.
            connection.bodyLength = connection.head.headers.value("content-length").toLongLong();
            if (connection.bodyLength < 0 || connection.bodyLength > bodyLimitOf(connection.head))
                return answerTooLarge(socket, connection.head);
        }
        // For example, a head ending at byte 100 gives bodyStart 104. With Content-Length 10 the
        // request is answered once 114 bytes are in, and any bytes past that are ignored.
        if (connection.request.size() - connection.bodyStart < connection.bodyLength)
            return;
        HttpRequest request = connection.head;
        request.body = connection.request.mid(connection.bodyStart, connection.bodyLength);
        connection.request.clear();
        respond(socket, request);
    }

    // An imported file may be far larger than any other request's body.
    static bool isImport(const HttpRequest& head) {
        // The path is found the way respond finds it, query cut off and percent-decoded, so both
        // agree on what is an import.
        const qsizetype query = head.target.indexOf('?');
        return isStationImport(
            head.method,
            QUrl::fromPercentEncoding(query < 0 ? head.target : head.target.first(query)));
    }
    static qint64 bodyLimitOf(const HttpRequest& head) {
        return isImport(head) ? kMaxImportBytes : kMaxApiBodyBytes;
    }
    // Said in words where a page of the site reads the answer.
    void answerTooLarge(QTcpSocket* socket, const HttpRequest& head) {
        // An import's answer names the listener store's own limit of stations. Other /api/
        // requests get the general message, and anything else gets an empty 413.
        if (isImport(head) && services_.listenerStations)
            return answer(
                socket, 413,
                apiErrorBody(tooLargeImportMessage(services_.listenerStations->maxStations())),
                "application/json");
        if (head.target.startsWith("/api/"))
            return answer(socket, 413, apiErrorBody(kApiBodyTooLarge), "application/json");
        answer(socket, 413, QByteArray());
    }

    void respond(QTcpSocket* socket, const HttpRequest& request) {
        // A request line that requestHead could not parse has an empty method and lands here.
        if (request.method.isEmpty() || !request.target.startsWith('/'))
            return answer(socket, 400, QByteArray());
        const qsizetype query = request.target.indexOf('?');
        // The path is percent-decoded before any check, so an encoded ".." or NUL is caught as the
        // plain character.
        const QString path =
            QUrl::fromPercentEncoding(query < 0 ? request.target : request.target.first(query));
        // API paths are handled only when there is a listener store and a site folder. Otherwise
        // they fall through to file serving like any other path.
        if (services_.listenerStations && !missing_ && path.startsWith(QStringLiteral("/api/")))
            return respondToApi(socket, request, path,
                                QUrlQuery(QString::fromUtf8(request.target.mid(query + 1))));
        const bool head = request.method == "HEAD";
        if (request.method != "GET" && !head)
            return answer(socket, 405, QByteArray());
        if (missing_)
            return answer(socket, 404, missingSitePage(folder_).toUtf8(),
                          "text/html; charset=utf-8", head);
        // A folder's page is its index.html.
        const QString wanted =
            path.endsWith(QLatin1Char('/')) ? path + QStringLiteral("index.html") : path;
        if (path.contains(QChar(0)) || !servesInside(root_, wanted))
            return answer(socket, 404, QByteArray());
        // The file path is cleaned the same way servesInside cleaned it, so the file served is the
        // one that was checked.
        const QString file = QDir(root_).filePath(QDir::cleanPath(QStringLiteral("./") + wanted));
        if (QFileInfo(file).isFile())
            return sendFile(socket, file, head);
        // A folder asked for without its closing "/" is sent there. Location is percent-encoded
        // with "/" kept.
        const QString redirect = folderRedirectTarget(folder_, path);
        if (!redirect.isEmpty())
            return answer(socket, 301, QByteArray(), "text/plain", head,
                          "Location: " + QUrl::toPercentEncoding(redirect, "/") + "\r\n");
        answer(socket, 404, QByteArray());
    }

    // Only the site's own pages: the server's own host name, and the token in the header the
    // program's browser adds to their requests.
    bool fromOwnPage(const HttpRequest& request) const {
        // The Host header must match exactly, so the same port reached under another name is
        // refused.
        const QByteArray host = "127.0.0.1:" + QByteArray::number(port_);
        return request.headers.value("host") == host &&
               sameSecret(request.headers.value(QByteArray(kSiteTokenHeader).toLower()),
                          token_.toLatin1());
    }

    void respondToApi(QTcpSocket* socket, const HttpRequest& request, const QString& path,
                      const QUrlQuery& query) {
        const bool get = request.method == "GET";
        // The check comes before any route lookup, so without the token every /api/ path answers
        // alike with 403.
        if (!fromOwnPage(request))
            return answer(socket, 403, errorBody(QStringLiteral("拒绝访问")), "application/json");
        if (isStationRoute(path))
            return answerStationRoute(socket, request, path, query);
        if (get && path == QStringLiteral("/api/directory"))
            return searchDirectory(socket, query);
        answer(socket, 404, errorBody(QStringLiteral("没有这个接口")), "application/json");
    }

    // With a long list, reading, checking and writing it takes a while: it is done on a thread of
    // its own, one request at a time, so the site goes on answering meanwhile; the connection
    // waits for it without its request deadline.
    void answerStationRoute(QTcpSocket* socket, const HttpRequest& request, const QString& path,
                            const QUrlQuery& query) {
        // The deadline stops so that a long job does not abort its own connection.
        connections_[socket].deadline->stop();
        QPointer<QTcpSocket> waiting(socket);
        stationWork_.start(
            [this, store = services_.listenerStations, request, path, query, waiting] {
                const ApiAnswer done =
                    stationRouteAnswer(*store, request.method, path, query, request.body);
                QMetaObject::invokeMethod(
                    this,
                    [this, waiting, done] {
                        // QPointer catches a deleted socket. The connections_ check also catches
                        // one that is closed but not yet deleted, for example one evicted by
                        // kMaxConnections, because deleteLater postpones the deletion.
                        if (waiting && connections_.contains(waiting.data()))
                            answer(waiting, done.status, done.body, done.type, false,
                                   done.extraHeaders);
                    },
                    Qt::QueuedConnection);
            });
    }

    // The directory may take seconds: the connection waits for it without its request deadline.
    void searchDirectory(QTcpSocket* socket, const QUrlQuery& query) {
        // A disabled directory answers at once, so the deadline is left running.
        if (!directory_->enabled())
            return answer(socket, 404, errorBody(kDirectoryOff), "application/json");
        connections_[socket].deadline->stop();
        QPointer<QTcpSocket> waiting(socket);
        // "field" is passed as it came, and "q" is fully decoded.
        directory_->search(
            query.queryItemValue(QStringLiteral("field")),
            query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
            [this, waiting](const DirectoryAnswer& found) {
                if (!waiting || !connections_.contains(waiting.data()))
                    return;
                if (!found.ok)
                    return answer(waiting, 503, errorBody(found.error), "application/json");
                answer(waiting, 200, jsonBody({{QStringLiteral("stations"), found.stations}}),
                       "application/json");
            });
    }

    void writeHead(QTcpSocket* socket, int status, qint64 length, const QByteArray& type,
                   const QByteArray& extra = QByteArray()) {
        Connection& connection = connections_[socket];
        // Once answered is set, read drains anything more the client sends. From here on, the
        // deadline measures write progress instead of the request's arrival.
        connection.answered = true;
        connection.deadline->start(kStalledWriteMs);
        // "Connection: close" holds because each connection answers one request. extra must end in
        // its own "\r\n".
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) +
                      "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(length) + "\r\nConnection: close\r\n" + extra + "\r\n");
    }

    void answer(QTcpSocket* socket, int status, const QByteArray& body,
                const QByteArray& type = "text/plain", bool head = false,
                const QByteArray& extra = QByteArray()) {
        // Content-Length is the body's size even for HEAD, which then gets the headers alone.
        writeHead(socket, status, body.size(), type, extra);
        if (!head)
            socket->write(body);
        socket->disconnectFromHost(); // once what was written has gone
    }

    void sendFile(QTcpSocket* socket, const QString& path, bool head) {
        // The file is the socket's child, so it is closed and deleted with the socket. An open
        // failure can still answer 404 because no head has been written yet.
        auto* file = new QFile(path, socket);
        if (!file->open(QIODevice::ReadOnly))
            return answer(socket, 404, QByteArray());
        writeHead(socket, 200, file->size(), contentTypeOf(path));
        // HEAD gets the file's real size but not its bytes.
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
        // Every bytesWritten restarts the stall timer, including for plain answers that have no
        // file.
        connection.deadline->start(kStalledWriteMs);
        // For example, with 70000 bytes still waiting nothing is read, while 10000 waiting adds
        // another 64 KiB. This keeps about two chunks in memory at most.
        if (!connection.file || socket->bytesToWrite() >= kChunkBytes)
            return;
        const QByteArray chunk = connection.file->read(kChunkBytes);
        if (!chunk.isEmpty())
            socket->write(chunk);
        // For an empty file the first read is empty and atEnd is already true, so only the head is
        // sent. The file stays the socket's child until the socket goes.
        if (connection.file->atEnd()) {
            connection.file = nullptr;
            socket->disconnectFromHost();
        }
    }

    const QString folder_;
    const QString root_;
    const bool missing_;
    const SiteServices services_;
    const QString token_;
    StationDirectory* directory_;
    // Set by listen. fromOwnPage needs it to build the exact Host value.
    int port_ = -1;
    struct Connection {
        QTimer* deadline = nullptr; // the socket's child
        QByteArray request;         // as far as it came
        HttpRequest head;           // once the head has come
        // -1 until the end of the head is found. After that it is the index where the body starts.
        qsizetype bodyStart = -1;
        qint64 bodyLength = 0;
        bool answered = false;
        QFile* file = nullptr; // the socket's child, while it is being sent
    };

    QTcpServer* server_ = nullptr;
    QList<QTcpSocket*> open_; // the oldest first
    QHash<QTcpSocket*, Connection> connections_;
    // The requests for the listener's stations, one at a time. Destroyed first, it waits for the
    // one under way, whose answer then finds no connection.
    QThreadPool stationWork_;
};

StationSiteServer::StationSiteServer(QString siteFolder, SiteServices services)
    : folder_(std::move(siteFolder)), services_(std::move(services)), token_(newToken()) {}

StationSiteServer::~StationSiteServer() {
    stop();
}

bool StationSiteServer::start() {
    // A running server is left as it is and reports false.
    if (thread_)
        return false;
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("station site"));
    service_ = new SiteHttpService(folder_, services_, token_);
    service_->moveToThread(thread_.get());
    thread_->start();
    int port = -1;
    // listen has to run on the service's thread. The blocking call waits for its result, which is
    // why port can be captured by reference. It must therefore not be called from that thread.
    QMetaObject::invokeMethod(
        service_, [&port, service = service_] { port = service->listen(); },
        Qt::BlockingQueuedConnection);
    if (port < 0) {
        // A failed listen tears the thread down again, so a later start can try afresh.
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
    // With port_ reset, address returns empty until the next successful start.
    port_ = -1;
}

QString StationSiteServer::address() const {
    if (port_ < 0)
        return {};
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

} // namespace quillora
