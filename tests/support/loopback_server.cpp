// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/loopback_server.h"

#include <chrono>
#include <httplib.h>

namespace quillora::test {

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {
    server_->set_keep_alive_max_count(1); // so that stopping never waits for an idle connection
    // One handler serves every path. It records the path, the User-Agent and the query under the
    // mutex; lastQuery_ is cleared each time, so it holds only the latest request's parameters.
    server_->Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        requested_ << QString::fromStdString(request.path);
        lastUserAgent_ = QString::fromStdString(request.get_header_value("User-Agent"));
        lastQuery_.clear();
        for (const auto& [name, value] : request.params)
            lastQuery_.insert(QString::fromStdString(name), QString::fromStdString(value));
        // wait releases the mutex while blocked, so other requests and calls go on. The stalled
        // request ends only when the destructor sets ended_, and returns without setting a body.
        if (stalled_.count(request.path)) {
            ending_.wait(lock, [this] { return ended_; });
            return;
        }
        const auto it = answers_.find(request.path);
        // A path with no answer gets 404.
        if (it == answers_.end()) {
            response.status = 404;
            return;
        }
        response.status = it->second.status;
        response.set_content(it->second.body.constData(),
                             static_cast<size_t>(it->second.body.size()),
                             it->second.contentType.c_str());
    });
    // The system picks a free port, bound on loopback only.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The constructor returns only once the server is listening, so url() can be used at once.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(mutex_);
        // ended_ is set under the mutex before notify_all, so a stalled handler checking its
        // predicate cannot miss it. Handlers must return before stop and join can finish.
        ended_ = true;
    }
    ending_.notify_all();
    server_->stop();
    thread_.join();
}

void LoopbackServer::serve(const std::string& path, const QByteArray& body,
                           const std::string& contentType, int status) {
    std::lock_guard lock(mutex_);
    // Serving a path clears any stall on it and replaces its earlier answer.
    stalled_.erase(path);
    answers_[path] = {body, contentType, status};
}

void LoopbackServer::stall(const std::string& path) {
    std::lock_guard lock(mutex_);
    stalled_.insert(path);
}

QStringList LoopbackServer::requestedPaths() {
    std::lock_guard lock(mutex_);
    // A copy is returned under the mutex because the server thread writes these fields.
    return requested_;
}

QString LoopbackServer::lastUserAgent() {
    std::lock_guard lock(mutex_);
    return lastUserAgent_;
}

QMap<QString, QString> LoopbackServer::lastQuery() {
    std::lock_guard lock(mutex_);
    return lastQuery_;
}

QString LoopbackServer::url(const std::string& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QString::fromStdString(path));
}

} // namespace quillora::test
