// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

namespace quillora {

// The media player control the player window plays recordings with: the file to play, the
// transport, and the play state with its numbers.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    enum PlayState {
        Undefined = 0,
        Stopped = 1,
        Paused = 2,
        Playing = 3,
        ScanForward = 4,
        ScanReverse = 5,
        Buffering = 6,
        Waiting = 7,
        MediaEnded = 8,
        Transitioning = 9,
        Ready = 10,
        Reconnecting = 11,
    };
    Q_ENUM(PlayState)

    using QObject::QObject;

    // Media is about to be opened (a file dialog for one is showing): the player may get its
    // engine ready meanwhile, without holding up the caller.
    virtual void prepare() {}
    // The file to play (the control's URL); setting it opens the media, it does not play it.
    virtual void setUrl(const QString& file) = 0;
    virtual QString url() const = 0;

    // controls.play, pause, stop, fastForward and fastReverse. A scan lasts until the next play,
    // pause or stop.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void fastForward() = 0;
    virtual void fastReverse() = 0;

    virtual PlayState playState() const = 0;
    // Where the playing stands and how long the media is, in milliseconds.
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual void setPosition(qint64 ms) = 0;
    // The playing speed (1 is normal); the voice keeps its pitch at every speed. It is kept for
    // the next media.
    virtual void setRate(double rate) = 0;
    virtual double rate() const = 0;
    // The media's title tag, empty when it has none.
    virtual QString title() const = 0;

Q_SIGNALS:
    // The play state changed to state, which playState() tells from now on.
    void playStateChanged(quillora::MediaPlayer::PlayState state);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    // The media could not be opened or decoded; told once for each media that fails.
    void mediaError(const QString& reason);
    void rateChanged(double rate);
    // The media was opened: its length and title tag are known.
    void mediaLoaded();
};

} // namespace quillora
