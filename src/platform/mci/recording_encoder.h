// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/mci/sound_encoder.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace quillora {

// One recording to encode: a finished capture (a WAV file) into target, in format, with tags.
struct EncodingJob {
    QString capture;
    QString target;
    SaveFormat format = SaveFormat::Wav;
    RecordingTags tags;
};

// Encodes recordings without holding up the user interface. Progress (whole percent) and the
// outcome reach the caller on the thread of context, from its event loop; nothing reaches a
// context that has gone.
class RecordingEncoder {
public:
    using Progress = std::function<void(int percent)>;
    // An empty error is success; otherwise why the target could not be made, for people.
    using Finished = std::function<void(const QString& error)>;

    virtual ~RecordingEncoder() = default;
    virtual void start(const EncodingJob& job, QObject* context, Progress progress,
                       Finished finished) = 0;
};

// Runs each job on a thread of its own. Going away cancels the jobs under way and waits for
// their threads: their captures stay where they are, and their targets are not made.
class ThreadedRecordingEncoder final : public RecordingEncoder {
public:
    ThreadedRecordingEncoder() = default;
    ~ThreadedRecordingEncoder() override;
    ThreadedRecordingEncoder(const ThreadedRecordingEncoder&) = delete;
    ThreadedRecordingEncoder& operator=(const ThreadedRecordingEncoder&) = delete;

    void start(const EncodingJob& job, QObject* context, Progress progress,
               Finished finished) override;

private:
    // Lives on the thread that made the encoder: the workers' calls queue on it and check there
    // whether their context is still alive.
    QObject relay_;
    std::atomic<bool> cancel_{false};
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Joined as the next job starts once they are done, so that ended threads don't pile up.
    void joinEndedWorkers();
    std::vector<Worker> workers_;
};

// Why a target could not be written, in words for people: the folder is missing or read-only,
// the disk is full, or else what the encoder said.
QString encodingFailureReason(const QString& target, const QString& encoderError);

} // namespace quillora
