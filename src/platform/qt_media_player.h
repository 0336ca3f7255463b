#pragma once

#include "platform/media_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>

namespace quillora {

// The media player on Qt Multimedia: fast forward plays faster, fast reverse steps the position
// back while it lasts, since audio has no backward playback rate.
class QtMediaPlayer final : public MediaPlayer {
    Q_OBJECT
public:
    explicit QtMediaPlayer(QObject* parent = nullptr);

    void setUrl(const QString& file) override;
    QString url() const override { return url_; }
    void play() override;
    void pause() override;
    void stop() override;
    void fastForward() override;
    void fastReverse() override;
    int playState() const override { return state_; }
    qint64 position() const override { return player_.position(); }
    qint64 duration() const override { return player_.duration(); }
    void setPosition(qint64 ms) override { player_.setPosition(ms); }

private:
    void endScan();
    void stepBack();
    void keepScanningForward();
    void followPlayer();
    int stateOfPlayer() const;
    void announce(int state);

    QMediaPlayer player_;
    QAudioOutput output_;
    QTimer reverseSteps_;
    QTimer forwardWatch_;
    qint64 watchedPosition_ = 0;
    QString url_;
    int state_ = Undefined;
    bool scanningForward_ = false;
    bool playedSinceOpening_ = false;
};

} // namespace quillora
