// SPDX-License-Identifier: GPL-3.0-or-later
// Time from the main window's "打开" accepting a recording the player has not opened before to its
// first audible sample on the sound server, against paplay and gst-play-1.0 of the same file
// started at the same kind of moment, in turns in one run; and the program's resident memory
// before and after the player window is opened.
//   bench_player RUNS   (PULSE_SERVER names a server whose default sink is silent)
#include "../common/process_memory.h"
#include "app/ui/main_window.h"
#include "app/ui/program.h"
#include "app/ui/window_registry.h"
#include "platform/media_player.h"
#include "player/ui/player_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <pulse/simple.h>
#include <sndfile.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Reads the default sink's monitor in 10 ms blocks and notes the first loud block after armed.
class FirstSound {
public:
    // The constructor starts the listening thread and waits until listen() sets ready_. listen()
    // sets it after trying to open the record stream, whether or not that succeeded. If the stream
    // could not be opened, construction still returns, but nothing is ever heard and every
    // waitMs() gives -1.
    FirstSound() : thread_([this] { listen(); }) {
        while (!ready_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The thread sees stop_ only between reads, so the join can wait for one more 10 ms block to
    // arrive.
    ~FirstSound() {
        stop_ = true;
        thread_.join();
    }
    // heardAt_ and armedAt_ are written before armed_. The listener reads armed_ before it stamps
    // heardAt_, so a stamp always comes after a fresh armedAt_.
    void arm() {
        heardAt_ = Clock::time_point{};
        armedAt_ = Clock::now();
        armed_ = true;
    }
    // Milliseconds from arm() to the first loud block, or -1 when none came in time.
    double waitMs(int timeoutMs) {
        QElapsedTimer waited;
        waited.start();
        // The Qt event loop runs in slices of up to 2 ms, so the program under test keeps working
        // on this thread while we wait. heardAt_ is read only after heard_ turns true, and the
        // listener sets heard_ only after writing heardAt_.
        while (heard_.load() == false && waited.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (!heard_)
            return -1;
        // Only a success disarms. The next measurement needs arm() again before a loud block
        // counts.
        heard_ = false;
        armed_ = false;
        // For example, a loud block whose read returns 137 ms after arm() gives 137. The time is
        // taken when the block's read returns, so results are only as fine as one 10 ms block.
        return std::chrono::duration<double, std::milli>(heardAt_ - armedAt_).count();
    }
    // Needs ms / 10 quiet blocks in a row, so 300 ms means 30 blocks. It gives up after 10 s and
    // returns false; callers here do not check the result.
    bool silentFor(int ms) {
        quiet_ = 0;
        QElapsedTimer waited;
        waited.start();
        while (quiet_ < ms / 10 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return quiet_ >= ms / 10;
    }

private:
    void listen() {
        // The stream is mono 16-bit at 44.1 kHz, so 441 frames make 10 ms. The fragment size of
        // 441 * 2 bytes asks the server for 10 ms pieces; every other buffer field of -1 leaves
        // the server's default.
        pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 1};
        pa_buffer_attr attr{static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                            static_cast<uint32_t>(-1), static_cast<uint32_t>(-1), 441 * 2};
        int error = 0;
        pa_simple* in =
            pa_simple_new(nullptr, "bench-listener", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                          "first sound", &spec, nullptr, &attr, &error);
        // ready_ is set before the null check so the constructor cannot wait forever when the
        // server is unreachable.
        ready_ = true;
        if (!in)
            return;
        std::vector<short> block(441);
        while (!stop_) {
            if (pa_simple_read(in, block.data(), block.size() * sizeof(short), &error) < 0)
                break;
            double sum = 0;
            for (short s : block)
                sum += static_cast<double>(s) * s;
            // This is the block's RMS as a share of full scale, and a block is loud above 0.05,
            // that is, above about 1638. The test tone's amplitude of 12000 gives an RMS of about
            // 8485, or 0.26.
            const bool loud = std::sqrt(sum / static_cast<double>(block.size())) / 32768 > 0.05;
            // quiet_ counts quiet blocks in a row; any loud block starts it again from zero.
            quiet_ = loud ? 0 : quiet_ + 1;
            // Only the first loud block after arm() is stamped.
            if (loud && armed_ && !heard_) {
                heardAt_ = Clock::now();
                heard_ = true;
            }
        }
        pa_simple_free(in);
    }

    std::atomic<bool> ready_ = false;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> armed_ = false;
    std::atomic<bool> heard_ = false;
    std::atomic<int> quiet_ = 0;
    Clock::time_point armedAt_;
    Clock::time_point heardAt_;
    // thread_ is declared last, so every field listen() touches is initialised before the thread
    // starts.
    std::thread thread_;
};

// Writes five seconds of a 660 Hz sine at amplitude 12000, stereo at 44.1 kHz. Because of i / 2,
// both samples of a frame share one value. sf_write_short counts samples, so the 441000 samples
// make 220500 frames.
bool writeTone(const QString& path) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<short> frames(44100 * 2 * 5);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<short>(
            12000 * std::sin(2 * std::numbers::pi * 660 * static_cast<double>(i / 2) / 44100));
    sf_write_short(file, frames.data(), static_cast<sf_count_t>(frames.size()));
    sf_close(file);
    return true;
}

// Sorts its own copy and returns -1 for an empty list. For example, {3, 1, 2, 4} gives (2 + 3) / 2
// = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[]) {
    // A missing argument gives 5 runs. A non-numeric or zero argument reads as 0 and becomes 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    quillora::prepareProgramEnvironment();
    QApplication app(argc, argv);
    QTemporaryDir work;
    const QString tone = work.filePath(QStringLiteral("tone.wav"));
    // A local listener whose port is written as ProbeUrl into the file named by
    // QUILLORA_INSTALLATION, set before Program is built.
    QTcpServer probeTarget;
    probeTarget.listen(QHostAddress::LocalHost);
    QFile installation(work.filePath(QStringLiteral("installation.ini")));
    if (!writeTone(tone) || !installation.open(QIODevice::WriteOnly))
        return 2;
    installation.write(QStringLiteral("[General]\nProbeUrl=http://127.0.0.1:%1/\n")
                           .arg(probeTarget.serverPort())
                           .toUtf8());
    installation.close();
    qputenv("QUILLORA_INSTALLATION", QFile::encodeName(installation.fileName()));

    quillora::Program program;
    program.start();
    QElapsedTimer started;
    started.start();
    // Waits up to 30 s for the main window. The "before" memory reading is taken once it is up,
    // before any recording is played.
    while (!program.windows().mainWindow().isVisible() && started.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const long before = residentKiB();

    FirstSound listener;
    const bool haveGstPlay =
        !QStandardPaths::findExecutable(QStringLiteral("gst-play-1.0")).isEmpty();
    // Measures another player the same way as ours. The process is killed once it is heard or has
    // timed out, so the next silentFor() finds quiet.
    const auto firstSoundOf = [&listener](const QString& command, const QStringList& arguments) {
        listener.silentFor(300);
        listener.arm();
        QProcess player;
        player.start(command, arguments);
        const double ms = listener.waitMs(10000);
        player.kill();
        player.waitForFinished();
        return ms;
    };
    std::vector<double> ours, paplay, gstPlay, paplayRatios, gstRatios;
    for (int run = 0; run < runs; ++run) {
        // A new file each time: the player has not seen it, the page cache has.
        const QString file = work.filePath(QStringLiteral("tone-%1.wav").arg(run));
        QFile::copy(tone, file);
        // "打开" gets the player ready while its dialog is open; a second stands for the user's
        // choosing (the first file's figure is the one this changes).
        program.context().platform.mediaPlayer->prepare();
        QElapsedTimer choosing;
        choosing.start();
        // Only the first run waits the one second of choosing.
        while (run == 0 && choosing.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Waits for 300 ms of quiet so sound from the previous measurement cannot count as this
        // one's first sound.
        listener.silentFor(300);
        listener.arm();
        program.windows().playRecording(file);
        ours.push_back(listener.waitMs(10000));
        // Our player is hidden and stopped before paplay starts, so its tone cannot be taken for
        // paplay's.
        program.windows().playerWindow().hide();
        program.context().platform.mediaPlayer->stop();

        paplay.push_back(firstSoundOf(QStringLiteral("paplay"), {file}));
        // Ratios are kept per run and their median is printed. A run that timed out (-1) gives a
        // negative ratio.
        paplayRatios.push_back(ours.back() / paplay.back());
        if (haveGstPlay) {
            gstPlay.push_back(firstSoundOf(QStringLiteral("gst-play-1.0"),
                                           {QStringLiteral("--no-interactive"), file}));
            gstRatios.push_back(ours.back() / gstPlay.back());
        }
        std::printf("run %d: first sound after %.0f ms, paplay %.0f ms, gst-play %.0f ms\n",
                    run + 1, ours.back(), paplay.back(), haveGstPlay ? gstPlay.back() : -1.0);
    }
    const long after = residentKiB();
    std::printf("first sound, median: quillora %.0f ms, paplay %.0f ms, ratio %.2f\n", median(ours),
                median(paplay), median(paplayRatios));
    if (haveGstPlay)
        std::printf("first sound, median: gst-play-1.0 %.0f ms, ratio %.2f\n", median(gstPlay),
                    median(gstRatios));
    std::printf("resident memory: %ld KiB before the player, %ld KiB after, ratio %.2f\n", before,
                after, static_cast<double>(after) / static_cast<double>(before));
    // std::_Exit does not flush stdio buffers. It also skips all destructors, so the listener
    // thread is never joined and Program is never torn down.
    std::fflush(stdout);
    std::_Exit(0);
}
