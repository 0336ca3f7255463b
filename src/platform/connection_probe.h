// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

namespace quillora {

// Tests whether the Internet can be reached. The answer comes later, on the calling thread's
// event loop, so a probe never freezes the windows.
class ConnectionProbe {
public:
    virtual ~ConnectionProbe() = default;
    // Calls answer(true) when a connection was made. The answer is dropped when context has been
    // destroyed before it came.
    virtual void probe(QObject* context, std::function<void(bool)> answer) = 0;
};

// Opens a TCP connection to the probe address's host and port and closes it again.
class TcpConnectionProbe final : public ConnectionProbe {
public:
    static constexpr int kTimeoutMs = 1500;

    explicit TcpConnectionProbe(QUrl probeUrl, int timeoutMs = kTimeoutMs);
    void probe(QObject* context, std::function<void(bool)> answer) override;

private:
    QUrl url_;
    int timeoutMs_;
};

// Finds no connection and sends nothing: for a start that must keep off the network (a metered
// connection).
class NoConnectionProbe final : public ConnectionProbe {
public:
    void probe(QObject* context, std::function<void(bool)> answer) override;
};

} // namespace quillora
