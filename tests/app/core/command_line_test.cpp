// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/command_line.h"
#include "app/core/display_choice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;
using Action = CommandLine::Action;

TEST(CommandLineTest, ReadsWhatEachStartAsksFor) {
    struct Case {
        QStringList arguments;
        Action action;
        bool offline;
    };
    const Case cases[] = {
        {{}, Action::Run, false},
        {{"--offline"}, Action::Run, true},
        // The desktop launchers pass the program's own path.
        {{"/opt/q/quillora"}, Action::Run, false},
        {{"--version"}, Action::ShowVersion, false},
        {{"-v", "--offline"}, Action::ShowVersion, true},
        {{"--help", "--version"}, Action::ShowHelp, false},
        {{"-h"}, Action::ShowHelp, false},
        // Qt's own options are not read as runs of letters: -reverse holds a v, -platformtheme
        // an h. The early reading lets them by; the later one no longer sees them.
        {{"-reverse", "-platformtheme", "gtk3"}, Action::Refuse, false},
        {{"--help", "-platform", "offscreen"}, Action::ShowHelp, false},
        {{"--offlin"}, Action::Refuse, false},
    };
    for (const Case& c : cases) {
        const CommandLine line = readCommandLine(QStringList{"quillora"} + c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.offline, c.offline);
        EXPECT_EQ(line.problem.isEmpty(), c.action != Action::Refuse);
    }
}

TEST(CommandLineTest, SubscribeTakesTheFeedAddressAndHandsItOver) {
    const struct {
        QStringList arguments;
        Action action;
        QString subscribe;
    } cases[] = {
        {{"--subscribe", "https://example.org/feed.xml"},
         Action::Run,
         "https://example.org/feed.xml"},
        {{"--subscribe=http://example.org/a?b=1"}, Action::Run, "http://example.org/a?b=1"},
        {{"--offline", "--subscribe", " https://e.org/f "}, Action::Run, "https://e.org/f"},
        {{"--subscribe"}, Action::Refuse, ""},
        {{}, Action::Run, ""},
    };
    for (const auto& c : cases) {
        const CommandLine line = readCommandLine(QStringList{"quillora"} + c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.subscribe, c.subscribe);
        const QStringList wishes = wishesOf(line);
        EXPECT_EQ(wishes.isEmpty(), c.subscribe.isEmpty());
        // What is handed over reads back the same in the copy that runs.
        EXPECT_EQ(readCommandLine(QStringList{"quillora"} + wishes).subscribe, c.subscribe);
    }
}

TEST(CommandLineTest, HelpSpeaksBothLanguagesAndNamesEveryOption) {
    const QString help = helpText();
    for (const char* part : {"用法", "Usage", "--help", "--version", "--offline", "离线", "metered",
                             "--subscribe", "订阅"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(part))) << part;
    EXPECT_EQ(versionText("1.2.3"), "Quillora 1.2.3");
}

TEST(DisplayChoiceTest, AWaylandSessionRunsThroughXWaylandUnlessTheUserChose) {
    struct Case {
        DisplayEnvironment environment;
        QString platform;
    };
    const Case cases[] = {
        {{"", "wayland", "wayland-0", ":0"}, "xcb"},
        {{"", "", "wayland-0", ":1"}, "xcb"},
        {{"", "wayland", "", ":0"}, "xcb"},
        // The user's choice stands; an X11 session needs nothing.
        {{"wayland", "wayland", "wayland-0", ":0"}, ""},
        {{"", "x11", "", ":0"}, ""},
        // Without XWayland there is no X11 display to ask for.
        {{"", "wayland", "wayland-0", ""}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(forcedDisplayPlatform(c.environment), c.platform)
            << c.environment.sessionType.toStdString() << " "
            << c.environment.x11Display.toStdString();
}

TEST(DisplayChoiceTest, WithoutADisplayToReachItSaysSoInsteadOfStarting) {
    struct Case {
        DisplayEnvironment environment;
        bool missing;
    };
    const Case cases[] = {
        {{"", "", "", ""}, true},
        {{"", "tty", "", ""}, true},
        {{"", "", "", ":0"}, false},
        {{"", "wayland", "wayland-0", ""}, false},
        // The platform the user chose needs its own display.
        {{"xcb", "", "wayland-0", ""}, true},
        {{"wayland-egl", "", "", ":0"}, true},
        {{"xcb:nograb", "", "", ":0"}, false},
        // Platforms that need no display at all.
        {{"offscreen", "", "", ""}, false},
        {{"vnc:size=800x600", "", "", ""}, false},
    };
    for (const Case& c : cases) {
        const QString problem = missingDisplayProblem(c.environment);
        SCOPED_TRACE(c.environment.qpaPlatform.toStdString() + "|" +
                     c.environment.waylandDisplay.toStdString() + "|" +
                     c.environment.x11Display.toStdString());
        const QString expected =
            c.missing ? QString::fromUtf8("需要图形桌面（DISPLAY 或 WAYLAND_DISPLAY 未设置）")
                      : QString();
        EXPECT_EQ(problem, expected);
    }
}

TEST(CommandLineTest, SoundFilesNamedAreToBePlayedAndHandedOnWholePaths) {
    QTemporaryDir folder;
    const QString sound = folder.filePath("lesson one.mp3");
    const QString program = folder.filePath("quillora");
    for (const QString& path : {sound, program}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    // A relative name, the program's own path (the launchers pass it) and a name that is no file.
    const CommandLine line = readCommandLine(
        {"quillora", "lesson one.mp3", program, "missing.wav", "--subscribe", "https://a.b/f"});
    QDir::setCurrent(before);

    EXPECT_EQ(line.action, Action::Run);
    EXPECT_EQ(line.files, QStringList{sound});
    EXPECT_EQ(wishesOf(line), (QStringList{"--subscribe", "https://a.b/f", sound}));
    // What the running copy reads back is the same wish.
    EXPECT_EQ(readCommandLine(QStringList{"quillora"} + wishesOf(line)).files, line.files);
}
