// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built program as a user would start it, in a private home, and ends it as a desktop
// session does.
#include "support/files.h"
#include "support/sound.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using quillora::test::waitUntil;

namespace {

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(home.filePath("Desktop"));
        ASSERT_TRUE(probeTarget.listen(QHostAddress::LocalHost));
        // The program writes into its own folder: run a copy of it from a temporary one, never
        // from the build folder.
        const QFileInfo built(QStringLiteral(QUILLORA_EXECUTABLE));
        ASSERT_TRUE(QFile::copy(built.filePath(), executable()));
        ASSERT_TRUE(quillora::test::copyFolder(built.dir().filePath("site"),
                                               programFolder.filePath("site")));
    }

    QString executable() const { return programFolder.filePath("quillora"); }

    void startProgram(bool online, const QStringList& arguments = {}) {
        const int port = online ? probeTarget.serverPort() : closedPort();
        QFile installation(home.filePath("installation.ini"));
        ASSERT_TRUE(installation.open(QIODevice::WriteOnly));
        installation.write(
            QStringLiteral("[General]\nProbeUrl=http://127.0.0.1:%1/\n").arg(port).toUtf8());
        installation.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
        env.insert("XDG_DATA_HOME", home.filePath(".local/share"));
        env.insert("XDG_CACHE_HOME", home.filePath(".cache"));
        env.insert("XDG_STATE_HOME", home.filePath(".local/state"));
        env.insert("QUILLORA_INSTALLATION", installation.fileName());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        program.setProcessEnvironment(env);
        program.setProgram(executable());
        program.setArguments(arguments);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start();
        ASSERT_TRUE(program.waitForStarted());
    }

    int closedPort() {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        return server.serverPort();
    }

    QString desktopFile(const QString& name) { return home.filePath("Desktop/" + name); }

    // Ends the program the way the end of a desktop session does, and waits for it.
    void endSession() {
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ASSERT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    // Sends a termination signal and waits a few seconds at most for the program to end.
    bool terminatedPromptly() {
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        return waitUntil([&] { return program.state() == QProcess::NotRunning; }, 5000);
    }

    // A spool a killed run left behind: its header says nothing of its sound yet.
    QString leaveSpool() {
        const QString folder = home.filePath(".cache/Quillora/Quillora/capture");
        QDir().mkpath(folder);
        QByteArray wave = quillora::test::toneWav(440, 2);
        wave.replace(4, 4, QByteArray(4, '\0'));
        wave.replace(40, 4, QByteArray(4, '\0'));
        QFile spool(QDir(folder).filePath("capture-AbCdEf.wav"));
        EXPECT_TRUE(spool.open(QIODevice::WriteOnly));
        spool.write(wave);
        return spool.fileName();
    }

    QStringList storedKeys() {
        QSettings stored(home.filePath(".config/Quillora/Quillora.conf"), QSettings::IniFormat);
        stored.beginGroup("StartUp");
        return stored.childKeys();
    }

    QTemporaryDir home;
    QTemporaryDir programFolder;
    QTcpServer probeTarget;
    QProcess program;
};

const QStringList kStoredKeys = {"Channels",          "Rate",        "Resolution", "SaveFormat",
                                 "WaveAutomaticSave", "WaveFileName"};

} // namespace

TEST_F(ProgramRun, OnlineStartMakesItsLauncherAndSessionEndSavesTheSettings) {
    startProgram(true);
    ASSERT_TRUE(
        waitUntil([&] { return QFile::exists(desktopFile("岚舟英语听力收音机.desktop")); }, 30000));
    EXPECT_FALSE(QFile::exists(desktopFile("岚舟网络收音机.desktop")));
    EXPECT_TRUE(storedKeys().isEmpty());

    endSession();
    EXPECT_EQ(storedKeys(), kStoredKeys);
    // The schedule, loaded at the first display, is written into the program's own folder.
    EXPECT_TRUE(QFile::exists(programFolder.filePath("ZarudEdad.ini")));
    EXPECT_TRUE(QFileInfo(programFolder.filePath("录音文件")).isDir());
    // What it said on standard error is in its log too, which only the user can read.
    const QString logFolder = home.filePath(".local/state/Quillora");
    const QString log = QDir(logFolder).filePath("quillora.log");
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(logFile.readAll().contains(" info qt.webenginecontext: "));
    const auto mode = [](const QString& path) {
        return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    };
    EXPECT_EQ(mode(logFolder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(mode(log), QFile::ReadOwner | QFile::WriteOwner);
}

// 50 000 stations of the listener's own: the program starts, loads its schedule window (which
// offers every one of them) and ends as it does with none, and the list stays as it was.
TEST_F(ProgramRun, WithFiftyThousandOwnStationsItStartsAndEndsAsUsual) {
    const QString data = home.filePath(".local/share/Quillora/Quillora");
    ASSERT_TRUE(QDir().mkpath(data));
    QByteArray list = "{\"stations\": [\n";
    for (int i = 0; i < 50000; ++i)
        list += (i > 0 ? ",\n" : "") + QStringLiteral(R"({"name": "Station %1 FM", )"
                                                      R"("stream": "http://e.org/live/%1"})")
                                           .arg(i)
                                           .toUtf8();
    list += "\n]}\n";
    ASSERT_TRUE(quillora::test::writeFile(QDir(data).filePath("stations.json"), list));

    startProgram(true);
    ASSERT_TRUE(
        waitUntil([&] { return QFile::exists(desktopFile("岚舟英语听力收音机.desktop")); }, 30000));
    endSession();
    EXPECT_TRUE(QFile::exists(programFolder.filePath("ZarudEdad.ini")))
        << "the schedule window was loaded";
    QFile kept(QDir(data).filePath("stations.json"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), list);
}

TEST_F(ProgramRun, ASecondStartHandsOverToTheRunningProgramAndEnds) {
    startProgram(true);
    const QString socket =
        QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath("quillora.socket");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(socket); }, 30000));

    QProcess second;
    second.setProcessEnvironment(program.processEnvironment());
    second.start(executable(), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(program.state(), QProcess::Running);
    endSession();
}

TEST_F(ProgramRun, StartedOfflineItNeverProbesTheConnection) {
    startProgram(true, {"--offline"});
    ASSERT_TRUE(waitUntil(
        [&] {
            return QFile::exists(desktopFile("岚舟英语听力收音机.desktop")) &&
                   QFile::exists(desktopFile("岚舟网络收音机.desktop"));
        },
        30000));
    // Longer than the offline window's watch takes between two probes.
    quillora::test::spin(2500);
    EXPECT_FALSE(probeTarget.hasPendingConnections());
    endSession();
}

TEST_F(ProgramRun, AnOptionItDoesNotKnowIsRefused) {
    startProgram(true, {"--no-such-option"});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 2);
}

