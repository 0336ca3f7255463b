// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/sound_server_mci.h"

#include "platform/mci/mci_command.h"
#include "platform/mci/sequencer.h"
#include "platform/mci/wave_device.h"

namespace quillora {

namespace {

// Absent text and text that is no integer both give nullopt; callers that must tell them apart
// check the text first.
std::optional<int> number(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The moment of the press that a "record" or "stop" carries: "record capture at T", T in
// milliseconds of the steady clock, for a press handled after it happened. False when T is no
// number.
bool pressMoment(const MciCommand& command, std::optional<qint64>* pressedAtUs) {
    // Without "at" the moment stays unset and the command goes on; with it, "at 1500" becomes 1
    // 500 000 microseconds.
    const auto at = command.valueAfter(QStringLiteral("at"));
    if (!at)
        return true;
    bool ok = false;
    const qint64 ms = at->toLongLong(&ok);
    if (ok)
        *pressedAtUs = ms * 1000;
    return ok;
}

} // namespace

SoundServerMci::SoundServerMci(QString captureSource, QString spoolFolder, qint64 plainWaveLimit)
    : captureSource_(std::move(captureSource)), spoolFolder_(std::move(spoolFolder)),
      plainWaveLimit_(plainWaveLimit) {}

SoundServerMci::~SoundServerMci() = default;

// Aliases are stored in lower case, so lookups ignore case.
SoundServerMci::Element* SoundServerMci::find(const QString& alias) {
    const auto it = elements_.find(alias.toLower());
    return it == elements_.end() ? nullptr : &it->second;
}

int SoundServerMci::send(const QString& text, QString* answer) {
    // The answer is cleared first, so a command that fails leaves it empty.
    if (answer)
        answer->clear();
    const auto parsed = parseMciCommand(text);
    if (!parsed)
        return mci::kUnrecognizedCommand;
    const MciCommand& command = *parsed;
    // "open" and "close" come before the lookup because neither needs an existing element.
    if (command.verb == QLatin1String("open"))
        return open(command);
    if (command.verb == QLatin1String("close")) {
        if (command.device.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
            // "close all" makes way for a new capture: the old one goes, saved or not.
            for (auto& [alias, element] : elements_)
                if (element.wave)
                    element.wave->discard();
            elements_.clear();
            return mci::kOk;
        }
        // Erasing destroys the element and its device; an alias that is not open gives an invalid
        // device.
        return elements_.erase(command.device.toLower()) ? mci::kOk : mci::kInvalidDevice;
    }
    // A command with no device name at all counts as unrecognized, and an unknown name counts as
    // an invalid device.
    Element* element = find(command.device);
    if (!element)
        return command.device.isEmpty() ? mci::kUnrecognizedCommand : mci::kInvalidDevice;
    // open() gives every element either a wave device or a sequencer, so wave is null only for
    // sequencers; the play and stop branches below return for those before touching it.
    WaveDevice* wave = element->wave.get();
    if (command.verb == QLatin1String("status"))
        return status(*element, command.words.value(0).toLower(), answer);
    if (command.verb == QLatin1String("play")) {
        if (element->midi)
            return element->midi->play();
        const auto from = command.valueAfter(QStringLiteral("from"));
        const auto ms = number(from);
        // A "from" that is present but not an integer is refused rather than read as 0.
        if (from && !ms)
            return mci::kBadInteger;
        const qint64 start = ms.value_or(0);
        // In byte units the position becomes frames, then milliseconds: with a 4-byte block at
        // 44100 Hz, byte 176400 is frame 44100, so playing starts at 1000 ms. Bytes within a block
        // are truncated.
        return wave->play(element->timeInBytes ? start / wave->format().blockAlign() * 1000 /
                                                     wave->format().sampleRate
                                               : start);
    }
    if (command.verb == QLatin1String("stop")) {
        if (element->midi)
            return element->midi->stop();
        std::optional<qint64> pressedAtUs;
        // A bad "at" refuses the command and nothing is stopped.
        return pressMoment(command, &pressedAtUs) ? wave->stop(pressedAtUs) : mci::kBadInteger;
    }
    // Sequencers take only play, stop and status; any other verb is unrecognized for them.
    if (!wave)
        return mci::kUnrecognizedCommand;
    if (command.verb == QLatin1String("record")) {
        std::optional<qint64> pressedAtUs;
        return pressMoment(command, &pressedAtUs) ? wave->record(pressedAtUs) : mci::kBadInteger;
    }
    if (command.verb == QLatin1String("save"))
        return command.rest.isEmpty() ? mci::kFileNotSaved : wave->save(command.rest);
    if (command.verb == QLatin1String("seek")) {
        // Only "seek to start" is accepted.
        if (command.valueAfter(QStringLiteral("to")).value_or(QString()).toLower() !=
            QLatin1String("start"))
            return mci::kUnrecognizedKeyword;
        wave->seekToStart();
        return mci::kOk;
    }
    if (command.verb == QLatin1String("set"))
        return set(*element, command);
    return mci::kUnrecognizedCommand;
}

int SoundServerMci::open(const MciCommand& command) {
    const QString type = command.valueAfter(QStringLiteral("type")).value_or(QString()).toLower();
    // Without an "alias" keyword the device name itself is the alias.
    const QString alias =
        command.valueAfter(QStringLiteral("alias")).value_or(command.device).toLower();
    if (alias.isEmpty())
        return mci::kUnrecognizedCommand;
    // A taken alias is refused before any device is made.
    if (elements_.count(alias))
        return mci::kDuplicateAlias;
    Element element;
    if (type == QLatin1String("waveaudio") &&
        command.device.compare(QLatin1String("new"), Qt::CaseInsensitive) == 0) {
        element.wave = std::make_unique<WaveDevice>(captureSource_, spoolFolder_, plainWaveLimit_);
    } else if (type == QLatin1String("sequencer")) {
        element.midi = std::make_unique<Sequencer>();
        // A sequencer that fails to open is not kept, and its own code is returned.
        if (const int result = element.midi->open(command.device); result != mci::kOk)
            return result;
    } else {
        return mci::kInvalidDevice;
    }
    elements_.emplace(alias, std::move(element));
    return mci::kOk;
}

int SoundServerMci::set(Element& element, const MciCommand& command) {
    // A time-format command is handled on its own; other keywords in the same command are ignored.
    if (const auto timeFormat = command.valueAfter(QStringLiteral("format"))) {
        const QString unit = timeFormat->toLower();
        if (unit == QLatin1String("bytes"))
            element.timeInBytes = true;
        else if (unit == QLatin1String("ms") || unit == QLatin1String("milliseconds"))
            element.timeInBytes = false;
        else
            return mci::kUnrecognizedKeyword;
        return mci::kOk;
    }
    // Keywords not given keep the current format's values.
    WaveFormat format = element.wave->format();
    const auto bits = number(command.valueAfter(QStringLiteral("bitspersample")));
    const auto rate = number(command.valueAfter(QStringLiteral("samplespersec")));
    const auto channels = number(command.valueAfter(QStringLiteral("channels")));
    const auto alignment = number(command.valueAfter(QStringLiteral("alignment")));
    const auto bytesPerSecond = number(command.valueAfter(QStringLiteral("bytespersec")));
    if (!bits && !rate && !channels && !alignment && !bytesPerSecond)
        return mci::kUnrecognizedKeyword;
    format.bitsPerSample = bits.value_or(format.bitsPerSample);
    format.sampleRate = rate.value_or(format.sampleRate);
    format.channels = channels.value_or(format.channels);
    // Alignment and bytes per second are never set, only checked against the new format: with a
    // 2-byte block at 44100 Hz, only alignment 2 and bytespersec 88200 pass.
    if ((alignment && *alignment != format.blockAlign()) ||
        (bytesPerSecond && *bytesPerSecond != format.blockAlign() * format.sampleRate))
        return mci::kOutOfRange;
    return element.wave->setFormat(format);
}

int SoundServerMci::status(Element& element, const QString& item, QString* answer) {
    QString text;
    if (element.midi) {
        // A sequencer answers only "mode", and always "stopped".
        if (item != QLatin1String("mode"))
            return mci::kUnrecognizedKeyword;
        text = QStringLiteral("stopped");
    } else {
        const WaveDevice& wave = *element.wave;
        const WaveFormat format = wave.format();
        // Frames become bytes or milliseconds, truncated: 22050 frames at 44100 Hz give 500 ms.
        const auto inUnits = [&](qint64 frames) {
            return element.timeInBytes ? frames * format.blockAlign()
                                       : frames * 1000 / format.sampleRate;
        };
        if (item == QLatin1String("mode")) {
            switch (wave.mode()) {
            case WaveDevice::Mode::Recording:
                text = QStringLiteral("recording");
                break;
            case WaveDevice::Mode::Playing:
                text = QStringLiteral("playing");
                break;
            case WaveDevice::Mode::Stopped:
                text = QStringLiteral("stopped");
                break;
            }
        } else if (item == QLatin1String("length")) {
            text = QString::number(inUnits(wave.lengthFrames()));
        } else if (item == QLatin1String("position")) {
            text = QString::number(inUnits(wave.positionFrames()));
        } else if (item == QLatin1String("channels")) {
            text = QString::number(format.channels);
        } else if (item == QLatin1String("bitspersample")) {
            text = QString::number(format.bitsPerSample);
        } else if (item == QLatin1String("samplespersec")) {
            text = QString::number(format.sampleRate);
        } else if (item == QLatin1String("overflow")) {
            // Asked once: the answer says whether sound was dropped since the last question.
            text = element.wave->takeOverflow() ? QStringLiteral("true") : QStringLiteral("false");
        } else {
            return mci::kUnrecognizedKeyword;
        }
    }
    // The answer is written only for a recognized item.
    if (answer)
        *answer = text;
    return mci::kOk;
}

} // namespace quillora
