// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media_player.h"
#include "player/core/learning_model.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

namespace quillora {

// The program's side of the desktop's media controls (MPRIS 2, as
// org.mpris.MediaPlayer2.quillora): media keys and the sound menu play, pause and stop the player,
// step through its sentences, seek and change the speed, and see the recording's name and title.
// While a station plays on the main window's page, they show the station's name and Stop stops
// it.
class DesktopMediaControls : public QObject {
    Q_OBJECT
public:
    DesktopMediaControls(QDBusConnection bus, std::function<void()> raise,
                         QObject* parent = nullptr);
    ~DesktopMediaControls() override;

    // Takes the service name on the bus; false when the bus or the name is not to be had.
    bool publish();

    // The recordings' player, once it exists.
    void attachPlayer(MediaPlayer& player, LearningModel& learning);
    // The main window's page plays a station, or stopped it.
    void stationPlaying(const QString& name, std::function<void()> stop);
    void stationStopped();

    // What the adaptors answer and do.
    QString playbackStatus() const;
    QVariantMap metadata() const;
    qlonglong positionMicroseconds() const;
    double rate() const;
    void setRate(double rate);
    bool canControlPlayer() const { return player_ && learning_ && !stationPlays(); }
    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    void seekBy(qlonglong microseconds);
    void setPositionMicroseconds(qlonglong microseconds);
    void raise() { raise_(); }

Q_SIGNALS:
    // Properties of the player interface changed (by their D-Bus names).
    void propertiesChanged(const QStringList& names);
    void seeked(qlonglong microseconds);

private:
    bool stationPlays() const { return static_cast<bool>(stopStation_); }

    QDBusConnection bus_;
    std::function<void()> raise_;
    QPointer<MediaPlayer> player_;
    QPointer<LearningModel> learning_;
    QString stationName_;
    std::function<void()> stopStation_;
    bool published_ = false;
};

} // namespace quillora
