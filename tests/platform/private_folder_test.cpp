// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own folders in the user's data and cache locations are the user's alone, and so
// is everything written there, however it is written; files elsewhere keep the user's umask.
#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quillora;

namespace {

// The mode bits of path itself (a link is not followed), or -1.
int modeOf(const QString& path) {
    // lstat rather than stat, so a symbolic link's own mode is reported, never its target's.
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return -1;
    // Masking with 07777 keeps the setuid, setgid and sticky bits, so an unexpected special bit
    // also fails the comparisons.
    return static_cast<int>(entry.st_mode & 07777);
}

// QSaveFile writes a temporary file and renames it over the path on commit. The mode checked
// afterwards is therefore that of a newly made file.
bool writeBySaveFile(const QString& path) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("{}") == 2 && file.commit();
}

bool writeByFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// As libraries written in C open their files.
bool writeByStdio(const QString& path) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    return file && std::fputs("x", file) >= 0 && std::fclose(file) == 0;
}

// As the capture spools are made.
bool writeByTemporaryFile(const QString& path) {
    // The XXXXXX suffix becomes a unique name. Auto-removal is off, so the file survives the
    // rename to path.
    QTemporaryFile file(path + QStringLiteral("-XXXXXX"));
    file.setAutoRemove(false);
    return file.open() && file.write("x") == 1 && file.rename(path);
}

// SetUp forces umask 022, so files made without the private folder's rules come out as 0644.
// TearDown restores the caller's umask.
class PrivateFolder : public ::testing::Test {
protected:
    // Most desktops give their programs this umask: files 0644, folders 0755.
    void SetUp() override { savedUmask = ::umask(022); }
    void TearDown() override { ::umask(savedUmask); }

    QString at(const QString& path) const { return root.filePath(path); }

    // Each test's own temporary root stands in for the user's home.
    QTemporaryDir root;
    mode_t savedUmask = 0;
};

} // namespace

// makePrivateFolder on a path two levels below an existing folder. Both folders it creates become
// 0700, while the existing parent stays 0755. Files written five different ways, and subfolders
// made later, must all be private despite umask 022.
TEST_F(PrivateFolder, WhatItMakesAndWhatIsWrittenThereIsTheUsersAlone) {
    ASSERT_TRUE(QDir().mkpath(at("home/.local/share")));
    // The parent starting at 0755 shows the umask is in effect, so the 0700 and 0600 results below
    // come from the private folder, not the umask.
    ASSERT_EQ(modeOf(at("home/.local/share")), 0755);
    const QString data = at("home/.local/share/Quillora/Quillora");

    ASSERT_TRUE(makePrivateFolder(data));
    EXPECT_EQ(modeOf(at("home/.local/share/Quillora")), 0700) << "a folder it made above";
    EXPECT_EQ(modeOf(data), 0700);
    EXPECT_EQ(modeOf(at("home/.local/share")), 0755) << "the user's own folder is not its own";

    // These folders are made after makePrivateFolder returns, through two different APIs, so the
    // rule must cover later creations too.
    ASSERT_TRUE(QDir().mkpath(QDir(data).filePath("capture")));
    ASSERT_TRUE(std::filesystem::create_directories(
        QFile::encodeName(QDir(data).filePath("station-directory/x")).toStdString()));
    const struct {
        const char* name;
        std::function<bool(const QString&)> write;
    } writers[] = {{"stations.json", writeBySaveFile},
                   {"ZarudEdad.ini", writeByFile},
                   {"capture/capture-1.wav", writeByTemporaryFile},
                   {"capture/staged.wav", writeByStdio},
                   {"station-directory/x/answer.json", writeBySaveFile}};
    for (const auto& writer : writers) {
        const QString path = QDir(data).filePath(QString::fromLatin1(writer.name));
        ASSERT_TRUE(writer.write(path)) << writer.name;
        EXPECT_EQ(modeOf(path), 0600) << writer.name;
    }
    for (const char* folder : {"capture", "station-directory", "station-directory/x"})
        EXPECT_EQ(modeOf(QDir(data).filePath(QString::fromLatin1(folder))), 0700) << folder;

    // A recording the user saves elsewhere is the user's to share.
    ASSERT_TRUE(QDir().mkpath(at("home/Music")));
    // The same stdio write outside the private folder gives 0644 under umask 022.
    ASSERT_TRUE(writeByStdio(at("home/Music/take.wav")));
    EXPECT_EQ(modeOf(at("home/Music/take.wav")), 0644);
    EXPECT_EQ(modeOf(at("home/Music")), 0755);
}

// A cache folder left with 0644 files and a link to a file outside it. The folder, its subfolder
// and its files are tightened, but the link's target keeps 0644.
TEST_F(PrivateFolder, AFolderLeftOpenByAnEarlierRunIsClosedWithWhatIsInIt) {
    const QString cache = at("cache/Quillora");
    ASSERT_TRUE(QDir().mkpath(QDir(cache).filePath("sentences")));
    ASSERT_TRUE(writeByFile(QDir(cache).filePath("sentences/a.map")));
    ASSERT_TRUE(writeByFile(QDir(cache).filePath("stations.json")));
    ASSERT_TRUE(writeByFile(at("shared.txt")));
    ASSERT_TRUE(QFile::link(at("shared.txt"), QDir(cache).filePath("link")));
    ASSERT_EQ(modeOf(QDir(cache).filePath("stations.json")), 0644);

    ASSERT_TRUE(makePrivateFolder(cache));
    EXPECT_EQ(modeOf(cache), 0700);
    EXPECT_EQ(modeOf(QDir(cache).filePath("sentences")), 0700);
    EXPECT_EQ(modeOf(QDir(cache).filePath("sentences/a.map")), 0600);
    EXPECT_EQ(modeOf(QDir(cache).filePath("stations.json")), 0600);
    EXPECT_EQ(modeOf(at("shared.txt")), 0644) << "what a link points at is not the program's";

    // Written again as the program writes it, the list stays closed.
    ASSERT_TRUE(writeBySaveFile(QDir(cache).filePath("stations.json")));
    EXPECT_EQ(modeOf(QDir(cache).filePath("stations.json")), 0600);
    // Calling it again on a folder that is already private still succeeds and keeps 0700.
    ASSERT_TRUE(makePrivateFolder(cache)) << "a second start finds it as it should be";
    EXPECT_EQ(modeOf(cache), 0700);
}

// An existing regular file at the path, or as one of its parents, makes makePrivateFolder return
// false.
TEST_F(PrivateFolder, AFolderThatCannotBeMadeIsSaid) {
    ASSERT_TRUE(writeByFile(at("file")));
    EXPECT_FALSE(makePrivateFolder(at("file")));
    EXPECT_FALSE(makePrivateFolder(at("file/below")));
}
