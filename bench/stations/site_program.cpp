// SPDX-License-Identifier: GPL-3.0-or-later
// The listener's stations through the built-in site server, as the page uses it:
//   bench_stations list N FILE   writes a list of N stations to FILE (for the start-up runs)
//   bench_stations load FILE     reads the list of FILE as the program does; load-reference FILE
//                                reads it through QJsonDocument
//   bench_stations site N        imports a playlist of N stations into an empty list, asking
//                                for a page of the site all the while, then edits one station,
//                                asks for the whole list, and prints the times and the memory
#include "station/core/site_server.h"
#include "station/core/user_stations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <httplib.h>
#include <thread>
#include <vector>

using namespace quillora;

namespace {

// VmRSS (resident now) or VmHWM (the most resident so far) in KiB.
long memoryKiB(const QByteArray& field = "VmRSS:") {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

long residentKiB() {
    return memoryKiB();
}

QList<StationEntry> generatedStations(int count) {
    QList<StationEntry> stations;
    stations.reserve(count);
    for (int i = 0; i < count; ++i)
        stations.append(StationEntry{QStringLiteral("Station %1 FM").arg(i),
                                     QStringLiteral("http://radio.example.org/live/%1").arg(i),
                                     QStringLiteral("auto"),
                                     QStringLiteral("en"),
                                     {},
                                     {}});
    return stations;
}

std::string generatedM3u(int count) {
    std::string text = "#EXTM3U\n";
    for (int i = 0; i < count; ++i)
        text += "#EXTINF:-1,Imported " + std::to_string(i) + "\nhttp://r" + std::to_string(i % 13) +
                ".example.net/s/" + std::to_string(i) + "\n";
    return text;
}

double msSince(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A page of the site, asked for as the browser would; milliseconds until it has come.
double pageRequestMs(httplib::Client& client) {
    QElapsedTimer timer;
    timer.start();
    const auto page = client.Get("/style.css");
    return page && page->status == 200 ? msSince(timer) : -1;
}

int measureSite(int count) {
    QTemporaryDir data;
    UserStationStore store(data.filePath(QStringLiteral("stations.json")));
    store.load();
    const long before = residentKiB();
    StationSiteServer server(QStringLiteral(QUILLORA_SITE_FOLDER), SiteServices{&store, {}});
    if (!server.start())
        return 1;
    const int port = QUrl(server.address()).port();
    const httplib::Headers token{{"X-Quillora-Token", server.token().toStdString()}};
    httplib::Client pages("127.0.0.1", port);

    std::vector<double> idle;
    for (int i = 0; i < 20; ++i)
        idle.push_back(pageRequestMs(pages));

    const std::string m3u = generatedM3u(count);
    std::atomic<bool> imported{false};
    double importMs = 0;
    std::string answer;
    std::thread importing([&] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(600);
        QElapsedTimer timer;
        timer.start();
        const auto result =
            client.Post("/api/stations/import?format=m3u", token, m3u, "text/plain");
        importMs = msSince(timer);
        answer = result ? result->body : std::string();
        imported = true;
    });
    std::vector<double> during;
    while (!imported)
        during.push_back(pageRequestMs(pages));
    importing.join();
    const QJsonArray added = QJsonDocument::fromJson(QByteArray::fromStdString(answer))
                                 .object()
                                 .value(QStringLiteral("addedStations"))
                                 .toArray();
    if (added.size() != count)
        return 2;
    const long afterImport = residentKiB();

    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(600);
    const std::string middle =
        std::to_string(added[count / 2].toObject().value(QStringLiteral("id")).toInteger());
    std::vector<double> edits;
    for (int i = 0; i < 5; ++i) {
        const QByteArray station =
            QJsonDocument(QJsonObject{{"name", QStringLiteral("Edited %1").arg(i)},
                                      {"stream", QStringLiteral("https://e.org/%1").arg(i)}})
                .toJson(QJsonDocument::Compact);
        QElapsedTimer timer;
        timer.start();
        const auto edited =
            client.Put("/api/stations/" + middle, token, station.toStdString(), "application/json");
        if (!edited || edited->status != 200)
            return 3;
        edits.push_back(msSince(timer));
    }
    QElapsedTimer listing;
    listing.start();
    const auto listed = client.Get("/api/stations", token);
    const double listMs = msSince(listing);
    if (!listed || listed->status != 200)
        return 4;

    std::printf("%d stations: import %.0f ms; a page of the site idle %.1f ms, during the import "
                "median %.1f ms, longest %.1f ms (%zu pages); one edit %.1f ms; the whole list "
                "%.0f ms; memory +%ld KiB\n",
                count, importMs, median(idle), median(during),
                during.empty() ? 0.0 : *std::max_element(during.begin(), during.end()),
                during.size(), median(edits), listMs, afterImport - before);
    return 0;
}

// Reads a list from its file as the program does at start, or as QJsonDocument reads it (the
// reference); each in a process of its own, so that the peak memory is the reading's own.
int measureLoad(const QString& path, bool reference) {
    const long before = residentKiB();
    QElapsedTimer timer;
    timer.start();
    QList<StationEntry> read;
    UserStationStore store(path);
    if (reference) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        read = stationsFromJson(QJsonDocument::fromJson(file.readAll())
                                    .object()
                                    .value(QStringLiteral("stations"))
                                    .toArray());
    } else {
        store.load();
        read = store.stations();
    }
    const double ms = msSince(timer);
    if (read.isEmpty())
        return 2;
    std::printf("%s %lld stations: %.0f ms, memory +%ld KiB with the list, at most +%ld KiB\n",
                reference ? "QJsonDocument reads" : "the program reads",
                static_cast<long long>(read.size()), ms, residentKiB() - before,
                memoryKiB("VmHWM:") - before);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const int count = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
    if (mode == "list" && argc > 3) {
        UserStationStore store(QFile::decodeName(argv[3]));
        return store.replace(generatedStations(count)) ? 0 : 1;
    }
    if (mode == "site" && count > 0)
        return measureSite(count);
    if (mode.startsWith("load") && argc > 2)
        return measureLoad(QFile::decodeName(argv[2]), mode == "load-reference");
    std::fprintf(stderr,
                 "usage: bench_stations list N FILE | site N | load FILE | load-reference FILE\n");
    return 64;
}
