// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/date_time_text.h"
#include "recording/core/recording_settings.h"

#include <QObject>

namespace quillora {

class Clock;
class CaptureControl;
class UserAsker;

struct RecordingSettingsServices {
    CaptureControl& captureControl;
    RecordingSettings& settings;
    const Clock& clock;
    UserAsker& asker;
    DateTimeText dateTimeText;
    // Where automatic saves go: the name proposed for them is shown there.
    QString recordingsFolder = {};
};

// The choices of the recording settings window over the one shared record: the format, manual
// or programmed recording with its times, manual or automatic saving. Each choice changes the
// record at once. The window only shows these properties and passes the user's choices on; the
// recorders tell the model when they change the record themselves.
class RecordingSettingsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int sampleRate READ sampleRate NOTIFY formatChanged)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY formatChanged)
    Q_PROPERTY(int bitsPerSample READ bitsPerSample NOTIFY formatChanged)
    Q_PROPERTY(bool recordImmediate READ recordImmediate NOTIFY recordImmediateChanged)
    Q_PROPERTY(bool automaticSave READ automaticSave NOTIFY automaticSaveChanged)
    Q_PROPERTY(quillora::SaveFormat saveFormat READ saveFormat NOTIFY saveFormatChanged)
    Q_PROPERTY(QString timesText READ timesText NOTIFY timesTextChanged)

public:
    explicit RecordingSettingsModel(RecordingSettingsServices services, QObject* parent = nullptr);

    int sampleRate() const { return services_.settings.sampleRate; }
    int channelCount() const { return services_.settings.channelCount; }
    int bitsPerSample() const { return services_.settings.bitsPerSample; }
    bool recordImmediate() const { return shownImmediate_; }
    bool automaticSave() const { return shownAutomaticSave_; }
    // The format of the programmed recording's automatic save.
    SaveFormat saveFormat() const { return shownSaveFormat_; }
    // The programmed times as "Start time:" and "Stop time:" lines.
    QString timesText() const { return timesText_; }

    void chooseSampleRate(int rate);
    void chooseChannelCount(int channels);
    void chooseBitsPerSample(int bits);
    void chooseAutomaticSave(bool automatic);
    void chooseSaveFormat(SaveFormat format);
    // Manual recording: runs only when programmed recording was chosen.
    void chooseManualRecording();
    // Programmed recording: times already past become a quarter of an hour ahead.
    void chooseProgrammedRecording();
    // OK: the format reaches the device.
    void confirm();
    // Cancel: back to manual recording; the other choices stay in the record.
    void cancel();
    void askStartTime();
    void askStopTime();
    void askAutomaticSaveName();
    void chooseMidiFile();

    // The record changed outside the window's choices: the properties follow it.
    void refresh();

Q_SIGNALS:
    void formatChanged();
    void recordImmediateChanged(bool immediate);
    void automaticSaveChanged(bool automatic);
    void saveFormatChanged(quillora::SaveFormat format);
    void timesTextChanged(const QString& text);
    // The main window's Record button follows the recording choice.
    void recordButtonRequested(bool enabled);

private:
    // The automatic-save name as proposed: a bare name in the recordings folder.
    QString proposedSaveName() const;
    void setImmediate(bool immediate);
    void askTime(const QString& prompt, const QString& title, const QString& proposal,
                 std::function<void(const QDateTime&)> chosen);
    void takeStartTime(const QDateTime& typed);
    void takeStopTime(const QDateTime& typed);

    RecordingSettingsServices services_;
    bool shownImmediate_;
    bool shownAutomaticSave_;
    SaveFormat shownSaveFormat_;
    QString timesText_;
};

} // namespace quillora
