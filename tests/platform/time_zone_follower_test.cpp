// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/time_zone_follower.h"
#include "support/wait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Each case starts with TZ as the test found it and leaves it so.
class TimeZoneFollowerTest : public ::testing::Test {
protected:
    // Whether TZ was set is saved apart from its value, because an unset TZ and an empty one are
    // not the same to the C library.
    void SetUp() override {
        hadZone = qEnvironmentVariableIsSet("TZ");
        zone = qgetenv("TZ");
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override {
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        // tzset() makes the C library read TZ again, so later local-time conversions follow the
        // restored value.
        tzset();
    }

    // Lays a zone down as the system's file would be: a new file renamed onto the old name.
    bool installZone(const QString& name) {
        // Writing to a new name and renaming it over the old one replaces the watched path with a
        // different file. A follower that only noticed in-place writes would miss it.
        const QString fresh = folder.filePath("localtime.new");
        // An earlier install may have left this name behind, and QFile::copy fails when the target
        // already exists.
        QFile::remove(fresh);
        if (!QFile::copy("/usr/share/zoneinfo/" + name, fresh))
            return false;
        return ::rename(QFile::encodeName(fresh), QFile::encodeName(zoneFile())) == 0;
    }

    QString zoneFile() const { return folder.filePath("localtime"); }

    // This is local time's offset from UTC in seconds, as the process sees it now.
    static int offsetNow() { return QDateTime::currentDateTime().offsetFromUtc(); }
    static int offsetOf(const char* zone) {
        return QTimeZone(zone).offsetFromUtc(QDateTime::currentDateTimeUtc());
    }

    bool hadZone = false;
    QByteArray zone;
    QTemporaryDir folder;
};

} // namespace

TEST_F(TimeZoneFollowerTest, TheZoneIsReadOnceAndAgainWhenTheSystemChangesIt) {
    // With TZ unset, the follower is free to take over the zone.
    qunsetenv("TZ");
    ASSERT_TRUE(installZone("Asia/Shanghai"));
    TimeZoneFollower follower(zoneFile());
    ASSERT_TRUE(follower.following());
    // The follower points TZ at the file itself, in the colon form ":" plus the path.
    EXPECT_EQ(qgetenv("TZ"), ":" + QFile::encodeName(zoneFile()));
    // Asia/Shanghai is UTC+8 with no daylight saving, so the offset is 28800 seconds on any date.
    EXPECT_EQ(offsetNow(), 8 * 3600);

    ASSERT_TRUE(installZone("America/New_York"));
    ASSERT_TRUE(test::waitForSignal(&follower, &TimeZoneFollower::zoneChanged));
    // New York's offset depends on daylight saving, so it is compared with that zone's own offset
    // now rather than with a constant.
    EXPECT_EQ(offsetNow(), offsetOf("America/New_York"));
    EXPECT_NE(offsetNow(), 8 * 3600);
}

TEST_F(TimeZoneFollowerTest, AZoneTheUserSetIsLeftAlone) {
    // A TZ the user chose must stop the follower from taking over.
    qputenv("TZ", "Asia/Kolkata");
    tzset();
    ASSERT_TRUE(installZone("Asia/Shanghai"));
    const TimeZoneFollower follower(zoneFile());
    EXPECT_FALSE(follower.following());
    EXPECT_EQ(qgetenv("TZ"), "Asia/Kolkata");
    // Kolkata is UTC+5:30, which is 19800 seconds. Shanghai's 28800 would mean the installed file
    // had won.
    EXPECT_EQ(offsetNow(), 5 * 3600 + 1800);
}
