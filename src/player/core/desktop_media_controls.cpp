// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/desktop_media_controls.h"

#include "platform/media_player.h"
#include "player/core/learning_model.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

namespace quillora {

namespace {
// The bus name that publish claims and by which desktop media controls find the player.
const QString kServiceName = QStringLiteral("org.mpris.MediaPlayer2.quillora");
// Both adaptors are exported at this one object path.
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// The track id of the open recording. SetPosition acts only on this id, so a request for the
// station's track is ignored.
const QString kTrackPath = QStringLiteral("/org/quillora/recording");
// The track id reported while a station plays, distinct from the recording's.
const QString kStationTrackPath = QStringLiteral("/org/quillora/station");
} // namespace

// org.mpris.MediaPlayer2: who the player is.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ uriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ mimeTypes)
public:
    // As a child of controls, the adaptor's interface is exported with the object that publish
    // registers.
    explicit MprisRootAdaptor(DesktopMediaControls* controls)
        : QDBusAbstractAdaptor(controls), controls_(controls) {}
    // With CanQuit false and Quit doing nothing, remote controls cannot end the program.
    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    // The name that desktop controls show for the player.
    QString identity() const { return QStringLiteral("岚舟英语听力收音机"); }
    // The installed desktop file's id, by which the desktop finds the program's name and icon.
    QString desktopEntry() const { return QStringLiteral(QUILLORA_APP_ID); }
    // No schemes or types are offered, in line with OpenUri doing nothing.
    QStringList uriSchemes() const { return {}; }
    QStringList mimeTypes() const { return {}; }

public Q_SLOTS:
    // Raise hands on to the function given to DesktopMediaControls.
    void Raise() { controls_->raise(); }
    void Quit() {}

private:
    DesktopMediaControls* controls_;
};

// org.mpris.MediaPlayer2.Player: the transport, the position, the speed and what plays.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanGoNext READ canControlPlayer)
    Q_PROPERTY(bool CanGoPrevious READ canControlPlayer)
    Q_PROPERTY(bool CanPlay READ canControlPlayer)
    Q_PROPERTY(bool CanPause READ canControlPlayer)
    Q_PROPERTY(bool CanSeek READ canControlPlayer)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayerAdaptor(DesktopMediaControls* controls)
        : QDBusAbstractAdaptor(controls), controls_(controls) {
        // Forwards seeked as the Seeked D-Bus signal, with the new position in microseconds.
        connect(controls, &DesktopMediaControls::seeked, this, &MprisPlayerAdaptor::Seeked);
    }
    QString playbackStatus() const { return controls_->playbackStatus(); }
    double rate() const { return controls_->rate(); }
    void setRate(double rate) { controls_->setRate(rate); }
    QVariantMap metadata() const { return controls_->metadata(); }
    // Volume always reads 1, and writes to it are ignored.
    double volume() const { return 1.0; }
    void setVolume(double) {}
    qlonglong position() const { return controls_->positionMicroseconds(); }
    // The rate limits are the first and last of learningSpeeds(), the same range that setRate
    // accepts.
    double minimumRate() const { return learningSpeeds().front(); }
    double maximumRate() const { return learningSpeeds().back(); }
    // Next, previous, play, pause and seek are offered together or not at all.
    bool canControlPlayer() const { return controls_->canControlPlayer(); }
    bool canControl() const { return true; }

public Q_SLOTS:
    void Next() { controls_->next(); }
    void Previous() { controls_->previous(); }
    void Pause() { controls_->pause(); }
    void PlayPause() { controls_->playPause(); }
    void Stop() { controls_->stop(); }
    void Play() { controls_->play(); }
    void Seek(qlonglong offset) { controls_->seekBy(offset); }
    void SetPosition(const QDBusObjectPath& track, qlonglong position) {
        // A position for any other track id, including the station's, is dropped.
        if (track.path() == kTrackPath)
            controls_->setPositionMicroseconds(position);
    }
    // Every URI is ignored.
    void OpenUri(const QString&) {}

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    DesktopMediaControls* controls_;
};

