// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/core/sound_map.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

namespace quillora {

// The key a recording's map is cached under: a hash of its length, its modification time and
// blocks of its bytes spread over the whole file, so that the key follows the content wherever
// the file is moved, without reading an hour of sound before the cache can answer.
QString contentKey(const QString& path);

// Envelopes of analysed recordings, one small file each in a cache folder. What the envelope
// holds (its music and sentences) is found again from it under the rules at each load, so that
// other rules never need the recording decoded again.
class SoundMapCache {
public:
    explicit SoundMapCache(QString folder, PauseRules rules = {})
        : folder_(std::move(folder)), rules_(rules) {}
    std::optional<SoundMap> load(const QString& key) const;
    void store(const QString& key, const SoundMap& map) const;

private:
    QString filePath(const QString& key) const;
    QString folder_;
    PauseRules rules_;
};

// Finds a recording's sentences on a thread of its own, once per content: a cached map answers
// at once. The answer comes on the finder's thread; a new request or the finder's end cancels
// the one under way.
class SentenceFinder : public QObject {
    Q_OBJECT
public:
    SentenceFinder(QString cacheFolder, PauseRules rules = {}, QObject* parent = nullptr);
    ~SentenceFinder() override;

    void analyse(const QString& path);

Q_SIGNALS:
    void found(const QString& path, const quillora::SoundMap& map);
    // The recording could not be decoded for its pauses (it still plays).
    void failed(const QString& path);

private:
    void cancelRunning();

    SoundMapCache cache_;
    PauseRules rules_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::thread worker_;
};

} // namespace quillora
