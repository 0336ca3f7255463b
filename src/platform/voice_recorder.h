// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

namespace quillora {

// Records the learner's voice for a set time into a WAV file, and plays such a file back. One
// thing at a time: a new recording or playing ends the one before.
class VoiceRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts recording lengthMs of sound into path, which is put in place only once complete.
    // False, with the reason in problem(), when it cannot start: no sound server, no microphone.
    virtual bool record(const QString& path, qint64 lengthMs) = 0;
    // Starts playing the sound file path; false, with the reason in problem(), when it cannot.
    virtual bool play(const QString& path) = 0;
    // Ends what is under way at once, without a signal: a recording leaves no file.
    virtual void cancel() = 0;
    virtual bool recording() const = 0;
    virtual bool playing() const = 0;
    // What went wrong last, in words for the learner.
    virtual QString problem() const = 0;

Q_SIGNALS:
    // While recording: the loudest sound of the last moment, 0 to 1 of full scale.
    void levelChanged(double level);
    // The recording is complete and in place.
    void recorded(const QString& path);
    // The recording ended early or could not be put in place; nothing is at its path.
    void recordingFailed(const QString& reason);
    // Playing reached the end of the file.
    void playingEnded();
};

} // namespace quillora
