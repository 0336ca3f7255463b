#include "platform/installation.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class InstallationTest : public ::testing::Test {
protected:
    void TearDown() override { qunsetenv("QUILLORA_INSTALLATION"); }
    QTemporaryDir folder;
};

} // namespace

TEST_F(InstallationTest, MissingFileGivesTheDefaults) {
    const InstallationSettings settings = loadInstallationSettings(folder.path());
    EXPECT_EQ(settings.stationSite, "builtin");
    EXPECT_EQ(settings.captureSource, "@DEFAULT_MONITOR@");
    EXPECT_FALSE(settings.probeUrl.isEmpty());
}

TEST_F(InstallationTest, ProgramFolderFileSetsKeysAndMissingKeysKeepDefaults) {
    writeFile(folder.filePath("installation.ini"),
              "StationSite=http://radio.example:8080/\nMakerMailAddress=me@example.org\n");
    const InstallationSettings settings = loadInstallationSettings(folder.path());
    EXPECT_EQ(settings.stationSite, "http://radio.example:8080/");
    EXPECT_EQ(settings.makerMailAddress, "me@example.org");
    EXPECT_EQ(settings.captureSource, InstallationSettings().captureSource);
}

TEST_F(InstallationTest, EnvironmentVariableNamesAnotherFile) {
    writeFile(folder.filePath("installation.ini"), "ProbeUrl=http://ignored/\n");
    writeFile(folder.filePath("other.ini"), "ProbeUrl=http://127.0.0.1:9/\n");
    qputenv("QUILLORA_INSTALLATION", QFile::encodeName(folder.filePath("other.ini")));
    EXPECT_EQ(loadInstallationSettings(folder.path()).probeUrl, "http://127.0.0.1:9/");
}

TEST_F(InstallationTest, MalformedFileFallsBackToDefaults) {
    writeFile(folder.filePath("installation.ini"), QByteArray("\xff\xfe[[[=\n==\0\x01garbage", 20));
    const InstallationSettings settings = loadInstallationSettings(folder.path());
    EXPECT_EQ(settings.stationSite, "builtin");
}
