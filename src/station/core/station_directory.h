// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonArray>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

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
    // A whole answer must have come within this; a directory that stalls or trickles is given up.
    std::chrono::milliseconds answerTimeout{10000};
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

// The most stations a search asks for, and takes from an answer.
inline constexpr int kDirectoryResultLimit = 40;
// The largest answer taken: the directory's answer to a search is a few dozen kilobytes.
inline constexpr qint64 kDirectoryAnswerLimit = 1024 * 1024;

// The search's path and query on the directory, for one field and text.
QString directorySearchQuery(const QString& field, const QString& text);
// The directory's JSON answer, reduced to what the page shows and to at most
// kDirectoryResultLimit stations; entries without an http or https stream are left out. None
// when the answer is not the directory's: not a JSON list of station records.
std::optional<QJsonArray> directoryStationsOf(const QByteArray& answer);
// What the listener is told of an HTTP status other than success from the directory.
QString directoryStatusProblem(int status);

inline const QString kDirectoryUnreachable = QStringLiteral("无法连接电台目录：请检查网络连接");
inline const QString kDirectoryTooSlow = QStringLiteral("电台目录没有及时回答：请稍后再试");
inline const QString kDirectoryNotItsAnswer =
    QStringLiteral("收到的回答不是电台目录的：可能需要先登录网络，或电台目录的地址有误");
inline const QString kDirectorySearchTooLong =
    QStringLiteral("电台目录拒绝了这次搜索：搜索的文字太长，请缩短后再试");
inline const QString kDirectoryBusy = QStringLiteral("电台目录正忙：请稍后再试");
inline const QString kDirectoryOff = QStringLiteral("电台目录搜索已关闭");

} // namespace quillora
