// SPDX-License-Identifier: GPL-3.0-or-later
// A start of a named station either plays or says why not; a start while the page reloads waits.
#include "station/core/listening_starter.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;
using quillora::test::waitUntil;

namespace {

// The page as the starter sees it: links it would click, and what its player reports.
class ScriptedPage : public ListeningPage {
public:
    // Records the click and answers at once with the number of links for the name; QHash::value
    // gives 0 for names never inserted, so "Silent" and "Nowhere" both report no link.
    void clickStation(const QString& name, std::function<void(int)> done) override {
        clicked.append(name);
        done(linksFor.value(name));
    }
    // Answers each poll at once with the state the test set, so the starter sees the same playback
    // on every read until the test changes it.
    void readPlayback(std::function<void(PagePlayback)> done) override { done(playback); }

    QHash<QString, int> linksFor;
    QStringList clicked;
    PagePlayback playback;
};

// The availability lists "Plays" with a stream address and "Silent" without one; "Nowhere" is not
// listed at all. The short timeouts let every watch end within the tests' waits of a few hundred
// milliseconds.
struct Starts : ::testing::Test {
    Starts()
        : starter(page, StationAvailability([] {
                      return QList<StationEntry>{
                          StationEntry{QStringLiteral("Plays"), "https://e.org/a", {}, {}, {}, {}},
                          StationEntry{QStringLiteral("Silent"), {}, {}, {}, {}, {}}};
                  }),
                  ListeningTimeouts{300ms, 300ms, 20ms}),
          refusedNames(), refused(), played() {
        // Only "Plays" has a link on the page, so it is the only name whose start gets as far as
        // the player.
        page.linksFor.insert(QStringLiteral("Plays"), 1);
        // Both signals are collected in order, so a test can tell a reason said once from one said
        // twice and see which name it was for.
        QObject::connect(&starter, &ListeningStarter::cannotListen,
                         [this](const QString& name, const QString& reason) {
                             refusedNames.append(name);
                             refused.append(reason);
                         });
        QObject::connect(&starter, &ListeningStarter::playing,
                         [this](const QString& name) { played.append(name); });
    }

    // With anything but exactly one reason, this gives a marker holding the count, so a failed
    // comparison shows how many reasons came.
    QString onlyReason() {
        if (refused.size() != 1)
            return QStringLiteral("<%1 reasons>").arg(refused.size());
        return refused.at(0);
    }

    ScriptedPage page;
    ListeningStarter starter;
    QStringList refusedNames;
    QStringList refused; // the reasons, in order
    QStringList played;
};

} // namespace

// "Silent" is listed without a stream and gives kNoStreamAddress; "Nowhere" is not listed and
// gives kNoSuchStation. The lists are cleared for each case, and the 100 ms spin gives a repeated
// refusal time to arrive.
TEST_F(Starts, ANameWithoutAPlayableLinkIsSaidOnceWithTheReason) {
    struct Case {
        const char* name;
        QString reason;
    };
    for (const Case& c : {Case{"Silent", kNoStreamAddress}, Case{"Nowhere", kNoSuchStation}}) {
        SCOPED_TRACE(c.name);
        refused.clear();
        refusedNames.clear();
        starter.start(QString::fromUtf8(c.name));
        test::spin(100);
        EXPECT_EQ(onlyReason(), c.reason);
        EXPECT_EQ(refusedNames, QStringList{QString::fromUtf8(c.name)});
    }
}

// The starter puts its own words in front of the player's reason. The 400 ms spin after the first
// refusal would catch a second one.
TEST_F(Starts, AStreamThePlayerGivesUpOnIsSaidWithThePlayersReason) {
    page.playback = {QStringLiteral("failed"), QStringLiteral("网络错误")};
    starter.start(QStringLiteral("Plays"));
    ASSERT_TRUE(waitUntil([&] { return !refused.isEmpty(); }, 2000));
    test::spin(400);
    EXPECT_EQ(onlyReason(), QStringLiteral("播放失败：网络错误"));
}

