// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a long subtitle file, timed inside the process:
//   bench_transcripts write-srt FILE CUES   SubRip subtitles of CUES two-line cues
//   bench_transcripts write-vtt FILE CUES   the same as WebVTT, with ids, settings and voices
//   bench_transcripts parse FILE RUNS       reads the file RUNS times (bytes to cues, as the
//                                           player does) and prints the median processor time
//                                           and the cue count
// Processor time, not wall time: the machine is shared, and the reference is timed the same way.
#include "player/core/transcript_file.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

const char* const kWords[] = {"the",   "learner", "listens", "to",     "every", "sentence",
                              "again", "and",     "writes",  "what",   "she",   "heard",
                              "today", "morning", "radio",   "people", "said",  "about"};

// A line of English-like words, the same for the same seed.
QByteArray line(unsigned& seed, int words) {
    QByteArray text;
    for (int i = 0; i < words; ++i) {
        seed = seed * 1103515245 + 12345;
        if (i > 0)
            text += ' ';
        text += kWords[(seed >> 8) % std::size(kWords)];
    }
    return text;
}

QByteArray clock(qint64 ms, char fractionMark) {
    return QString::asprintf("%02lld:%02lld:%02lld%c%03lld", ms / 3600000, ms / 60000 % 60,
                             ms / 1000 % 60, fractionMark, ms % 1000)
        .toLatin1();
}

int write(const QString& path, int cues, bool vtt) {
    QByteArray text = vtt ? "WEBVTT\n\nNOTE written for the benchmark\n\n" : "";
    unsigned seed = 7;
    for (int i = 0; i < cues; ++i) {
        const qint64 start = i * 2500LL;
        const char mark = vtt ? '.' : ',';
        text += QByteArray::number(i + 1) + '\n' + clock(start, mark) + " --> " +
                clock(start + 2200, mark) + (vtt ? " align:start position:10%\n" : "\n");
        const QByteArray first = line(seed, 8);
        text += vtt ? (i % 3 == 0 ? "<v Anna>" + first + "</v>" : first)
                    : (i % 3 == 0 ? "<i>" + first + "</i>" : first);
        text += '\n' + line(seed, 6) + (vtt && i % 5 == 0 ? " &amp; more" : "") + "\n\n";
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() ? 0 : 2;
}

qint64 processorNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int parse(const QString& path, int runs) {
    std::vector<qint64> times;
    qsizetype cues = 0;
    for (int run = 0; run < runs; ++run) {
        const qint64 start = processorNanoseconds();
        const quillora::LoadedTranscript loaded = quillora::loadTranscript(path);
        times.push_back(processorNanoseconds() - start);
        if (!loaded.ok())
            return 2;
        cues = loaded.transcript.size();
    }
    std::sort(times.begin(), times.end());
    std::printf("%lld cues, median %.2f ms\n", static_cast<long long>(cues),
                static_cast<double>(times[times.size() / 2]) / 1e6);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4)
        return 1;
    const QString command = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const int count = std::max(1, QByteArray(argv[3]).toInt());
    if (command == QLatin1StringView("write-srt"))
        return write(path, count, false);
    if (command == QLatin1StringView("write-vtt"))
        return write(path, count, true);
    if (command == QLatin1StringView("parse"))
        return parse(path, count);
    return 1;
}
