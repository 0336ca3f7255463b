// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/command_line.h"
#include "app/core/display_choice.h"
#include "app/ui/program.h"
#include "platform/instance_hand_over.h"
#include "platform/instance_lock.h"
#include "platform/memory_arenas.h"
#include "platform/program_language.h"
#include "platform/program_log.h"
#include "platform/time_zone_follower.h"

#include <QApplication>
#include <cstdio>

namespace {

QStringList argumentList(int argc, char* argv[]) {
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    return arguments;
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char* argv[]) {
    using quillora::CommandLine;
    quillora::limitMemoryArenas();
    // Help and version need no display: they answer before the application object is made.
    const CommandLine early = quillora::readCommandLine(argumentList(argc, argv));
    if (early.action == CommandLine::Action::ShowHelp) {
        print(stdout, quillora::helpText());
        return 0;
    }
    if (early.action == CommandLine::Action::ShowVersion) {
        print(stdout, quillora::versionText(QStringLiteral(QUILLORA_VERSION)) + '\n');
        return 0;
    }

    // Qt would abort without a display, with a message that sends the user the wrong way.
    const QString noDisplay = quillora::missingDisplayProblem(
        quillora::displayEnvironmentOfThisProcess(argumentList(argc, argv)));
    if (!noDisplay.isEmpty()) {
        print(stderr, noDisplay + '\n');
        return 1;
    }

    // Started from the desktop's menu or the notification area, the program has no terminal:
    // its messages go to a log file as well.
    const quillora::ProgramLog log(quillora::programLogFolder());
    quillora::prepareProgramEnvironment();
    QApplication app(argc, argv);
    const quillora::TimeZoneFollower timeZone; // before the program's threads start
    quillora::useChineseThroughout(app);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLORA_VERSION));
    // By now Qt has taken its own options (-platform, -style, ...) out of the arguments.
    const CommandLine line = quillora::readCommandLine(QCoreApplication::arguments());
    if (line.action == CommandLine::Action::Refuse) {
        print(stderr, line.problem + QStringLiteral("\n用 --help 查看用法。See --help.\n"));
        return 2;
    }
    // A copy that holds the lock but does not listen yet is still starting: it is waited for.
    quillora::InstanceHandOver handOver;
    if (handOver.passToRunningCopy([] { return quillora::runtimeFolderLockHeld(); },
                                   quillora::wishesOf(line)))
        return 0;
    quillora::Program program(line.offline);
    program.start();
    program.carryOut(line);
    program.serveLaterStarts(handOver);
    return QApplication::exec();
}
