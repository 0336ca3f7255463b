// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/sound_server_voice_recorder.h"

#include "platform/mci/left_captures.h"
#include "platform/mci/mci.h"
#include "platform/mci/sound_sources.h"
#include "platform/mci/wave_device.h"

#include <QFile>

namespace quillora {

namespace {

// The meter moves this often.
constexpr int kTickMs = 50;
const WaveFormat kVoiceFormat{16, 1, 44100};

} // namespace

SoundServerVoiceRecorder::SoundServerVoiceRecorder(QString source, QString spoolFolder,
                                                   QObject* parent)
    : VoiceRecorder(parent), source_(std::move(source)), spoolFolder_(std::move(spoolFolder)) {
    for (const LeftCapture& left : collectLeftCaptures(spoolFolder_))
        QFile::remove(left.path);
    ticker_.setInterval(kTickMs);
    connect(&ticker_, &QTimer::timeout, this, &SoundServerVoiceRecorder::tick);
}

SoundServerVoiceRecorder::~SoundServerVoiceRecorder() {
    cancel();
}

bool SoundServerVoiceRecorder::chooseSource(QString* name) {
    const std::optional<SoundSource> source = findSoundSource(source_);
    if (!source) {
        problem_ = source_.isEmpty() ? QStringLiteral("无法录音：找不到声音服务器或录音设备")
                                     : QStringLiteral("无法录音：找不到录音设备 %1").arg(source_);
        return false;
    }
    if (source_.isEmpty() && source->monitor) {
        problem_ = QStringLiteral("无法录音：没有麦克风（默认录音设备 %1 录的是扬声器的声音）")
                       .arg(source->name);
        return false;
    }
    *name = source->name;
    return true;
}

bool SoundServerVoiceRecorder::record(const QString& path, qint64 lengthMs) {
    cancel();
    QString source;
    if (!chooseSource(&source))
        return false;
    auto device = std::make_unique<WaveDevice>(source, spoolFolder_);
    // Whatever happens, the capture is only ever wanted at its target.
    device->discard();
    device->setFormat(kVoiceFormat);
    device->watchLevel();
    const qint64 startUs = steadyUs();
    if (device->record(startUs) != mci::kOk) {
        problem_ = QStringLiteral("无法录音：录音设备 %1 打不开").arg(source);
        return false;
    }
    device_ = std::move(device);
    target_ = path;
    endUs_ = startUs + std::max<qint64>(0, lengthMs) * 1000;
    problem_.clear();
    ticker_.start();
    return true;
}

void SoundServerVoiceRecorder::tick() {
    if (!device_)
        return;
    Q_EMIT levelChanged(device_->takePeakLevel());
    // A receiver may have cancelled meanwhile.
    if (device_ && (steadyUs() >= endUs_ || device_->mode() != WaveDevice::Mode::Recording))
        finishRecording();
}

// The capture ends exactly the length after its start, however late this runs.
void SoundServerVoiceRecorder::finishRecording() {
    ticker_.stop();
    const bool endedEarly = device_->mode() != WaveDevice::Mode::Recording;
    const int stopped = device_->stop(endUs_);
    if (endedEarly || stopped != mci::kOk) {
        failRecording(QStringLiteral("录音中断：录音设备已断开"));
        return;
    }
    if (device_->save(target_) != mci::kOk) {
        failRecording(QStringLiteral("无法保存跟读录音 %1").arg(target_));
        return;
    }
    device_.reset();
    Q_EMIT recorded(target_);
}

void SoundServerVoiceRecorder::failRecording(const QString& reason) {
    device_.reset();
    problem_ = reason;
    Q_EMIT recordingFailed(reason);
}

bool SoundServerVoiceRecorder::play(const QString& path) {
    cancel();
    // The end is told on this object's thread, for this playing only: the playing thread is
    // joined before the object goes, and an end that was on its way when another playing started
    // is not that one's.
    const int playing = playings_;
    const int started = playback_.start(path, 0, {}, [this, playing] {
        QMetaObject::invokeMethod(
            this,
            [this, playing] {
                if (playing == playings_)
                    Q_EMIT playingEnded();
            },
            Qt::QueuedConnection);
    });
    if (started == mci::kOk)
        return true;
    problem_ = started == mci::kFileNotFound ? QStringLiteral("无法播放跟读录音 %1").arg(path)
                                             : QStringLiteral("无法播放：找不到声音服务器");
    return false;
}

void SoundServerVoiceRecorder::cancel() {
    ticker_.stop();
    device_.reset();
    playback_.stop();
    ++playings_;
}

} // namespace quillora
