// SPDX-License-Identifier: GPL-3.0-or-later
// The program's resident memory while recordings are opened in the player one after another:
// started as its main() does (main window with the built-in station site), each recording of
// FOLDER (in name order) is handed to the player as "打开" does, and the next one follows once the
// player has played two seconds of it and its sentences are found. Resident memory is read after
// the first recording and after the last, and once more after the player stopped.
//   bench_player_memory FOLDER   (PULSE_SERVER names a server whose default sink is silent)
// Linked with the memory functions of the C library's defaults (bench_player_memory_untuned),
// it shows the same sequence without the arena cap and the trim.
#include "../common/process_memory.h"
#include "app/ui/main_window.h"
#include "app/ui/program.h"
#include "app/ui/window_registry.h"
#include "platform/memory_arenas.h"
#include "player/core/player_model.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

constexpr qint64 kPlayedMs = 2000;
constexpr int kPatienceMs = 60000;

bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < kPatienceMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Opens the recording and waits until it has played a while and its sentences are found.
bool openAndPlayAWhile(quillora::PlayerModel& player, const QString& file) {
    bool mapped = false;
    const QMetaObject::Connection mapping =
        QObject::connect(&player.learning(), &quillora::LearningModel::soundMapChanged,
                         [&] { mapped = !player.learning().soundMap().levelsDb.isEmpty(); });
    player.openAndPlay(file);
    const bool played = waitFor([&] {
        return mapped && player.media() == file &&
               player.playState() == quillora::MediaPlayer::Playing &&
               player.position() >= kPlayedMs;
    });
    QObject::disconnect(mapping);
    return played;
}

} // namespace

int main(int argc, char* argv[]) {
    // As in the program's main(): before any thread starts.
    quillora::limitMemoryArenas();
    if (argc < 2)
        return 2;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    quillora::prepareProgramEnvironment();
    QApplication app(argc, argv);
    QTemporaryDir work;
    QTcpServer probeTarget;
    probeTarget.listen(QHostAddress::LocalHost);
    QFile installation(work.filePath(QStringLiteral("installation.ini")));
    if (!installation.open(QIODevice::WriteOnly))
        return 2;
    installation.write(QStringLiteral("[General]\nProbeUrl=http://127.0.0.1:%1/\n")
                           .arg(probeTarget.serverPort())
                           .toUtf8());
    installation.close();
    qputenv("QUILLORA_INSTALLATION", QFile::encodeName(installation.fileName()));

    quillora::Program program;
    program.start();
    if (!waitFor([&] { return program.windows().mainWindow().isVisible(); }))
        return 3;
    const long atStart = residentKiB();

    quillora::PlayerModel& player = program.windows().playerModel();
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    long afterFirst = -1;
    long largest = 0;
    for (int index = 0; index < files.size(); ++index) {
        if (!openAndPlayAWhile(player, folder.filePath(files[index]))) {
            std::fprintf(stderr, "%s did not play\n", qPrintable(files[index]));
            return 4;
        }
        const long now = residentKiB();
        largest = std::max(largest, now);
        if (index == 0)
            afterFirst = now;
        std::printf("file %d: %ld KiB\n", index + 1, now);
        std::fflush(stdout);
    }
    const long afterLast = residentKiB();
    player.stop();
    waitFor([&] { return player.playState() != quillora::MediaPlayer::Playing; });
    // The end of the file reaches the player through its event queue.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const long stopped = residentKiB();
    std::printf("resident memory: at start %ld KiB, after the first file %ld KiB, after %lld files "
                "%ld KiB (%+.1f MiB), largest %ld KiB, stopped %ld KiB\n",
                atStart, afterFirst, static_cast<long long>(files.size()), afterLast,
                static_cast<double>(afterLast - afterFirst) / 1024.0, largest, stopped);
    std::fflush(stdout);
    std::_Exit(0);
}