// Both adaptors exist before any registration, so registerObject in publish exports their
// interfaces.
DesktopMediaControls::DesktopMediaControls(QDBusConnection bus, std::function<void()> raise,
                                           QObject* parent)
    : QObject(parent), bus_(std::move(bus)), raise_(std::move(raise)) {
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    // Turns the names of changed properties into a PropertiesChanged signal for the Player
    // interface. Before publish nothing is sent.
    connect(this, &DesktopMediaControls::propertiesChanged, this, [this](const QStringList& names) {
        if (!published_)
            return;
        QVariantMap changed;
        for (const QString& name : names) {
            // The names are the D-Bus property names, such as "PlaybackStatus", which are also the
            // player adaptor's Qt property names, so its property() reads the current value.
            const QByteArray property = name.toLatin1();
            changed.insert(name, findChild<MprisPlayerAdaptor*>()->property(property));
        }
        QDBusMessage signal = QDBusMessage::createSignal(
            kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        // The arguments are the interface, the changed values and an empty list of invalidated
        // names.
        signal << kPlayerInterface << changed << QStringList();
        bus_.send(signal);
    });
}

// Unregisters only what publish registered.
DesktopMediaControls::~DesktopMediaControls() {
    if (!published_)
        return;
    bus_.unregisterObject(kObjectPath);
    bus_.unregisterService(kServiceName);
}

// Registers the object first and then claims the name. When the name is taken, the object is
// unregistered again and false returned, so a later call can try again.
bool DesktopMediaControls::publish() {
    if (published_)
        return true;
    if (!bus_.isConnected() || !bus_.registerObject(kObjectPath, this))
        return false;
    if (!bus_.registerService(kServiceName)) {
        bus_.unregisterObject(kObjectPath);
        return false;
    }
    published_ = true;
    return true;
}

void DesktopMediaControls::attachPlayer(MediaPlayer& player, LearningModel& learning) {
    // Drops the connections to the previous player, so its signals no longer announce changes.
    if (player_)
        disconnect(player_, nullptr, this, nullptr);
    player_ = &player;
    learning_ = &learning;
    // A play-state change announces PlaybackStatus and CanPlay together.
    const auto statusChanged = [this] {
        Q_EMIT propertiesChanged({QStringLiteral("PlaybackStatus"), QStringLiteral("CanPlay")});
    };
    connect(&player, &MediaPlayer::playStateChanged, this, statusChanged);
    connect(&player, &MediaPlayer::mediaLoaded, this,
            [this] { Q_EMIT propertiesChanged({QStringLiteral("Metadata")}); });
    connect(&player, &MediaPlayer::rateChanged, this,
            [this] { Q_EMIT propertiesChanged({QStringLiteral("Rate")}); });
}

// While a station plays, it comes before the player in status and metadata; stop is kept so that
// the desktop can end it.
void DesktopMediaControls::stationPlaying(const QString& name, std::function<void()> stop) {
    stationName_ = name;
    stopStation_ = std::move(stop);
    Q_EMIT propertiesChanged({QStringLiteral("PlaybackStatus"), QStringLiteral("Metadata")});
}

void DesktopMediaControls::stationStopped() {
    stationName_.clear();
    stopStation_ = nullptr;
    Q_EMIT propertiesChanged({QStringLiteral("PlaybackStatus"), QStringLiteral("Metadata")});
}

QString DesktopMediaControls::playbackStatus() const {
    // A station counts as playing whatever the player's state.
    if (stationPlays())
        return QStringLiteral("Playing");
    if (!player_)
        return QStringLiteral("Stopped");
    switch (player_->playState()) {
    case MediaPlayer::Playing:
    // Scanning forward or back is reported as Playing.
    case MediaPlayer::ScanForward:
    case MediaPlayer::ScanReverse:
        return QStringLiteral("Playing");
    case MediaPlayer::Paused:
        return QStringLiteral("Paused");
    default:
        return QStringLiteral("Stopped");
    }
}

QVariantMap DesktopMediaControls::metadata() const {
    if (stationPlays())
        return {{QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath(kStationTrackPath))},
                {QStringLiteral("xesam:title"), stationName_}};
    // With no player or nothing loaded, the metadata is empty.
    if (!player_ || player_->url().isEmpty())
        return {};
    // Falls back to the file name when the media has no title.
    const QString title =
        player_->title().isEmpty() ? QFileInfo(player_->url()).fileName() : player_->title();
    // The player's milliseconds are given in microseconds: a 90 000 ms recording has an
    // mpris:length of 90 000 000.
    return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(kTrackPath))},
            {QStringLiteral("xesam:title"), title},
            {QStringLiteral("xesam:url"), QUrl::fromLocalFile(player_->url()).toString()},
            {QStringLiteral("mpris:length"), player_->duration() * 1000}};
}

