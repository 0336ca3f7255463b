// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace quillora::test {

// A small HTTP server on 127.0.0.1 that answers fixed paths with fixed bodies.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();

    void serve(const std::string& path, const QByteArray& body, const std::string& contentType,
               int status = 200);
    // Requests for path get no answer at all until the server ends.
    void stall(const std::string& path);
    QString url(const std::string& path) const;
    // The paths asked for so far, in the order they came.
    QStringList requestedPaths();
    // What the last request said of its client, and the parameters of its address, decoded.
    QString lastUserAgent();
    QMap<QString, QString> lastQuery();
    int port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::mutex mutex_;
    struct Answer {
        QByteArray body;
        std::string contentType;
        int status = 200;
    };
    std::map<std::string, Answer> answers_;
    std::set<std::string> stalled_;
    std::condition_variable ending_;
    bool ended_ = false;
    QStringList requested_;
    QString lastUserAgent_;
    QMap<QString, QString> lastQuery_;
    int port_ = -1;
};

} // namespace quillora::test