TEST_F(ProgramRun, WithoutADisplayItSaysWhyAndEndsButStillAnswersHelp) {
    QProcessEnvironment env;
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("PATH", qEnvironmentVariable("PATH"));
    const auto run = [&](const QStringList& arguments) {
        QProcess bare;
        bare.setProcessEnvironment(env);
        bare.start(executable(), arguments);
        EXPECT_TRUE(bare.waitForFinished(30000));
        return std::pair{bare.exitCode(),
                         QString::fromUtf8(bare.readAll() + bare.readAllStandardError())};
    };
    const auto [startCode, startSaid] = run({});
    EXPECT_EQ(startCode, 1);
    EXPECT_EQ(startSaid.trimmed(),
              QString::fromUtf8("需要图形桌面（DISPLAY 或 WAYLAND_DISPLAY 未设置）"));
    // Qt's own choice of a platform that needs no display still starts the program.
    env.insert("QT_QPA_PLATFORM", "xcb");
    QProcess offscreen;
    offscreen.setProcessEnvironment(env);
    offscreen.start(executable(), {"-platform", "offscreen", "--no-such-option"});
    ASSERT_TRUE(offscreen.waitForFinished(30000));
    EXPECT_EQ(offscreen.exitCode(), 2);
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
        const auto [code, said] = run({option});
        EXPECT_EQ(code, 0) << option.toStdString();
        EXPECT_TRUE(said.contains("Quillora") || said.contains("quillora")) << said.toStdString();
    }
}

TEST_F(ProgramRun, OfflineStartMakesBothLaunchersAndEndsCleanly) {
    startProgram(false);
    ASSERT_TRUE(waitUntil(
        [&] {
            return QFile::exists(desktopFile("岚舟英语听力收音机.desktop")) &&
                   QFile::exists(desktopFile("岚舟网络收音机.desktop"));
        },
        30000));
    endSession();
    EXPECT_EQ(storedKeys(), kStoredKeys);
}

// Another user of the computer reads none of the listener's files: the program's data and cache
// folders, and a list an earlier version left open, are the user's alone once it has started.
TEST_F(ProgramRun, ItsDataAndCacheAreTheUsersAlone) {
    const QString data = home.filePath(".local/share/Quillora/Quillora");
    const QString cache = home.filePath(".cache/Quillora/Quillora");
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QFile::setPermissions(data, open | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                QFileDevice::ExeOther));
    ASSERT_TRUE(
        quillora::test::writeFile(QDir(data).filePath("stations.json"), R"({"stations": []})"));
    ASSERT_TRUE(QFile::setPermissions(QDir(data).filePath("stations.json"), open));

    startProgram(false);
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto permissions = [](const QString& path) {
        return QFileInfo(path).permissions() &
               ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    EXPECT_TRUE(waitUntil(
        [&] { return permissions(data) == ownerOnly && permissions(cache) == ownerOnly; }, 30000))
        << std::hex << permissions(data).toInt() << " " << permissions(cache).toInt();
    EXPECT_EQ(permissions(QDir(data).filePath("stations.json")),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    endSession();
}

// A termination never waits on a message box: also not in the first second, while the program
// is still starting.
TEST_F(ProgramRun, ATerminationSoonAfterTheStartEndsItPromptly) {
    for (const int afterMs : {400, 700, 1000, 1500, 2500}) {
        SCOPED_TRACE(afterMs);
        startProgram(false);
        quillora::test::spin(afterMs);
        if (!terminatedPromptly()) {
            program.kill(); // the program this test started, by its own process
            program.waitForFinished();
            ADD_FAILURE() << "still running after the termination signal";
        }
    }
}

// The offer of a recording an earlier run left is open when the termination comes: the offer
// closes without an answer, and the recording waits for the next start.
TEST_F(ProgramRun, ATerminationDuringTheOfferOfALeftRecordingKeepsIt) {
    const QString spool = leaveSpool();
    startProgram(false);
    // The program repairs the header as it collects the spool, just before it asks.
    ASSERT_TRUE(waitUntil(
        [&] {
            QFile file(spool);
            return file.open(QIODevice::ReadOnly) && file.read(8).mid(4) != QByteArray(4, '\0');
        },
        30000));
    quillora::test::spin(500);
    ASSERT_TRUE(terminatedPromptly());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(spool));
}
