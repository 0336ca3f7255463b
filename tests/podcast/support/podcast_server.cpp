// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/support/podcast_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace quillora::test {

namespace {

// Every loop polls with this timeout, which bounds how long a thread takes to notice stopping_.
constexpr int kPollMs = 20;

// Codes not listed still get a generic word, so the status line keeps its three parts.
QByteArray reasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    default:
        return "Status";
    }
}

} // namespace

// Window bits 15 + 16 asks zlib for a gzip wrapper instead of a bare zlib stream. deflateBound
// sizes the buffer so a single Z_FINISH call can finish, and total_out trims it to what was
// written. If setup fails, the result is an empty array.
QByteArray gzipped(const QByteArray& bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))),
                   Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Binds to loopback on port 0 so the system picks a free port, reads that port back with
// getsockname, then starts the accept thread. A bind or listen failure throws before any thread
// exists.
PodcastServer::PodcastServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0)
        throw std::runtime_error("the podcast test server cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

// Sets the flag and wakes gated answers, then joins the acceptor so no new worker can be added.
// The worker list is then taken under the lock but joined outside it, because workers lock mutex_
// themselves while they finish.
PodcastServer::~PodcastServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    gate_.notify_all();
    acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (std::thread& worker : workers)
        worker.join();
    ::close(listener_);
}

// Replaces any resource already at the path, along with its remaining cut and fail counts.
void PodcastServer::put(const QByteArray& path, const Resource& resource) {
    std::lock_guard lock(mutex_);
    resources_[path] = resource;
}

QString PodcastServer::url(const QByteArray& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QString::fromLatin1(path));
}

// Returns a copy made under the lock, so callers can read it while workers keep appending.
QList<SeenRequest> PodcastServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Matches the path without its query, the same way answer looks up resources.
QList<SeenRequest> PodcastServer::requestsFor(const QByteArray& path) const {
    QList<SeenRequest> matching;
    for (const SeenRequest& request : requests())
        if (request.path.split('?').first() == path)
            matching << request;
    return matching;
}

// Once opened, the gate stays open, so answers gated afterwards pass straight through.
void PodcastServer::openGate() {
    {
        std::lock_guard lock(mutex_);
        gateOpen_ = true;
    }
    gate_.notify_all();
}

// Polls instead of blocking in accept, so stopping_ is checked every kPollMs. Each connection gets
// its own worker thread, which closes the socket once serve returns.
void PodcastServer::acceptLoop() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0)
            continue;
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        // The list is changed under the lock because the destructor swaps it out under the same
        // lock.
        std::lock_guard lock(mutex_);
        workers_.emplace_back([this, socket] {
            serve(socket);
            ::close(socket);
        });
    }
}

// Reads until the blank line that ends the head. It gives up on stop, on more than 64 KiB without
// that line, on close or on a receive error; a request body is never read.
void PodcastServer::serve(int socket) {
    QByteArray head;
    while (!head.contains("\r\n\r\n")) {
        if (stopping_ || head.size() > 65536)
            return;
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        head.append(buffer, static_cast<qsizetype>(got));
    }
    // Splitting on LF alone leaves a CR at each line's end, which the trimming below removes.
    const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2)
        return;
    SeenRequest request;
    request.path = requestLine[1];
    // Names are lower-cased to match SeenRequest::header. A line with no colon, or one starting
    // with a colon, is skipped, and a repeated name keeps its last value.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    {
        std::lock_guard lock(mutex_);
        requests_ << request;
    }
    // Raises highest_ to the current count. A failed exchange reloads highest, and the loop stops
    // once any thread has stored a value at least as large.
    const int now = ++active_;
    int highest = highest_;
    while (now > highest && !highest_.compare_exchange_weak(highest, now)) {
    }
    answer(socket, request);
    --active_;
}

