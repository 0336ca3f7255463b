// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/spoken_programme.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <random>
#include <sndfile.h>

namespace quillora::test {

namespace {
// Every piece is read, checked and placed at 22050 Hz, so sample counts convert to time at this
// rate throughout.
constexpr int kRate = ProgrammeMaker::kSampleRate;
// A sentence's sound begins and ends where its samples first and last reach this level.
constexpr float kSoundBegins = 0.002F;

// Four chords a variant, each four notes that sox names.
const QStringList kChords[] = {
    {"C3 E3 G3 C4", "A2 E3 A3 C4", "F2 C3 A3 F4", "G2 D3 B3 G4"},
    {"D3 F3 A3 D4", "B2 D3 G3 B3", "E3 G#3 B3 E4", "A2 E3 A3 C#4"},
    {"E3 G3 B3 E4", "C3 G3 C4 E4", "D3 F#3 A3 D4", "B2 F#3 B3 D#4"},
};
// The jingles' beats, in seconds.
constexpr double kBeats[] = {0.5, 0.44, 0.56};

// Three decimals for sox's time arguments: 0.44 becomes "0.440".
QString seconds(double value) {
    return QString::number(value, 'f', 3);
}

// Truncates: 33075 samples are 1500 ms, and 22049 samples are 999 ms.
qint64 msOf(std::size_t samples) {
    return static_cast<qint64>(samples) * 1000 / kRate;
}
} // namespace

ProgrammeMaker::ProgrammeMaker(QString workFolder) : folder_(std::move(workFolder)) {
    QDir().mkpath(folder_);
}

QString ProgrammeMaker::piecePath(const QString& name) {
    // The counter is incremented first, so pieces are numbered from 1 (1-speech.wav, 2-chord.wav,
    // ...) and no two pieces of one maker share a file.
    return QDir(folder_).filePath(QStringLiteral("%1-%2.wav").arg(++pieces_).arg(name));
}

// Failure means not finishing within 60 s, crashing or exiting non-zero; error_ then holds the
// command line and its standard error.
bool ProgrammeMaker::run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        error_ = QStringLiteral("%1 %2 failed (scripts/install-deps.sh installs it): %3")
                     .arg(program, arguments.join(QLatin1Char(' ')),
                          QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

bool ProgrammeMaker::readPiece(const QString& path, std::vector<float>& samples) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    // A piece must be mono at kRate, or its samples would be placed at the wrong times; the file
    // is closed on this path too.
    if (!file || info.channels != 1 || info.samplerate != kRate) {
        error_ = QStringLiteral("%1 is not a mono %2 Hz sound file").arg(path).arg(kRate);
        if (file)
            sf_close(file);
        return false;
    }
    samples.resize(static_cast<std::size_t>(info.frames));
    // Shrinks the buffer to the frames actually read, in case the header promised more.
    samples.resize(static_cast<std::size_t>(sf_readf_float(file, samples.data(), info.frames)));
    sf_close(file);
    return true;
}

bool ProgrammeMaker::say(const QString& sentence, const Speaker& speaker, double pauseAfter) {
    const QString path = piecePath(QStringLiteral("speech"));
    // -w writes the speech to the piece file instead of playing it.
    if (!run(QStringLiteral("espeak-ng"),
             {"-v", speaker.voice, "-s", QString::number(speaker.wordsPerMinute), "-w", path,
              sentence}))
        return false;
    std::vector<float> said;
    if (!readPiece(path, said))
        return false;
    const auto loud = [](float sample) { return std::abs(sample) >= kSoundBegins; };
    const auto first = std::find_if(said.begin(), said.end(), loud);
    // The reverse iterator's base points one past the last loud sample, so [first, last) runs from
    // the first loud sample through the last. When no sample is loud, first is the end and last
    // the beginning, so first >= last.
    const auto last = std::find_if(said.rbegin(), said.rend(), loud).base();
    if (first >= last) {
        error_ = QStringLiteral("espeak-ng said nothing for \"%1\"").arg(sentence);
        return false;
    }
    // The start is taken before the samples are appended, so it marks where the trimmed sound
    // begins.
    starts_ << msOf(samples_.size());
    samples_.insert(samples_.end(), first, last);
    pause(pauseAfter);
    return true;
}

void ProgrammeMaker::pause(double seconds) {
    // Silence of truncated length: 0.25 s adds 5512 samples.
    samples_.resize(samples_.size() + static_cast<std::size_t>(seconds * kRate), 0.0F);
}

void ProgrammeMaker::appendMusic(const std::vector<float>& samples, double pauseAfter) {
    const qint64 start = msOf(samples_.size());
    samples_.insert(samples_.end(), samples.begin(), samples.end());
    // The span covers the music only, not the pause after it.
    music_.push_back({start, msOf(samples_.size())});
    pause(pauseAfter);
}

bool ProgrammeMaker::makeHits() {
    // The hits go to fixed names in the work folder and are reused by every jingle of this maker.
    if (hitsMade_)
        return true;
    const QString sox = QStringLiteral("sox");
    // Arguments for a silent null input (-n) at kRate, mono; each output name and its effects are
    // appended after them.
    const QStringList null{"-R", "-r", QString::number(kRate), "-c", "1", "-n"};
    hitsMade_ =
        run(sox, null + QStringList{QDir(folder_).filePath("kick.wav"), "synth", "0.3", "sine",
                                    "120:40", "fade", "q", "0.003", "0.3", "0.25"}) &&
        run(sox,
            null + QStringList{QDir(folder_).filePath("snare.wav"), "synth", "0.2", "whitenoise",
                               "fade", "q", "0.001", "0.2", "0.19", "vol", "0.6"}) &&
        run(sox, null + QStringList{QDir(folder_).filePath("hat.wav"), "synth", "0.06",
                                    "whitenoise", "highpass", "6000", "fade", "q", "0.001", "0.06",
                                    "0.05", "vol", "0.3"});
    return hitsMade_;
}

// Chords held for two beats each, over kick drums on the first and third beats, snares on the
// second and fourth and a hi-hat on every half beat, levelled as broadcast music is.
bool ProgrammeMaker::makeJingle(const QString& path, double length, int variant) {
    if (!makeHits())
        return false;
    const QString sox = QStringLiteral("sox");
    // variant picks the tempo and chords modulo 3, so variants 0 and 3 sound alike.
    const double beat = kBeats[variant % 3];
    const QStringList& chords = kChords[variant % 3];
    const double chordLength = 2 * beat;
    QStringList chordFiles;
    // Chords are made until they cover length: at a 0.5 s beat each lasts 1 s, so 4.5 s takes five
    // chords, and the trim below cuts the last one. The variant's four chords repeat in turn.
    for (int i = 0; i * chordLength < length; ++i) {
        const QString chord = piecePath(QStringLiteral("chord"));
        QStringList arguments{"-R",  "-r",    QString::number(kRate), "-c", "4", "-n",
                              chord, "synth", seconds(chordLength)};
        const QStringList notes = chords[i % chords.size()].split(QLatin1Char(' '));
        // Four generators make four channels: the first three notes sawtooth, the fourth square,
        // mixed down to one by remix 1-4.
        for (int n = 0; n < notes.size(); ++n)
            arguments << (n < 3 ? "sawtooth" : "square") << notes[n];
        // Held to the next chord, as a pad is: no gap between them.
        arguments << "remix"
                  << "1-4"
                  << "lowpass"
                  << "1500"
                  << "norm"
                  << "-12";
        if (!run(sox, arguments))
            return false;
        chordFiles << chord;
    }
    const QString held = piecePath(QStringLiteral("chords"));
    // Each copy spans exactly step: before seconds of silence, the hit of hitLength, then the rest
    // of the step. For snares at a 0.5 s beat that is 0.5 + 0.2 + 0.3 = 1.0 s. The copies are cut
    // to length, and an empty result marks failure.
    const auto track = [&](const char* hit, double before, double step, double hitLength) {
        const QString out = piecePath(QString::fromLatin1(hit));
        const int repeats = static_cast<int>(std::ceil(length / step));
        return run(sox, {QDir(folder_).filePath(QString::fromLatin1(hit) + ".wav"), out, "pad",
                         seconds(before), seconds(step - before - hitLength), "repeat",
                         QString::number(repeats), "trim", "0", seconds(length)})
                   ? out
                   : QString();
    };
    // The chord files are joined in order, then cut to length.
    if (!run(sox, chordFiles + QStringList{held, "trim", "0", seconds(length)}))
        return false;
    const QString kicks = track("kick", 0, 2 * beat, 0.3);
    const QString snares = track("snare", beat, 2 * beat, 0.2);
    const QString hats = track("hat", 0, beat / 2, 0.06);
    if (kicks.isEmpty() || snares.isEmpty() || hats.isEmpty())
        return false;
    // Mixed at volumes 1, 0.6, 0.5 and 0.4 into path, compressed, faded in over 0.05 s and out
    // over the last 0.5 s, and normalised to a -6 dBFS peak.
    return run(sox, {"-m",
                     "-v",
                     "1",
                     held,
                     "-v",
                     "0.6",
                     kicks,
                     "-v",
                     "0.5",
                     snares,
                     "-v",
                     "0.4",
                     hats,
                     path,
                     "compand",
                     "0.01,0.2",
                     "-60,-60,-30,-15,0,-8",
                     "0",
                     "-6",
                     "fade",
                     "0.05",
                     seconds(length),
                     "0.5",
                     "norm",
                     "-6"});
}

// Two chords of sawtooth tones, softened and slowly swelling, with no beat.
bool ProgrammeMaker::makeBed(const QString& path, double length, int variant) {
    const QString sox = QStringLiteral("sox");
    QStringList halves;
    // Each half holds the first three notes of the variant's first or second chord for half of
    // length.
    for (int i = 0; i < 2; ++i) {
        const QString half = piecePath(QStringLiteral("bed"));
        QStringList arguments{"-R", "-r",    QString::number(kRate), "-c", "3", "-n",
                              half, "synth", seconds(length / 2)};
        const QStringList notes = kChords[variant % 3][i].split(QLatin1Char(' '));
        for (int n = 0; n < 3; ++n)
            arguments << "sawtooth" << notes[n];
        arguments << "remix"
                  << "1-3"
                  << "lowpass"
                  << "1000"
                  << "tremolo"
                  << "0.25"
                  << "15";
        if (!run(sox, arguments))
            return false;
        halves << half;
    }
    // The halves are joined in order, faded in over 0.4 s and out over 0.8 s, and normalised to
    // -12 dBFS.
    return run(sox,
               halves + QStringList{path, "fade", "0.4", seconds(length), "0.8", "norm", "-12"});
}

bool ProgrammeMaker::playJingle(double length, int variant, double pauseAfter) {
    const QString path = piecePath(QStringLiteral("jingle"));
    std::vector<float> music;
    // The piece is read back, checked as mono at kRate, so that its samples can go into the
    // programme.
    if (!makeJingle(path, length, variant) || !readPiece(path, music))
        return false;
    appendMusic(music, pauseAfter);
    return true;
}

bool ProgrammeMaker::playBed(double length, int variant, double pauseAfter) {
    const QString path = piecePath(QStringLiteral("bed"));
    std::vector<float> music;
    if (!makeBed(path, length, variant) || !readPiece(path, music))
        return false;
    appendMusic(music, pauseAfter);
    return true;
}

// Includes any trailing pause.
qint64 ProgrammeMaker::durationMs() const {
    return msOf(samples_.size());
}

bool ProgrammeMaker::write(const QString& path, double noiseDb) const {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    // A fixed seed gives the same noise on every write, so repeated runs produce identical files.
    std::mt19937 random(11);
    // The standard deviation is the RMS amplitude for noiseDb: -60 dB gives 0.001.
    std::normal_distribution<float> noise(0.0F, static_cast<float>(std::pow(10.0, noiseDb / 20.0)));
    // The noise goes on a copy, so write stays const and can be called again.
    std::vector<float> noisy(samples_);
    for (float& sample : noisy)
        sample = std::clamp(sample + noise(random), -1.0F, 1.0F);
    const auto written = sf_writef_float(file, noisy.data(), static_cast<sf_count_t>(noisy.size()));
    sf_close(file);
    // True only when every frame was written.
    return written == static_cast<sf_count_t>(noisy.size());
}

} // namespace quillora::test
