// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace quillora::test {

// What the server answers for one path.
struct Resource {
    QByteArray body;
    QByteArray contentType = "application/octet-stream";
    int status = 200;
    QByteArray location; // with a 3xx status
    // Sent with the answer; a request naming it (If-None-Match, If-Modified-Since) gets a 304,
    // and an If-Range naming another gets the whole body.
    QByteArray etag;
    QByteArray lastModified;
    bool ranges = true;     // honours Range with 206; otherwise sends the whole body
    bool gzip = false;      // compressed when the request accepts gzip
    bool sendLength = true; // without a Content-Length, the body ends with the connection
    // The next cutTimes answers close the connection after cutAfter bytes of the body.
    qint64 cutAfter = -1;
    int cutTimes = 0;
    // After this many bytes of the body nothing more comes, until the client gives up.
    qint64 stallAfter = -1;
    // The answer waits until the test releases the server's gate.
    bool gated = false;
    // The next failTimes answers are failStatus, with no body.
    int failTimes = 0;
    int failStatus = 503;
};

struct SeenRequest {
    QByteArray path;                      // with its query
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

// An HTTP/1.1 server on 127.0.0.1 written for the podcast tests: conditional answers, ranges,
// gzip, redirects, and answers that break off, stall or wait, which a general server library
// does not let a test arrange. Every connection closes after its answer.
class PodcastServer {
public:
    PodcastServer();
    ~PodcastServer();

    void put(const QByteArray& path, const Resource& resource);
    QString url(const QByteArray& path) const;
    QList<SeenRequest> requests() const;
    QList<SeenRequest> requestsFor(const QByteArray& path) const;
    // The most answers that were under way at the same time.
    int highestConcurrency() const { return highest_; }
    // Answers waiting at the gate now.
    int waitingAtGate() const { return atGate_; }
    void openGate();

private:
    void acceptLoop();
    void serve(int socket);
    void answer(int socket, const SeenRequest& request);
    bool sendAll(int socket, const char* data, qint64 size);
    void waitUntilClosedOrStopping(int socket);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::condition_variable gate_;
    bool gateOpen_ = false;
    std::vector<std::thread> workers_;
    std::map<QByteArray, Resource> resources_;
    QList<SeenRequest> requests_;
    std::atomic<int> active_{0};
    std::atomic<int> highest_{0};
    std::atomic<int> atGate_{0};
};

// Gzip of the bytes, as a server sends them with "Content-Encoding: gzip".
QByteArray gzipped(const QByteArray& bytes);

} // namespace quillora::test
