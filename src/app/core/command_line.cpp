// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace quillora {

namespace {

// The help text below describes them: the parser's own help is English only.
const QCommandLineOption kHelp(QStringList{QStringLiteral("h"), QStringLiteral("help")});
// A flag: given or not, with no value.
const QCommandLineOption kVersion(QStringList{QStringLiteral("v"), QStringLiteral("version")});
const QCommandLineOption kOffline(QStringLiteral("offline"));
// Takes a value, shown as URL in errors.
const QCommandLineOption kSubscribe(QStringLiteral("subscribe"), QString(), QStringLiteral("URL"));

// The program's own path counts even when reached through another name or link, because the
// canonical paths are compared; any executable file named quillora counts too.
bool isThisProgram(const QFileInfo& file, const QString& programArgument) {
    const QFileInfo program(programArgument);
    return file.canonicalFilePath() == program.canonicalFilePath() ||
           (file.isExecutable() && file.fileName() == QStringLiteral("quillora"));
}

// Only existing regular files are kept, each as an absolute path; folders and missing paths are
// dropped without a word.
QStringList filesToPlay(const QStringList& positional, const QString& programArgument) {
    QStringList files;
    for (const QString& argument : positional) {
        const QFileInfo file(argument);
        if (file.isFile() && !isThisProgram(file, programArgument))
            files << file.absoluteFilePath();
    }
    return files;
}

} // namespace

// Help wins over version, and both win over a bad line, so "-h --bogus" shows the help. The other
// fields are filled in every case.
CommandLine readCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // "-platform" and Qt's other single-dash options are words, not runs of letters: "-reverse"
    // must not read as -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({kHelp, kVersion, kOffline, kSubscribe});
    // Unlike process(), parse() does not end the program on errors.
    const bool understood = parser.parse(arguments);
    CommandLine line;
    if (parser.isSet(kHelp))
        line.action = CommandLine::Action::ShowHelp;
    else if (parser.isSet(kVersion))
        line.action = CommandLine::Action::ShowVersion;
    else if (!understood) {
        line.action = CommandLine::Action::Refuse;
        line.problem = QStringLiteral("命令行有误 Bad command line: ") + parser.errorText();
    }
    line.offline = parser.isSet(kOffline);
    // Empty when the option is not given.
    line.subscribe = parser.value(kSubscribe).trimmed();
    // An empty argument list gives an empty program path.
    line.files = filesToPlay(parser.positionalArguments(), arguments.value(0));
    return line;
}

// Builds the arguments handed to the running copy: --subscribe U and then ["/a.mp3"] give
// "--subscribe", "U", "/a.mp3".
QStringList wishesOf(const CommandLine& line) {
    QStringList wishes;
    if (!line.subscribe.isEmpty())
        wishes << QStringLiteral("--subscribe") << line.subscribe;
    // Absolute already: the running copy's folder is not this start's.
    return wishes + line.files;
}

QString versionText(const QString& version) {
    return QStringLiteral("Quillora ") + version;
}

// Written by hand in both languages.
QString helpText() {
    return QStringLiteral(
        "用法 Usage: quillora [选项 options] [声音文件 sound file]\n"
        "\n"
        "岚舟英语听力收音机：收听英语广播，录音，定时收听，定时关机。\n"
        "Quillora: an Internet radio for English listening practice that records what it\n"
        "plays, starts stations on a schedule and shuts the computer down on a timer.\n"
        "\n"
        "选项 Options:\n"
        "  -h, --help     显示本帮助。Show this help.\n"
        "  -v, --version  显示版本。Show the version.\n"
        "  --offline      以离线窗口启动，不打开电台网页（适合按流量计费的网络）。\n"
        "                 Start with the offline window and load no station page\n"
        "                 (for metered connections).\n"
        "  --subscribe URL\n"
        "                 订阅这个播客（RSS 或 Atom 订阅源的 http/https 地址）。\n"
        "                 Subscribe to the podcast feed at URL (http or https).\n"
        "\n"
        "给出声音文件时，在播放器里打开它。\n"
        "A sound file given is opened in the player.\n"
        "\n"
        "程序已在运行时，再次启动会把它的窗口带到前台（--subscribe 交给它订阅，\n"
        "声音文件交给它播放）。\n"
        "Started while it runs, the program brings its window to the front (and\n"
        "subscribes there with --subscribe, or plays the sound file there).\n");
}

} // namespace quillora
