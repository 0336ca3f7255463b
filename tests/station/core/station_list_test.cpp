// SPDX-License-Identifier: GPL-3.0-or-later
// The listener's stations: what may be added, the file they are kept in, and playlists.
#include "station/core/station_availability.h"
#include "station/core/station_list.h"
#include "station/core/user_stations.h"
#include "support/files.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

using namespace quillora;

namespace {

// Builds an entry that can play, with only a name and a stream given; format is mp3 and language
// en, and the last two fields are left empty, so the entry carries no reason.
StationEntry station(const QString& name, const QString& stream) {
    return StationEntry{name, stream, QStringLiteral("mp3"), QStringLiteral("en"), {}, {}};
}

// What the site would start for a name, station by station: every station containing the name;
// the reason of the last one when none of them has a stream.
QString reasonByScanning(const QList<StationEntry>& stations, const QString& name) {
    // Starts from kNoSuchStation, so a name that no station contains keeps that reason; matching
    // is QString::contains, which is case-sensitive unless told otherwise.
    QString reason = kNoSuchStation;
    for (const StationEntry& listed : stations) {
        // Every station containing the name is looked at in list order, not only the first one or
        // an exact match; "aa" is inside both "aa" and "aaa".
        if (!listed.name.contains(name))
            continue;
        // The first station that matches and has a stream ends the scan with an empty reason,
        // whatever silent stations matched before it.
        if (!listed.stream.isEmpty())
            return {};
        // A silent match replaces the reason of any earlier one, so the last silent match wins:
        // "aaa" matches silent "aaa" (no reason, so kNoStreamAddress), skips "aa", then matches
        // "aaaa b" and ends with its own reason.
        reason = listed.reason.isEmpty() ? kNoStreamAddress : listed.reason;
    }
    return reason;
}

// A station with a name and an optional reason but no stream, so it can only ever add a reason to
// a name, never make it playable.
StationEntry silent(const QString& name, const QString& reason = {}) {
    return StationEntry{name, {}, {}, {}, {}, reason};
}

QByteArray fileBytes(const QString& path) {
    // An unreadable or absent file gives an empty array, so comparing it with the non-empty
    // damaged bytes fails the test.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The cases accept a name that is not blank, an http or https address with a host, and mp3, hls or
// an empty format; they refuse other schemes, an address with no host, and the format flac.
TEST(ListenerStation, OnlyNamedWebStreamsOfAKnownFormatAreTaken) {
    struct Case {
        const char* name;
        const char* stream;
        const char* format;
        bool accepted;
    };
    const Case cases[] = {
        {"BBC", "https://example.org/live.mp3", "mp3", true},
        {"BBC", "http://example.org/live", "", true},
        {"BBC", "https://example.org/live.m3u8", "hls", true},
        {"", "https://example.org/live.mp3", "mp3", false},
        {"  \n ", "https://example.org/live.mp3", "mp3", false},
        {"BBC", "ftp://example.org/live.mp3", "mp3", false},
        {"BBC", "javascript:alert(1)", "mp3", false},
        {"BBC", "file:///etc/passwd", "mp3", false},
        {"BBC", "https://", "mp3", false},
        {"BBC", "https://example.org/live.mp3", "flac", false},
    };
    for (const Case& c : cases) {
        // Each failure is labelled with the name, stream and format of its case, because the loop
        // would otherwise report them all the same way.
        SCOPED_TRACE(std::string(c.name) + " " + c.stream + " " + c.format);
        const StationEntry entry{QString::fromUtf8(c.name), c.stream, c.format, {}, {}, {}};
        // An empty problem text is what counts as accepted; any text at all counts as refused.
        EXPECT_EQ(listenerStationProblem(entry).isEmpty(), c.accepted);
    }
}

TEST(ListenerStation, IsKeptOnOneLineWithAFormat) {
    // Ends of every field are trimmed, inner line breaks and tabs become single spaces, an empty
    // format becomes "auto", and a reason carried in is dropped.
    const StationEntry tidied = tidiedListenerStation(
        StationEntry{" A\nB ", " https://e.org/s ", "", "en\r\n", "one\ttwo", "stale reason"});
    EXPECT_EQ(tidied, (StationEntry{"A B", "https://e.org/s", "auto", "en", "one two", {}}));
}

TEST(UserStations, AreKeptAcrossRunsAndADamagedFileIsSetAsideAndSaid) {
    QTemporaryDir folder;
    const QString path = folder.filePath("data/stations.json");
    // The first name mixes CJK characters with markup and quote characters, so both text encoding
    // and escaping in the file are exercised.
    const QList<StationEntry> stations{station(QStringLiteral("我的台 <b>&\"'"), "https://e.org/a"),
                                       station(QStringLiteral("Second"), "http://e.org/b")};
    {
        UserStationStore store(path);
        // Loading from a path with no file and no folder yet gives an empty list and no problem;
        // replace then has to create the data folder itself.
        store.load();
        EXPECT_TRUE(store.stations().isEmpty());
        EXPECT_TRUE(store.problem().isEmpty());
        ASSERT_TRUE(store.replace(stations));
    }
    UserStationStore again(path);
    again.load();
    EXPECT_EQ(again.stations(), stations);

    // JSON cut off in the middle of a string, so the file cannot be parsed.
    const QByteArray damaged = "{\"stations\": [ {\"name\": \"cut off";
    ASSERT_TRUE(test::writeFile(path, damaged));
    UserStationStore afterDamage(path);
    afterDamage.load();
    // After a failed parse the list is empty, the problem text names the ".bad" path, that file
    // holds exactly the damaged bytes, and nothing remains at the original path.
    EXPECT_TRUE(afterDamage.stations().isEmpty());
    EXPECT_TRUE(afterDamage.problem().contains(path + ".bad"))
        << afterDamage.problem().toStdString();
    EXPECT_EQ(fileBytes(path + ".bad"), damaged);
    EXPECT_FALSE(QFile::exists(path)) << "the damaged file must not be emptied in place";
}

// The file is written directly, without a JSON library: whatever a text holds reads back the same.
TEST(UserStations, AnyTextReadsBackAsItWasWritten) {
    QTemporaryDir folder;
    const QString path = folder.filePath("stations.json");
    // The texts cover quotes and backslashes, tab and line endings, control characters, CJK and
    // emoji with the line and paragraph separators U+2028 and U+2029, markup, and a null QString.
    const QStringList texts{QStringLiteral("quote \" and backslash \\ \\\""),
                            QStringLiteral("tab\tline\nreturn\r"),
                            QString(QChar(0x01)) + QChar(0x1f) + QChar(0x7f),
                            QStringLiteral("中文 📻 Ünïcode \u2028 \u2029"),
                            QStringLiteral("</script><!-- &amp; -->"),
                            QString()};
    QList<StationEntry> stations;
    for (const QString& text : texts)
        stations.append(StationEntry{text, "https://e.org/" + text, text, text, text, text});
    {
        UserStationStore store(path);
        ASSERT_TRUE(store.replace(stations));
    }
    UserStationStore again(path);
    again.load();
    // An empty problem means the written file parsed back without being set aside.
    EXPECT_TRUE(again.problem().isEmpty()) << again.problem().toStdString();
    EXPECT_EQ(again.stations(), stations);
}

TEST(UserStations, AFileThatCannotBeWrittenIsSaidAndTheListStays) {
    QTemporaryDir folder;
    // A folder standing where the file belongs makes the write fail.
    ASSERT_TRUE(QDir(folder.path()).mkdir("stations.json")); // a folder where the file should be
    UserStationStore store(folder.filePath("stations.json"));
    // replace reports the failure, says why, and leaves the list held in memory empty rather than
    // taking on the stations it could not keep.
    EXPECT_FALSE(store.replace({station("A", "https://e.org/a")}));
    EXPECT_FALSE(store.problem().isEmpty());
    EXPECT_TRUE(store.stations().isEmpty());
}

TEST(Playlists, M3uAndPlsGiveTheirWebEntriesAndComeBackAsTheyWent) {
    const QString m3u = QStringLiteral("#EXTM3U\r\n#EXTINF:-1,BBC World\r\nhttp://e.org/bbc\r\n"
                                       "file:///local.mp3\r\n\r\nhttps://e.org/plain\r\n");
    const QList<StationEntry> fromM3u = stationsOfM3u(m3u);
    ASSERT_EQ(fromM3u.size(), 2);
    EXPECT_EQ(fromM3u[0].name, "BBC World");
    EXPECT_EQ(fromM3u[0].stream, "http://e.org/bbc");
    EXPECT_EQ(fromM3u[1].name, "https://e.org/plain");

    // Entries are ordered by their number, not by line order, so File1 comes first although listed
    // second; the rtsp address is dropped, leaving two.
    const QString pls = QStringLiteral("[playlist]\nFile2=https://e.org/two\nTitle2=Two\n"
                                       "File1=http://e.org/one\nTitle1=One\nFile3=rtsp://x/y\n"
                                       "NumberOfEntries=3\n");
    const QList<StationEntry> fromPls = stationsOfPls(pls);
    ASSERT_EQ(fromPls.size(), 2);
    EXPECT_EQ(fromPls[0].name, "One");
    EXPECT_EQ(fromPls[1].stream, "https://e.org/two");

    const QList<StationEntry> mine{station(QStringLiteral("中文台"), "https://e.org/a"),
                                   station(QStringLiteral("B"), "http://e.org/b")};
    // Each list is written out and read back in both formats; the first name (CJK) and the second
    // stream have to survive the trip unchanged.
    for (const QList<StationEntry>& back :
         {stationsOfM3u(m3uOf(mine)), stationsOfPls(plsOf(mine))}) {
        ASSERT_EQ(back.size(), 2);
        EXPECT_EQ(back[0].name, mine[0].name);
        EXPECT_EQ(back[1].stream, mine[1].stream);
    }
}

TEST(StationAvailability, ANameCanPlayWhenAStationItMatchesHasAStream) {
    const QList<StationEntry> listed{
        station(QStringLiteral("我的 BBC"), "https://e.org/mine"),
        station(QStringLiteral("英国BBC World Service"), "http://e.org/bbc"),
        StationEntry{QStringLiteral("CRI新闻 China Plus"), {}, {}, {}, {}, QStringLiteral("停播")},
        StationEntry{QStringLiteral("VOA Learning"), {}, {}, {}, {}, {}},
    };
    // The lambda captures the list by copy, so the answers do not depend on the local list
    // afterwards.
    const StationAvailability availability([listed] { return listed; });
    struct Case {
        const char* name;
        QString reason;
    };
    // A name plays if any station containing it has a stream; a matching station with no stream
    // gives its own reason or kNoStreamAddress, and a lower-case variant of a name finds nothing
    // because matching keeps case.
    const Case cases[] = {
        {"BBC", {}},
        {"英国BBC World Service", {}},
        {"我的", {}},
        {"CRI新闻", QStringLiteral("停播")},
        {"VOA", kNoStreamAddress},
        {"cri新闻", kNoSuchStation},
        {"环球资讯", kNoSuchStation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(availability.unavailableReason(QString::fromUtf8(c.name)), c.reason);
    }
    // With no list given there is nothing to look up, and every name is answered with an empty
    // reason.
    EXPECT_TRUE(StationAvailability().unavailableReason(QStringLiteral("anything")).isEmpty())
        << "an outside site is not second-guessed";
}

// Looked up in an index, every name is answered as a look at every station would answer it:
// every piece of every name, and names that are in none, on lists with and without streams.
TEST(StationAvailability, TheIndexAnswersAsAScanOfEveryStationWould) {
    // Four lists: one mixing playable and silent stations, with duplicate, nested and empty names
    // and emoji; one that is all silent; one nameless station that plays; and an empty one.
    const QList<StationEntry> lists[] = {
        {
            station(QStringLiteral("我的 BBC"), "https://e.org/mine"),
            silent(QStringLiteral("CRI新闻 China Plus"), QStringLiteral("停播")),
            station(QStringLiteral("英国BBC World Service"), "http://e.org/bbc"),
            silent(QStringLiteral("VOA Learning")),
            silent(QString(), QStringLiteral("无名")),
            silent(QStringLiteral("BBC"), QStringLiteral("旧地址")),
            silent(QStringLiteral("VOA Learning English"), QStringLiteral("改版")),
            station(QStringLiteral("📻 Radio 📻"), "https://e.org/radio"),
            silent(QStringLiteral("aaa")),
            station(QStringLiteral("aa"), "https://e.org/aa"),
            silent(QStringLiteral("aaaa b"), QStringLiteral("四个")),
            station(QStringLiteral("Ünïcode FM"), "https://e.org/u"),
            station(QStringLiteral("英国BBC World Service"), "http://e.org/bbc2"),
        },
        {silent(QStringLiteral("Only silent"), QStringLiteral("无")), silent(QString()),
         silent(QStringLiteral("silent too"))},
        {station(QString(), "https://e.org/nameless")},
        {},
    };
    for (const QList<StationEntry>& list : lists) {
        QStringList names{QString(),
                          QStringLiteral("zzz"),
                          QStringLiteral("BBC World Service!"),
                          QStringLiteral("bbc"),
                          QString(QChar(0xD83D)),
                          QStringLiteral("a much longer name than any station has, 长得多")};
        // Every substring of every listed name is asked, counted in UTF-16 units, so substrings
        // that cut through an emoji give lone surrogates too; "aa" yields "a", "aa" and "a" again.
        for (const StationEntry& listed : list)
            for (qsizetype from = 0; from < listed.name.size(); ++from)
                for (qsizetype length = 1; from + length <= listed.name.size(); ++length)
                    names.append(listed.name.mid(from, length));
        // The list in one piece, and as the listener's part followed by a fixed part, split
        // anywhere: the last station listed is the same either way.
        for (const qsizetype split : {list.size(), qsizetype{0}, list.size() / 2}) {
            // The listener's part comes through the function and the rest as the fixed list; the
            // constructor's middle argument is left empty here.
            const QList<StationEntry> first = list.first(split);
            const StationAvailability availability([first] { return first; }, {},
                                                   list.sliced(split));
            for (const QString& name : std::as_const(names)) {
                SCOPED_TRACE(QStringLiteral("split at %1: %2").arg(split).arg(name).toStdString());
                // The expected answer always comes from scanning the whole unsplit list, so the
                // index has to keep the listener's part before the fixed part for the last silent
                // match to stay the same.
                EXPECT_EQ(availability.unavailableReason(name), reasonByScanning(list, name));
            }
        }
    }
}

// The list is read and indexed once for each version of it, whoever asks.
TEST(StationAvailability, TheListIsIndexedOnceForEachVersion) {
    QList<StationEntry> listed{station(QStringLiteral("Mine"), "https://e.org/mine")};
    // The version function reads this local variable by reference, so bumping it later is what
    // signals a changed list.
    quint64 version = 1;
    int reads = 0;
    const StationAvailability availability(
        [&] {
            ++reads;
            return listed;
        },
        [&] { return version; });
    // A copy made before any question is asked; the count of reads checks that the copy and the
    // original share one index.
    const StationAvailability copy = availability;
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(availability.unavailableReason(QStringLiteral("Mine")).isEmpty());
        EXPECT_EQ(copy.unavailableReason(QStringLiteral("New")), kNoSuchStation);
    }
    // Two hundred questions split over both objects read the list only once.
    EXPECT_EQ(reads, 1);

    listed.append(station(QStringLiteral("New"), "https://e.org/new"));
    ++version;
    // After the version changes, the first question from either object reads the list again, and
    // the other object reuses that read, so reads reaches 2, not 3.
    EXPECT_TRUE(copy.unavailableReason(QStringLiteral("New")).isEmpty());
    EXPECT_TRUE(availability.unavailableReason(QStringLiteral("New")).isEmpty());
    EXPECT_EQ(reads, 2);
}

// The list is indexed on a thread of its own ahead of the questions: at start-up and whenever a
// window takes the listener's names to offer them. A question asked meanwhile waits for it.
TEST(StationAvailability, TheListIsIndexedAheadOnAThreadOfItsOwn) {
    const QList<StationEntry> listed{station(QStringLiteral("Mine"), "https://e.org/mine"),
                                     silent(QStringLiteral("Quiet"), QStringLiteral("停播"))};
    std::atomic<int> version = 1;
    std::atomic<int> reads = 0;
    std::mutex readersMutex;
    std::set<std::thread::id> readers;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    StationAvailability availability(
        [&] {
            // Each read blocks until release is set, so the test can see whether the caller waited
            // for it.
            released.wait();
            const std::lock_guard lock(readersMutex);
            // Records which threads read the list, to show afterwards that none of the reading
            // happened on the test's own thread.
            readers.insert(std::this_thread::get_id());
            ++reads;
            return listed;
        },
        [&] { return static_cast<quint64>(version.load()); });
    availability.setListenerStationNames([] { return QStringList{"Mine"}; });

    // The first pass asks for preparation directly, and the second lets the taking of the
    // listener's names start it; each pass bumps the version first, so each has to read again.
    for (const bool byNames : {false, true}) {
        SCOPED_TRACE(byNames ? "the names taken" : "asked to");
        ++version;
        if (byNames)
            EXPECT_EQ(availability.listenerStationNames(), QStringList{"Mine"});
        else
            availability.prepareInBackground();
        if (!byNames) {
            // The read is still blocked here, so a count of zero shows the call returned without
            // waiting for the list.
            EXPECT_EQ(reads, 0) << "the caller did not wait for the list";
            release.set_value();
        }
        // The second pass needs no release, since the shared future is already ready; it only
        // waits for the second read.
        EXPECT_TRUE(test::waitUntil([&] { return reads == (byNames ? 2 : 1); }));
        EXPECT_TRUE(availability.unavailableReason(QStringLiteral("Mine")).isEmpty());
        EXPECT_EQ(availability.unavailableReason(QStringLiteral("Quiet")), QStringLiteral("停播"));
        // The count is unchanged after the questions, so they were answered from the index built
        // in the background.
        EXPECT_EQ(reads, byNames ? 2 : 1) << "the questions used the index made ahead";
    }
    const std::lock_guard lock(readersMutex);
    EXPECT_FALSE(readers.contains(std::this_thread::get_id()));
}

TEST(StationAvailability, TheBuiltInCatalogueIsReadFromTheSite) {
    // The site folder is given at build time; more than 30 entries shows the real catalogue was
    // read, and one name is expected to play while another has a reason.
    const QList<StationEntry> catalogue = builtinCatalogue(QStringLiteral(QUILLORA_SITE_FOLDER));
    ASSERT_GT(catalogue.size(), 30);
    const StationAvailability availability([catalogue] { return catalogue; });
    EXPECT_TRUE(availability.unavailableReason(QStringLiteral("BBC World Service")).isEmpty());
    EXPECT_FALSE(availability.unavailableReason(QStringLiteral("CRI新闻")).isEmpty());
}
