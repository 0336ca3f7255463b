// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/sequencer.h"

#include "platform/mci/mci.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quillora {

// Kills any synthesizer still playing, so the process never outlives its Sequencer.
Sequencer::~Sequencer() {
    stop();
}

QString Sequencer::synthesizer() {
    return QStandardPaths::findExecutable(QStringLiteral("fluidsynth"));
}

// Takes the first folder that holds any .sf2 file, and within it the first such file in name
// order.
QString Sequencer::soundFont() {
    for (const QString& folder :
         {QStringLiteral("/usr/share/sounds/sf2"), QStringLiteral("/usr/share/soundfonts")}) {
        const QStringList fonts =
            QDir(folder).entryList({QStringLiteral("*.sf2")}, QDir::Files, QDir::Name);
        if (!fonts.isEmpty())
            return QDir(folder).filePath(fonts.first());
    }
    return {};
}

// Only checks that the file and the tools exist and keeps the file for play(). Nothing starts
// here.
int Sequencer::open(const QString& file) {
    if (!QFileInfo(file).isFile())
        return mci::kFileNotFound;
    if (synthesizer().isEmpty() || soundFont().isEmpty())
        return mci::kCannotLoadDriver;
    file_ = file;
    return mci::kOk;
}

// Kills any earlier playback first, so at most one synthesizer runs per Sequencer. The options run
// FluidSynth without MIDI input or its shell, quietly, through the pulseaudio driver.
int Sequencer::play() {
    stop();
    process_ = std::make_unique<QProcess>();
    process_->setProgram(synthesizer());
    process_->setArguments({QStringLiteral("-n"), QStringLiteral("-i"), QStringLiteral("-q"),
                            QStringLiteral("-a"), QStringLiteral("pulseaudio"), soundFont(),
                            file_});
    process_->start();
    return process_->waitForStarted(3000) ? mci::kOk : mci::kHardwareError;
}

// Waits up to 3 s for the killed process. It succeeds even when nothing was playing.
int Sequencer::stop() {
    if (process_) {
        process_->kill();
        process_->waitForFinished(3000);
        process_.reset();
    }
    return mci::kOk;
}

} // namespace quillora