// The player never leaves "connecting", so only the starter's own time limit ends the watch, and
// it must say so once.
TEST_F(Starts, AStreamThatDoesNotStartInTimeIsSaidOnce) {
    page.playback = {QStringLiteral("connecting"), {}};
    starter.start(QStringLiteral("Plays"));
    ASSERT_TRUE(waitUntil([&] { return !refused.isEmpty(); }, 2000));
    test::spin(400);
    EXPECT_EQ(onlyReason(), QStringLiteral("15 秒内没有开始播放"));
}

TEST_F(Starts, AStationThatPlaysIsNotComplainedAbout) {
    page.playback = {QStringLiteral("playing"), {}};
    starter.start(QStringLiteral("Plays"));
    ASSERT_TRUE(waitUntil([&] { return !played.isEmpty(); }, 2000));
    test::spin(500);
    EXPECT_TRUE(refused.isEmpty());
}

// Stopping right after the start must end the watch: the 600 ms spin is longer than the 300 ms
// limits, so a watch still running would have refused.
TEST_F(Starts, StoppingLetsAWatchedStartGo) {
    page.playback = {QStringLiteral("connecting"), {}};
    starter.start(QStringLiteral("Plays"));
    starter.stop();
    test::spin(600);
    EXPECT_TRUE(refused.isEmpty());
}

// While the page reloads, a start does not click. pageReady clicks at once, before any spin, which
// the check on clicked shows. In the second round pageReady comes only after the limit has passed,
// so the start is refused with kPageReloadTooSlow, and the late pageReady must not click again:
// the click count stays 1.
TEST_F(Starts, AStartWhileThePageReloadsWaitsForItAndGivesUpAfterTheLimit) {
    page.playback = {QStringLiteral("playing"), {}};
    starter.pageReloading();
    starter.start(QStringLiteral("Plays"));
    test::spin(100);
    EXPECT_TRUE(page.clicked.isEmpty());
    starter.pageReady();
    EXPECT_EQ(page.clicked, QStringList{QStringLiteral("Plays")});
    ASSERT_TRUE(waitUntil([&] { return !played.isEmpty(); }, 2000));

    starter.pageReloading();
    starter.start(QStringLiteral("Plays"));
    ASSERT_TRUE(waitUntil([&] { return !refused.isEmpty(); }, 2000));
    EXPECT_EQ(onlyReason(), kPageReloadTooSlow);
    starter.pageReady();
    EXPECT_EQ(page.clicked.size(), 1) << "a start given up on does not start later";
}

// A name equal to an entry wins wherever that entry stands; otherwise the first entry that
// contains the name wins. The comparison is case-sensitive, and an empty name or an empty page
// gives no link. For example, "晚间新闻" is contained only in entry 3, so it gives 3.
TEST(StationLink, TheNameItselfWinsOverLongerNamesElseTheFirstThatHoldsIt) {
    const QStringList page{QStringLiteral("英国BBC World Service"),
                           QStringLiteral("英国BBC"),
                           QStringLiteral("环球资讯"),
                           QStringLiteral("环球资讯 晚间新闻"),
                           QString(),
                           QStringLiteral("CRI新闻")};
    const struct {
        const char* name;
        std::optional<qsizetype> link;
    } cases[] = {
        {"英国BBC", 1},               // the exact one, though a longer one comes first
        {"英国BBC World Service", 0}, // exact
        {"BBC", 0},                   // only contained: the first of two
        {"环球资讯", 2},              // exact, before a longer one
        {"晚间新闻", 3},              // only contained
        {"cri新闻", std::nullopt},    // case counts
        {"英国BBC World Service 2", std::nullopt},
        {"", std::nullopt}, // names no station, though every text holds it
    };
    for (const auto& c : cases)
        EXPECT_EQ(stationLinkFor(QString::fromUtf8(c.name), page), c.link) << c.name;
    EXPECT_EQ(stationLinkFor(QStringLiteral("英国BBC"), {}), std::nullopt);
}
