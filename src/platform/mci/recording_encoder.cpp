// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/recording_encoder.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace quillora {

namespace {

// Less room than this on the target's disk after a failed write counts as a full disk.
constexpr qint64 kNearlyFullBytes = 1024 * 1024;

} // namespace

QString encodingFailureReason(const QString& target, const QString& encoderError) {
    const QFileInfo folder(QFileInfo(target).absolutePath());
    if (!folder.isDir())
        return QStringLiteral("文件夹 %1 不存在").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isWritable())
        return QStringLiteral("文件夹 %1 无法写入")
            .arg(QDir::toNativeSeparators(folder.filePath()));
    const QStorageInfo disk(folder.filePath());
    if (disk.isValid() && disk.bytesAvailable() < kNearlyFullBytes)
        return QStringLiteral("磁盘已满");
    return encoderError;
}

ThreadedRecordingEncoder::~ThreadedRecordingEncoder() {
    cancel_ = true;
    for (Worker& worker : workers_)
        worker.thread.join();
}

void ThreadedRecordingEncoder::joinEndedWorkers() {
    std::erase_if(workers_, [](Worker& worker) {
        if (!*worker.done)
            return false;
        worker.thread.join();
        return true;
    });
}

void ThreadedRecordingEncoder::start(const EncodingJob& job, QObject* context, Progress progress,
                                     Finished finished) {
    const QPointer<QObject> receiver(context);
    // Queues a call on the relay's thread; dropped there when context has gone by then.
    const auto deliver = [this, receiver](std::function<void()> call) {
        QMetaObject::invokeMethod(
            &relay_,
            [receiver, call = std::move(call)] {
                if (receiver)
                    call();
            },
            Qt::QueuedConnection);
    };
    joinEndedWorkers();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread(
        [this, job, deliver, done, progress = std::move(progress), finished = std::move(finished)] {
            // Done once this function returns, whichever way it leaves.
            const std::shared_ptr<void> markDone(nullptr, [done](void*) { *done = true; });
            int shown = -1;
            // Only whole percents that changed cross to the user-interface thread.
            const auto report = [&](double share) {
                const int percent = static_cast<int>(share * 100);
                if (percent == shown || !progress)
                    return;
                shown = percent;
                deliver([progress, percent] { progress(percent); });
            };
            QString error;
            const bool encoded = encodeRecording(job.capture, job.target, job.format, job.tags,
                                                 report, &cancel_, &error);
            if (cancel_)
                return; // the program is ending: nobody waits for the outcome
            const QString reason = encoded ? QString() : encodingFailureReason(job.target, error);
            deliver([finished, reason] { finished(reason); });
        });
    workers_.push_back(Worker{std::move(thread), std::move(done)});
}

} // namespace quillora
