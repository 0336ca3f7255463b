// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <memory>

namespace quillora {

// Plays a MIDI file through the FluidSynth synthesizer, when one and a sound font are installed.
class Sequencer {
public:
    ~Sequencer();
    // The synthesizer and its sound font, or empty texts when there is none.
    static QString synthesizer();
    static QString soundFont();

    int open(const QString& file);
    int play();
    int stop();

private:
    QString file_;
    std::unique_ptr<QProcess> process_;
};

} // namespace quillora
