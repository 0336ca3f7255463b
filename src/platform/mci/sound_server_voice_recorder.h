// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/mci/wave_playback.h"
#include "platform/voice_recorder.h"

#include <QTimer>
#include <memory>

namespace quillora {

class WaveDevice;

// The learner's voice recorded from a sound server source by the recorder's own capture (see
// WaveDevice), mono at 44.1 kHz, and played back to the default output.
class SoundServerVoiceRecorder final : public VoiceRecorder {
    Q_OBJECT
public:
    // source: the source to record. Empty means the server's default source, which is refused
    // when it is only the monitor of an output: recording that would give the learner back the
    // recording they just heard, not their voice. A source named is recorded whatever it is.
    // spoolFolder: the recorder's own, where the capture is kept until put in place; what a run
    // that ended early left there goes at once.
    SoundServerVoiceRecorder(QString source, QString spoolFolder, QObject* parent = nullptr);
    ~SoundServerVoiceRecorder() override;

    bool record(const QString& path, qint64 lengthMs) override;
    bool play(const QString& path) override;
    void cancel() override;
    bool recording() const override { return device_ != nullptr; }
    bool playing() const override { return playback_.playing(); }
    QString problem() const override { return problem_; }

private:
    bool chooseSource(QString* name);
    void tick();
    void finishRecording();
    void failRecording(const QString& reason);

    const QString source_;
    const QString spoolFolder_;
    std::unique_ptr<WaveDevice> device_;
    WavePlayback playback_;
    QTimer ticker_;
    QString target_;
    qint64 endUs_ = 0;
    int playings_ = 0; // counts the playings started and ended, see play()
    QString problem_;
};

} // namespace quillora
