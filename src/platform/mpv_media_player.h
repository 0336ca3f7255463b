// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media_player.h"
#include "platform/mpv_library.h"

#include <QTimer>
#include <future>
#include <optional>

namespace quillora {

// The media player on libmpv, audio only. Every call to mpv from here is asynchronous: mpv's own
// threads decode and play, and its events, taken on its wake-up callback, are handled on the
// thread this object lives in. mpv itself is started when a media is first set, or on a thread
// of its own while the user picks the first one, so a program that never plays a recording never
// pays for it (nor maps libmpv).
//
// Stop keeps the media open and goes back to its start, so that the next play is heard at once.
// Fast forward plays five times as fast and silent; fast reverse steps the position back, silent,
// and plays from the start when it gets there.
class MpvMediaPlayer final : public MediaPlayer {
    Q_OBJECT
public:
    explicit MpvMediaPlayer(QObject* parent = nullptr);
    ~MpvMediaPlayer() override;

    // Loads libmpv and starts mpv on a thread of its own, so that the first media opens sooner.
    void prepare() override;
    void setUrl(const QString& file) override;
    QString url() const override { return url_; }
    void play() override;
    void pause() override;
    void stop() override;
    void fastForward() override;
    void fastReverse() override;
    PlayState playState() const override { return state_; }
    qint64 position() const override { return position_; }
    qint64 duration() const override { return duration_; }
    void setPosition(qint64 ms) override;
    void setRate(double rate) override;
    double rate() const override { return rate_; }
    QString title() const override { return title_; }

private:
    // Runs on this object's thread whenever mpv has events waiting.
    Q_INVOKABLE void takeEvents();

    enum class Intent { Ready, Play, Pause, Stop, ScanForward, ScanReverse };

    // libmpv and a started mpv, or what of them could be had.
    struct StartedMpv {
        std::optional<MpvLibrary> library;
        mpv_handle* handle = nullptr;
    };
    static StartedMpv startMpv(std::optional<MpvLibrary> library);

    bool ensureStarted();
    const MpvLibrary& mpv() const { return *library_; }
    void handle(const mpv_event& event);
    void propertyChanged(const mpv_event& event);
    void fileEnded(const mpv_event& event);
    void seekDone();
    void reachedEnd();
    void stepBack();
    void applyIntent();
    void setFlag(const char* name, bool on);
    void setSpeed(double speed);
    void seekTo(qint64 ms);
    void sendSeek(qint64 ms);
    void follow();
    PlayState stateForIntent() const;
    void announce(PlayState state);

    std::optional<MpvLibrary> library_;
    mpv_handle* mpv_ = nullptr;
    // mpv being started ahead of the first media.
    std::future<StartedMpv> preparing_;
    QTimer reverseSteps_;
    QTimer seekWatch_;
    QString url_;
    QString title_;
    Intent intent_ = Intent::Ready;
    PlayState state_ = Undefined;
    bool loading_ = false;
    bool loaded_ = false;
    bool ended_ = false;
    // The entry mpv gave the media being opened: its errors are told, earlier media's are not.
    qint64 currentEntry_ = -1;
    bool errorTold_ = false;
    qint64 position_ = 0;
    qint64 duration_ = 0;
    double rate_ = 1.0;
    // One seek at a time: a fast drag of the position asks for many, and only the last counts.
    bool seeking_ = false;
    std::optional<qint64> pendingSeek_;
    std::optional<qint64> startAt_;
};

} // namespace quillora
