// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/mci/mci.h"
#include "platform/mci/wave_spool.h"

#include <QString>
#include <map>
#include <memory>

namespace quillora {

class Sequencer;
class WaveDevice;

// The command-string interpreter on the sound server: wave-audio devices recorded through
// PulseAudio into spool files, and a MIDI sequencer through FluidSynth.
class SoundServerMci final : public Mci {
public:
    // plainWaveLimit: the most sound a capture's spool holds as a plain WAV before it becomes RF64.
    SoundServerMci(QString captureSource, QString spoolFolder,
                   qint64 plainWaveLimit = kPlainWaveLimit);
    ~SoundServerMci() override;

    int send(const QString& command, QString* answer = nullptr) override;

private:
    struct Element {
        std::unique_ptr<WaveDevice> wave;
        std::unique_ptr<Sequencer> midi;
        bool timeInBytes = false;
    };

    Element* find(const QString& alias);
    int open(const struct MciCommand& command);
    int set(Element& element, const struct MciCommand& command);
    int status(Element& element, const QString& item, QString* answer);

    QString captureSource_;
    QString spoolFolder_;
    qint64 plainWaveLimit_;
    std::map<QString, Element> elements_; // by alias, in lower case
};

} // namespace quillora
