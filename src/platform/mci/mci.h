// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <chrono>

namespace quillora {

// Results of a media control command; 0 is success. The numbers follow the media control
// interface's own error numbers.
namespace mci {
inline constexpr int kOk = 0;
inline constexpr int kUnrecognizedKeyword = 259;
inline constexpr int kUnrecognizedCommand = 261;
inline constexpr int kHardwareError = 262;    // the sound server failed or is gone
inline constexpr int kInvalidDevice = 263;    // no device under that alias or of that type
inline constexpr int kCannotLoadDriver = 266; // no sound server or no synthesizer
inline constexpr int kBadInteger = 270;       // a parameter is not a usable number
inline constexpr int kFileNotFound = 275;
inline constexpr int kDeviceBusy = 276; // the device cannot do that in its current mode
inline constexpr int kOutOfRange = 282; // a parameter outside what the device supports
inline constexpr int kFileNotSaved = 286;
inline constexpr int kDuplicateAlias = 289;
inline constexpr int kFileWriteFailed = 334; // the file could not be written: the disk is full
} // namespace mci

// The moment a press asked for "record" or "stop", for "record capture at T" and "stop capture
// at T": T is in milliseconds of the steady clock (std::chrono::steady_clock, CLOCK_MONOTONIC),
// where the program handles a press some time after it happened.
using PressTime = std::chrono::steady_clock::time_point;
inline QString mciMomentText(PressTime moment) {
    return QString::number(
        std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count());
}

// The command-string interface of the sound devices: a command text in, an error code and an
// answer text out. Every command is synchronous for its caller.
class Mci {
public:
    virtual ~Mci() = default;
    virtual int send(const QString& command, QString* answer = nullptr) = 0;
};

} // namespace quillora
