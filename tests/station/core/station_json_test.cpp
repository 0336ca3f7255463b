// SPDX-License-Identifier: GPL-3.0-or-later
// The stations of a JSON text, read as it goes: the same stations QJsonDocument finds, and the
// same texts refused.
#include "station/core/station_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// What QJsonDocument makes of the text, as the stations were read before.
StationsReading readByDocument(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    StationsReading reading;
    // Both a parse error and a top-level value that is not an object count as invalid, so arrays
    // and strings at the top level are refused here too.
    reading.valid = error.error == QJsonParseError::NoError && document.isObject();
    if (!reading.valid)
        return reading;
    // A missing "stations" key gives an undefined value, whose isArray() is false and whose
    // toArray() is empty, so hasList is false and no stations are read.
    const QJsonValue list = document.object().value(QStringLiteral("stations"));
    reading.hasList = list.isArray();
    reading.stations = stationsFromJson(list.toArray());
    return reading;
}

} // namespace

TEST(StationJson, ReadsWhatQJsonDocumentReads) {
    // The last two texts nest arrays 1023 and 1024 deep inside the outer object, placing both
    // readers right at QJsonDocument's nesting limit, where they must agree.
    const QByteArray texts[] = {
        R"({"stations": []})",
        R"({"stations": [{"name": "A", "stream": "https://e.org/a", "format": "mp3",
            "language": "en", "description": "d", "reason": "r"}]})",
        // escapes, characters beyond the BMP, a lone surrogate, a tab as it stands
        R"({"stations": [{"name": "\"q\" \\ \/ \b\f\n\r\t \u00e9 \ud83d\udcfb \ud83d", "stream": "x	y"}]})",
        "{\"stations\": [{\"name\": \"中文 📻 Ünïcode\"}]}",
        // fields that are not text are empty; other fields and entries are passed over
        R"({"stations": [{"name": 5, "stream": null, "format": ["mp3"], "x": {"y": [1, {}]}},
            7, "text", null, true, false, [], {"name": "B"}], "version": 2,
            "other": {"stations": "not these"}})",
        // a key given twice: the last one counts
        R"({"stations": [{"name": "first", "name": "second"}], "stations": [{"name": "C"}]})",
        R"({"stations": [{"name": "D"}], "stations": "no list"})",
        // numbers of every form
        R"({"n": [0, -0, 1.5, -2e10, 3E-2, 4.5e+3, .5, 1.e5], "stations": [{"name": "E"}]})",
        "\xef\xbb\xbf {\"stations\": [{\"name\": \"after a byte order mark\"}]} \n\t\r ",
        R"({"\u0073tations": [{"n\u0061me": "escaped keys"}]})",
        R"({})",
        R"({"stations": {"name": "not a list"}})",
        // refused by both
        R"([{"stations": []}])",
        R"("stations")",
        "",
        "   ",
        R"({"stations": [{"name": "A"}]} trailing)",
        R"({"stations": [{"name": "A"},]})",
        R"({"stations": [{"name": "A",}]})",
        R"({"stations": [,]})",
        R"({"stations": [{"name" "A"}]})",
        R"({"stations": [{"name": "A"} {"name": "B"}]})",
        R"({'stations': []})",
        R"({"stations": [{"name": "cut off)",
        R"({"stations": [{"name": "A")",
        R"({"stations": [{"name": "\u00zz"}]})",
        R"({"stations": [{"name": "\u00e"}]})",
        R"({"stations": [tru]})",
        R"({"stations": [True]})",
        R"({"stations": [nulls]})",
        R"({"stations": [+1]})",
        R"({"stations": [-]})",
        "{\"stations\": [{\"name\": \"\xff\"}]}",
        "{\"stations\": [{\"name\": \"\xed\xa0\x80\"}]}",
        "{\"stations\":\f[]}",
        "{\"x\": " + QByteArray(1023, '[') + QByteArray(1023, ']') + ", \"stations\": []}",
        "{\"x\": " + QByteArray(1024, '[') + QByteArray(1024, ']') + ", \"stations\": []}",
    };
    for (const QByteArray& text : texts) {
        // The trace shows only the first 120 bytes, so the deeply nested texts stay readable in
        // failure output.
        SCOPED_TRACE(text.left(120).toStdString());
        const StationsReading expected = readByDocument(text);
        const StationsReading read = readStationsJson(text);
        // All three fields must match, so readStationsJson follows QJsonDocument on duplicate keys
        // (the last one wins), non-text fields, escapes, a byte order mark, bad UTF-8, and nesting
        // depth.
        EXPECT_EQ(read.valid, expected.valid);
        EXPECT_EQ(read.hasList, expected.hasList);
        EXPECT_EQ(read.stations, expected.stations);
    }
}

// Twenty thousand stations with quotes, non-ASCII text and newlines are written by
// stationsDocument and read back; the stations must match in order, since QList equality compares
// position by position, and the empty last field must read back as empty.
TEST(StationJson, ReadsALongListAsItWasWritten) {
    QList<StationEntry> stations;
    for (int i = 0; i < 20000; ++i)
        stations.append(StationEntry{QStringLiteral("Station %1 \"电台\"").arg(i),
                                     QStringLiteral("https://e.org/%1").arg(i),
                                     "auto",
                                     "en",
                                     QStringLiteral("line\nbreak %1").arg(i),
                                     {}});
    const StationsReading read = readStationsJson(stationsDocument(stations));
    EXPECT_TRUE(read.valid);
    EXPECT_TRUE(read.hasList);
    EXPECT_EQ(read.stations, stations);
}