// Copies the resource and spends one cut and one fail count under a single lock, so each count is
// used by exactly one answer even when requests overlap. An unknown path gets 404 with a short
// body.
void PodcastServer::answer(int socket, const SeenRequest& request) {
    Resource resource;
    bool cut = false;
    {
        std::lock_guard lock(mutex_);
        const auto it = resources_.find(request.path.split('?').first());
        if (it == resources_.end()) {
            resource.status = 404;
            resource.body = "not here";
        } else {
            resource = it->second;
            if (it->second.cutTimes > 0) {
                cut = true;
                --it->second.cutTimes;
            }
            // A failing answer also drops the validators, so it sends no ETag or Last-Modified.
            if (it->second.failTimes > 0) {
                --it->second.failTimes;
                resource.status = resource.failStatus;
                resource.body.clear();
                resource.etag.clear();
                resource.lastModified.clear();
            }
        }
    }
    // Counts itself at the gate while waiting, so a test can see how many answers are held.
    // stopping_ also releases the wait, so the destructor can join this thread.
    if (resource.gated) {
        ++atGate_;
        std::unique_lock lock(mutex_);
        gate_.wait(lock, [this] { return gateOpen_ || stopping_.load(); });
        --atGate_;
    }

    int status = resource.status;
    QByteArray body = resource.body;
    QByteArray headers = "Content-Type: " + resource.contentType + "\r\n";
    if (!resource.location.isEmpty())
        headers += "Location: " + resource.location + "\r\n";
    if (!resource.etag.isEmpty())
        headers += "ETag: " + resource.etag + "\r\n";
    if (!resource.lastModified.isEmpty())
        headers += "Last-Modified: " + resource.lastModified + "\r\n";
    if (resource.ranges)
        headers += "Accept-Ranges: bytes\r\n";

    const QByteArray noneMatch = request.header("If-None-Match");
    const QByteArray modifiedSince = request.header("If-Modified-Since");
    // Only a 200 turns into a 304, and only when a header repeats the resource's exact ETag or
    // Last-Modified; the match is plain byte equality.
    if (status == 200 &&
        ((!resource.etag.isEmpty() && noneMatch == resource.etag) ||
         (!resource.lastModified.isEmpty() && modifiedSince == resource.lastModified))) {
        status = 304;
        body.clear();
    }
    const QByteArray range = request.header("Range");
    const QByteArray ifRange = request.header("If-Range");
    // An If-Range that names neither validator means a different file, so the whole body goes out
    // with 200.
    const bool sameFile =
        ifRange.isEmpty() || ifRange == resource.etag || ifRange == resource.lastModified;
    if (status == 200 && resource.ranges && range.startsWith("bytes=") && range.endsWith('-') &&
        sameFile) {
        const qint64 first = range.mid(6, range.size() - 7).toLongLong();
        const qint64 size = body.size();
        if (first >= size) {
            status = 416;
            headers += "Content-Range: bytes */" + QByteArray::number(size) + "\r\n";
            body.clear();
        } else {
            status = 206;
            headers += "Content-Range: bytes " + QByteArray::number(first) + '-' +
                       QByteArray::number(size - 1) + '/' + QByteArray::number(size) + "\r\n";
            body = body.mid(first);
        }
    }
    // Compression runs after range handling and only on a full 200, so a 206 is never compressed
    // and Content-Length counts compressed bytes.
    if (resource.gzip && request.header("Accept-Encoding").contains("gzip") && status == 200) {
        body = gzipped(body);
        headers += "Content-Encoding: gzip\r\n";
    }
    if (resource.sendLength)
        headers += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Every answer closes the connection, so without Content-Length the client sees the body end
    // when the socket shuts down.
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) +
                            "\r\n" + headers + "Connection: close\r\n\r\n";
    if (!sendAll(socket, head.constData(), head.size()))
        return;
    qint64 length = body.size();
    // A cut or stall sends fewer bytes than the Content-Length already announced, so the client
    // sees a short body.
    if (cut && resource.cutAfter >= 0)
        length = std::min(length, resource.cutAfter);
    if (resource.stallAfter >= 0)
        length = std::min(length, resource.stallAfter);
    if (!sendAll(socket, body.constData(), length))
        return;
    // The connection is held only when a stall actually withheld bytes.
    if (resource.stallAfter >= 0 && resource.stallAfter < body.size())
        waitUntilClosedOrStopping(socket);
    ::shutdown(socket, SHUT_RDWR);
}

// Retries on poll timeout, EAGAIN and EINTR, and MSG_NOSIGNAL turns a closed peer into an error
// instead of SIGPIPE. It returns false on that error or when stopping cuts the send short.
bool PodcastServer::sendAll(int socket, const char* data, qint64 size) {
    qint64 sent = 0;
    while (sent < size && !stopping_) {
        pollfd waiting{socket, POLLOUT, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0)
            continue;
        const ssize_t done =
            ::send(socket, data + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL);
        if (done < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return false;
        }
        sent += done;
    }
    return sent == size;
}

// Discards anything the client sends and returns when the client closes or errors, or at the next
// poll after a stop begins.
void PodcastServer::waitUntilClosedOrStopping(int socket) {
    while (!stopping_) {
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0)
            continue;
        char buffer[256];
        if (::recv(socket, buffer, sizeof buffer, 0) <= 0)
            return; // the client gave up
    }
}

} // namespace quillora::test
