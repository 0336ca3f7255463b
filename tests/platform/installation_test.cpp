// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/installation.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// ASSERT_TRUE in a void helper returns only from the helper, so a failed open does not stop the
// calling test. The QFile closes at scope end, before any settings are read.
void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class InstallationTest : public ::testing::Test {
protected:
    // Clearing the variable after each test keeps the file named in one test from being read by
    // the tests after it.
    void TearDown() override { qunsetenv("QUILLORA_INSTALLATION"); }
    // Each test gets an empty folder of its own, passed as the program folder and removed with the
    // fixture.
    QTemporaryDir folder;
};

} // namespace

TEST_F(InstallationTest, MissingFileGivesTheDefaults) {
    const InstallationSettings settings = loadInstallationSettings(folder.path());
    EXPECT_EQ(settings.stationSite, "builtin");
    EXPECT_EQ(settings.captureSource, "@DEFAULT_MONITOR@");
    // Only that some probe address is set by default is checked, not its value.
    EXPECT_FALSE(settings.probeUrl.isEmpty());
}

TEST_F(InstallationTest, ProgramFolderFileSetsKeysAndMissingKeysKeepDefaults) {
    // The keys sit at the top level of the file with no section header.
    writeFile(folder.filePath("installation.ini"),
              "StationSite=http://radio.example:8080/\nMakerMailAddress=me@example.org\n");
    const InstallationSettings settings = loadInstallationSettings(folder.path());
    EXPECT_EQ(settings.stationSite, "http://radio.example:8080/");
    EXPECT_EQ(settings.makerMailAddress, "me@example.org");
    // Comparing against a default-constructed InstallationSettings shows that a key absent from
    // the file keeps the struct's own default.
    EXPECT_EQ(settings.captureSource, InstallationSettings().captureSource);
}

// An empty value is kept as empty rather than falling back to the default, so a key set to nothing
// differs from an absent one.
TEST_F(InstallationTest, AnEmptyPodcastDirectorySwitchesTheSearchOff) {
    EXPECT_EQ(loadInstallationSettings(folder.path()).podcastDirectory,
              "https://itunes.apple.com/search");
    writeFile(folder.filePath("installation.ini"), "PodcastDirectory=http://127.0.0.1:9/search\n");
    EXPECT_EQ(loadInstallationSettings(folder.path()).podcastDirectory,
              "http://127.0.0.1:9/search");
    // Opening WriteOnly truncates, so this write replaces the earlier content instead of adding to
    // it.
    writeFile(folder.filePath("installation.ini"), "PodcastDirectory=\n");
    EXPECT_EQ(loadInstallationSettings(folder.path()).podcastDirectory, "");
}

TEST_F(InstallationTest, EnvironmentVariableNamesAnotherFile) {
    writeFile(folder.filePath("installation.ini"), "ProbeUrl=http://ignored/\n");
    writeFile(folder.filePath("other.ini"), "ProbeUrl=http://127.0.0.1:9/\n");
    // The variable's file wins over installation.ini in the program folder, whose ProbeUrl must
    // not be read.
    qputenv("QUILLORA_INSTALLATION", QFile::encodeName(folder.filePath("other.ini")));
    EXPECT_EQ(loadInstallationSettings(folder.path()).probeUrl, "http://127.0.0.1:9/");
}

TEST_F(InstallationTest, MalformedFileFallsBackToDefaults) {
    // The explicit length keeps the embedded NUL and the bytes after it, which a plain literal
    // conversion would cut off.
    writeFile(folder.filePath("installation.ini"), QByteArray("\xff\xfe[[[=\n==\0\x01garbage", 20));
    const InstallationSettings settings = loadInstallationSettings(folder.path());
    EXPECT_EQ(settings.stationSite, "builtin");
}

// Each case sets one field on otherwise default settings and runs the check. A usable value must
// come back untouched with no message. An unusable one must give exactly one message that quotes
// the value, and its field must be reset to the default.
TEST(InstallationChecks, UnusableValuesGoBackToTheirDefaultsAndAreEachSaidOnce) {
    const InstallationSettings defaults;
    // The cases show what passes. Home pages need http or https and a host. A mail address must be
    // bare, with no scheme, query or second address, and localhost is refused. A probe URL needs a
    // scheme and host, and ports 0 and 70000 are refused. A podcast directory needs http or https,
    // or may be empty.
    const struct {
        const char* key;
        QString value;
        bool usable;
    } cases[] = {
        {"MakerHomePage", QStringLiteral("https://maker.example/about"), true},
        {"MakerHomePage", QStringLiteral("http://maker.example"), true},
        {"MakerHomePage", QStringLiteral("file:///etc/passwd"), false},
        {"MakerHomePage", QStringLiteral("javascript:alert(1)"), false},
        {"MakerHomePage", QStringLiteral("https://"), false},
        {"MakerMailAddress", QStringLiteral("me.too+radio@mail.example.org"), true},
        {"MakerMailAddress", QStringLiteral("x@y.org?attach=/etc/passwd"), false},
        {"MakerMailAddress", QStringLiteral("mailto:x@y.org"), false},
        {"MakerMailAddress", QStringLiteral("x@y.org,z@w.org"), false},
        {"MakerMailAddress", QStringLiteral("x@localhost"), false},
        {"ProbeUrl", QStringLiteral("http://www.baidu.com/"), true},
        {"ProbeUrl", QStringLiteral("https://127.0.0.1:8443/x"), true},
        {"ProbeUrl", QStringLiteral("www.baidu.com"), false},
        {"ProbeUrl", QStringLiteral("http://"), false},
        {"ProbeUrl", QStringLiteral("http://host.example:0/"), false},
        {"ProbeUrl", QStringLiteral("http://host.example:70000/"), false},
        {"PodcastDirectory", QStringLiteral("https://itunes.apple.com/search"), true},
        {"PodcastDirectory", QStringLiteral(""), true}, // switched off
        {"PodcastDirectory", QStringLiteral("file:///srv/answers.json"), false},
        {"PodcastDirectory", QStringLiteral("itunes.apple.com/search"), false},
    };
    for (const auto& c : cases) {
        InstallationSettings settings;
        // probeUrl is also the fallback for any key not matched below, which is how the "ProbeUrl"
        // cases reach it.
        QString InstallationSettings::*field = &InstallationSettings::probeUrl;
        if (QLatin1String(c.key) == QLatin1String("MakerHomePage"))
            field = &InstallationSettings::makerHomePage;
        else if (QLatin1String(c.key) == QLatin1String("MakerMailAddress"))
            field = &InstallationSettings::makerMailAddress;
        else if (QLatin1String(c.key) == QLatin1String("PodcastDirectory"))
            field = &InstallationSettings::podcastDirectory;
        settings.*field = c.value;
        const QStringList refusals = refuseUnusableSettings(settings);
        if (c.usable) {
            EXPECT_TRUE(refusals.isEmpty()) << c.value.toStdString();
            EXPECT_EQ(settings.*field, c.value);
        } else {
            // ASSERT stops at the first case with the wrong count, so constFirst below never runs
            // on an empty list.
            ASSERT_EQ(refusals.size(), 1) << c.value.toStdString();
            EXPECT_TRUE(refusals.constFirst().contains(c.value))
                << refusals.constFirst().toStdString();
            EXPECT_EQ(settings.*field, defaults.*field) << c.value.toStdString();
        }
    }
}

TEST(InstallationChecks, TheDefaultsAreUsable) {
    InstallationSettings settings;
    // The defaults pass their own checks, so resetting a refused value never leaves an unusable
    // one.
    EXPECT_TRUE(refuseUnusableSettings(settings).isEmpty());
}
