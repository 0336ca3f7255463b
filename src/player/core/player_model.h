// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media_player.h"
#include "player/core/bookmarks.h"
#include "player/core/dictation_model.h"
#include "player/core/learning_model.h"
#include "player/core/sentence_drill.h"
#include "player/core/shadowing_session.h"
#include "player/core/transcript.h"

#include <QObject>
#include <QString>
#include <optional>

namespace quillora {

class SentenceFinder;
class SettingsStore;
class UserAsker;
class VoiceRecorder;

// What the player's model works with.
struct PlayerModelServices {
    MediaPlayer& player;
    // The learner's voice, for shadowing.
    VoiceRecorder& voiceRecorder;
    // Where the listener stopped in each recording, and the shortest pause chosen, are kept here.
    SettingsStore& settings;
    // The open dialog, the resume question and the failures go through it, after the step that
    // asked.
    UserAsker& asker;
    // Where the open dialog starts.
    QString recordingsFolder;
    // The recordings' sentence maps are cached in this folder.
    QString analysisCacheFolder;
    // The dictation of recordings whose own folder cannot be written is kept here.
    QString dictationFolder;
    // The shadowing attempts of recordings whose own folder cannot be written are kept here.
    QString shadowingFolder;
};

// A remembered position this close to either end of the recording is not worth offering.
inline constexpr qint64 kWorthResumingMs = 3000;
// Whether a position remembered in a recording now durationMs long is worth going back to: not
// near its start, and inside what the recording holds now (a file cut shorter since loses it).
bool worthResuming(qint64 rememberedMs, qint64 durationMs);

// The recording player: which recording is open and how it plays, where the listener stopped in
// each recording, and the learner's tools over it. Opening a recording is one flow wherever it
// starts: the file is checked, a file that cannot be opened is said by name and the player goes
// back to the recording it had, and a remembered position is offered once the recording's length
// shows it is still inside.
class PlayerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString media READ media NOTIFY mediaChanged)
    Q_PROPERTY(quillora::MediaPlayer::PlayState playState READ playState NOTIFY playStateChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(int currentCue READ currentCue NOTIFY currentCueChanged)
    Q_PROPERTY(QString transcriptNote READ transcriptNote NOTIFY transcriptChanged)
    Q_PROPERTY(bool textHidden READ textHidden WRITE setTextHidden NOTIFY textHiddenChanged)
public:
    explicit PlayerModel(PlayerModelServices services, QObject* parent = nullptr);
    ~PlayerModel() override;

    // The recording open, empty before the first.
    QString media() const;
    MediaPlayer::PlayState playState() const;
    qint64 position() const;
    qint64 duration() const;
    LearningModel& learning() { return learning_; }
    const LearningModel& learning() const { return learning_; }
    SentenceDrill& drill() { return drill_; }
    DictationModel& dictation() { return *dictation_; }
    ShadowingSession& shadowing() { return shadowing_; }
    BookmarksModel& bookmarks() { return bookmarks_; }

    // "打开": the open dialog in the recordings folder; the chosen recording is opened and played,
    // a cancel changes nothing.
    void chooseRecording();
    // A recording chosen elsewhere: checked, opened and played.
    void openAndPlay(const QString& file);

    void play();
    void pause();
    void stop();
    void fastForward();
    void fastReverse();
    void playOrPause();
    void seek(qint64 ms);
    // The position moved by deltaMs, within the recording.
    void stepBy(qint64 deltaMs);
    // Keeps where the listener stands in the open recording for the next time it is opened.
    void rememberPosition();

    // The words of the open recording: its transcript file's cues (a plain text laid over the
    // pauses once they are found), empty when it has none or it could not be read.
    const Transcript& transcript() const { return transcript_; }
    // One line beside the words: "（大致对齐）" for a text laid over the pauses, the problem
    // with a transcript file that could not be read, empty otherwise.
    QString transcriptNote() const { return transcriptNote_; }
    // The cue playing now (the last one started), -1 before the first or without times.
    int currentCue() const { return currentCue_; }
    // Plays from the start of a cue.
    void playCue(int index);
    // The words hidden, for dictation.
    bool textHidden() const { return textHidden_; }
    void setTextHidden(bool hidden);
    void toggleTextHidden() { setTextHidden(!textHidden_); }

Q_SIGNALS:
    void mediaChanged(const QString& file);
    void playStateChanged(quillora::MediaPlayer::PlayState state);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    // A recording was opened to play: the player window shows itself.
    void recordingOpened(const QString& file);
    void transcriptChanged();
    void currentCueChanged(int index);
    void textHiddenChanged(bool hidden);

private:
    void openChecked(const QString& file);
    void mediaLoaded();
    void offerRememberedPosition(qint64 rememberedMs);
    void mediaFailed(const QString& reason);
    void tellFailure(const QString& file, const QString& reason);
    void takeSoundMap(const QString& file, const SoundMap& map);
    void readTranscriptOf(const QString& recording);
    void layTextOverPauses();
    void setTranscript(const Transcript& transcript, const QString& note);
    void followCues(qint64 ms);
    void followDrills();
    void handOverRecording(const QString& file);
    void followLoop();
    void shadowingStepped(ShadowingSession::Step step);

    PlayerModelServices services_;
    PositionMemory positions_;
    LearningModel learning_;
    SentenceDrill drill_;
    ShadowingSession shadowing_;
    BookmarksModel bookmarks_;
    SentenceFinder* finder_;
    DictationModel* dictation_;
    // The media before the one being opened: a file that fails to open leaves the player on it.
    QString previousMedia_;
    QString openingMedia_;
    // A remembered position waiting for the recording's length, before playing starts.
    std::optional<qint64> resumeCandidate_;
    Transcript transcript_;
    QString transcriptNote_;
    int currentCue_ = -1;
    bool textHidden_ = false;
};

} // namespace quillora
