// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonArray>
#include <QObject>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

namespace quillora {

// What a directory search found, or why it found nothing.
struct DirectoryAnswer {
    bool ok = false;
    QJsonArray stations; // {name, stream, country, language, codec, bitrate, icon}
    QString error;       // for the listener, when !ok
};

struct DirectorySettings {
    QString address;     // scheme and host of the directory's API; empty: switched off
    QString cacheFolder; // answers are kept here for a day
    QString userAgent;
};

// A client of the radio-browser.info directory's JSON API. A host named "all.<domain>" lists the
// directory's mirrors in DNS: one of them is chosen (by its name, as the directory asks) for the
// run. Answers are cached for a day. Lives on the thread that calls it.
class StationDirectory : public QObject {
    Q_OBJECT
public:
    explicit StationDirectory(DirectorySettings settings, QObject* parent = nullptr);

    bool enabled() const { return !settings_.address.isEmpty(); }
    // field: "name", "language" or "tag".
    void search(const QString& field, const QString& text,
                std::function<void(DirectoryAnswer)> done);

private:
    void withServer(std::function<void(QUrl)> next);
    void fetch(const QUrl& server, const QString& query, std::function<void(DirectoryAnswer)> done);
    QString cacheFile(const QString& query) const;

    DirectorySettings settings_;
    QNetworkAccessManager* network_;
    QUrl chosenServer_;
};

// The search's path and query on the directory, for one field and text.
QString directorySearchQuery(const QString& field, const QString& text);
// The directory's JSON answer, reduced to what the page shows; entries without an http or https
// stream are left out.
QJsonArray directoryStationsOf(const QByteArray& answer);

inline const QString kDirectoryUnreachable = QStringLiteral("无法连接电台目录：请检查网络连接");
inline const QString kDirectoryOff = QStringLiteral("电台目录搜索已关闭");

} // namespace quillora
