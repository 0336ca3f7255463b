// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/mci/mci.h"
#include "product/titles.h"
#include "recording/core/recording_settings.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace quillora {

class Mci;
class UserAsker;

// Number text: a leading blank for a number not negative, a point as decimal separator, no group
// separators, no trailing zeros, at most 15 significant digits.
QString numberText(double value);

bool fileExists(const QString& path);
bool containsBlank(const QString& text);
QString shortPathOf(const QString& path);
// Why the sound device refused a command, in the user's words, from its error number.
QString deviceProblemText(int code);

// The only code that talks to the sound devices: it drives the wave-audio device under the alias
// "capture" through media control command strings, and reports every failed command and goes on
// with its next step at once. The reports reach the user through an asker, whose boxes open once
// the step has returned: no step of the capture control, and none of its callers, waits for the
// user.
class CaptureControl {
public:
    CaptureControl(Mci& mci, RecordingSettings& settings);

    // Where failures are told from now on; without an asker they go to the log.
    void reportThrough(UserAsker* asker) { asker_ = asker; }

    void openCaptureDevice();
    void applyCaptureFormat();
    // False when the device could not start recording (the message was shown). pressedAt: when
    // the user pressed the button, for a press handled after it happened; the capture starts (or
    // ends) there. None for a step the program takes itself.
    bool startRecording(std::optional<PressTime> pressedAt = std::nullopt);
    void stopRecording(std::optional<PressTime> pressedAt = std::nullopt);
    // Ends a recording that the device ended on its own, without a message: the device's account
    // of why (mci::kHardwareError, mci::kFileWriteFailed, or 0 when it gives none).
    int endInterruptedRecording();
    bool saveCapture(const QString& path);
    // The device's own word for what it does ("stopped", "recording", "playing", ...).
    QString queryDeviceMode();
    void refreshStatusText();
    void refreshStatistics();
    // False when the device could not be closed (that was reported).
    bool closeCaptureDevice();
    qint32 capturePosition();
    void playCaptureFrom(qint32 ms);
    void completePendingRename();

    // Reports a failure of the recorder's the way the capture control reports its own.
    void report(const QString& message);
    // Runs then once the user has seen everything reported so far; at once when the reports go to
    // the log.
    void afterReports(std::function<void()> then);

    // The program is being ended from outside (a termination signal, the session's end): from
    // now on failures go to the log, since nobody may be there to answer a box.
    void reportToLogOnly() { logOnly_ = true; }

    // True once after the sound server dropped sound because the capture fell behind.
    bool takeOverflow();

private:
    // Sends a command; on failure reports message (when it is not empty) and returns false.
    bool send(const QString& command, const QString& message, QString* answer = nullptr);
    // For the monitor's queries: a failure that repeats tick after tick is reported once, until
    // the query succeeds again.
    bool sendRepeating(const QString& command, const QString& message, QString* answer = nullptr);
    bool reportsToUser() const { return asker_ && !logOnly_; }

    Mci& mci_;
    RecordingSettings& settings_;
    UserAsker* asker_ = nullptr;
    QSet<QString> failingQueries_; // steps whose failure was reported and has not ended yet
    bool logOnly_ = false;
};

} // namespace quillora