qlonglong DesktopMediaControls::positionMicroseconds() const {
    // Reads 0 while a station plays or when there is no player.
    return player_ && !stationPlays() ? player_->position() * 1000 : 0;
}

double DesktopMediaControls::rate() const {
    // Without a player the rate reads as normal speed.
    return player_ ? player_->rate() : 1.0;
}

// A rate between the learner's speeds becomes the nearest of them, so that 语速 shows it.
void DesktopMediaControls::setRate(double rate) {
    // Rates outside the first-to-last speed range are ignored, not clamped. The speed is set
    // through the learning model.
    if (canControlPlayer() && rate >= learningSpeeds().front() && rate <= learningSpeeds().back())
        learning_->setSpeed(nearestLearningSpeed(rate));
}

void DesktopMediaControls::play() {
    if (canControlPlayer())
        player_->play();
}

void DesktopMediaControls::pause() {
    if (canControlPlayer())
        player_->pause();
}

void DesktopMediaControls::playPause() {
    // Decides by the status the desktop sees, so a scan is paused as playing is.
    if (playbackStatus() == QStringLiteral("Playing"))
        pause();
    else
        play();
}

void DesktopMediaControls::stop() {
    if (stationPlays()) {
        // The stop function is copied first, because stationStopped clears stopStation_ before it
        // is called.
        const auto stopStation = stopStation_;
        stationStopped();
        stopStation();
        return;
    }
    // Stopping the player is not gated by canControlPlayer.
    if (player_)
        player_->stop();
}

void DesktopMediaControls::next() {
    // Next and previous move by the learning model's sentences, not by tracks.
    if (canControlPlayer())
        learning_->nextSentence();
}

void DesktopMediaControls::previous() {
    if (canControlPlayer())
        learning_->previousSentence();
}

// A seek before the start goes to the start; one past the end goes on to the next sentence.
void DesktopMediaControls::seekBy(qlonglong microseconds) {
    if (!canControlPlayer())
        return;
    // At 10 000 ms, a seek of -15 000 000 µs gives -5 000 000, which becomes 0; a target past the
    // duration goes on to the next sentence.
    const qlonglong to = positionMicroseconds() + microseconds;
    if (to > player_->duration() * 1000) {
        next();
        return;
    }
    setPositionMicroseconds(std::max<qlonglong>(0, to));
}

void DesktopMediaControls::setPositionMicroseconds(qlonglong microseconds) {
    // Positions below 0 or past the duration are ignored entirely.
    if (!canControlPlayer() || microseconds < 0 || microseconds > player_->duration() * 1000)
        return;
    // Integer division drops the part below a millisecond; Seeked still reports the microseconds
    // asked for.
    player_->setPosition(microseconds / 1000);
    Q_EMIT seeked(microseconds);
}

} // namespace quillora

#include "desktop_media_controls.moc"
