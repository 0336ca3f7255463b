// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/recording_settings_model.h"

#include "platform/clock.h"
#include "recording/core/capture_control.h"
#include "recording/core/recorder_startup.h"
#include "recording/core/recording_names.h"
#include "recording/core/user_asker.h"

#include <QDir>
#include <QPointer>

namespace quillora {

namespace {

// Shown through the asker when typed text does not read as a date and time; the record then stays
// as it was.
const QString kInvalidTime = QStringLiteral("你输入的时间无效!");

} // namespace

// The shown copies start equal to the record, so a later refresh() signals only what changed after
// construction.
RecordingSettingsModel::RecordingSettingsModel(RecordingSettingsServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)),
      shownImmediate_(services_.settings.recordImmediate),
      shownAutomaticSave_(services_.settings.automaticSave),
      shownSaveFormat_(services_.settings.saveFormat),
      timesText_(scheduleLines(services_.settings, services_.dateTimeText)) {}

// The format properties read the record directly and keep no shown copy, so formatChanged goes out
// on every call. Each other property is copied and signalled only when the record differs from the
// copy. The assignment inside each emit updates the copy before listeners run, so a getter called
// from a slot already returns the new value.
void RecordingSettingsModel::refresh() {
    const RecordingSettings& s = services_.settings;
    Q_EMIT formatChanged();
    if (shownImmediate_ != s.recordImmediate)
        Q_EMIT recordImmediateChanged(shownImmediate_ = s.recordImmediate);
    if (shownAutomaticSave_ != s.automaticSave)
        Q_EMIT automaticSaveChanged(shownAutomaticSave_ = s.automaticSave);
    if (shownSaveFormat_ != s.saveFormat)
        Q_EMIT saveFormatChanged(shownSaveFormat_ = s.saveFormat);
    const QString lines = scheduleLines(s, services_.dateTimeText);
    if (timesText_ != lines)
        Q_EMIT timesTextChanged(timesText_ = lines);
}

// The record changes at once; the capture device gets the format only when confirm() calls
// applyCaptureFormat.
void RecordingSettingsModel::chooseSampleRate(int rate) {
    services_.settings.sampleRate = rate;
    Q_EMIT formatChanged();
}

void RecordingSettingsModel::chooseChannelCount(int channels) {
    services_.settings.channelCount = static_cast<std::int16_t>(channels);
    Q_EMIT formatChanged();
}

void RecordingSettingsModel::chooseBitsPerSample(int bits) {
    services_.settings.bitsPerSample = static_cast<std::int16_t>(bits);
    Q_EMIT formatChanged();
}

// Going through refresh() means automaticSaveChanged is sent only when the value really changed.
void RecordingSettingsModel::chooseAutomaticSave(bool automatic) {
    services_.settings.automaticSave = automatic;
    refresh();
}

void RecordingSettingsModel::chooseSaveFormat(SaveFormat format) {
    services_.settings.saveFormat = format;
    refresh();
}

// refresh() sends recordImmediateChanged only on a change, but recordButtonRequested goes out on
// every call.
void RecordingSettingsModel::setImmediate(bool immediate) {
    services_.settings.recordImmediate = immediate;
    refresh();
    Q_EMIT recordButtonRequested(immediate);
}

// The guard keeps a repeated choice of manual recording from sending recordButtonRequested again.
void RecordingSettingsModel::chooseManualRecording() {
    if (!services_.settings.recordImmediate)
        setImmediate(true);
}

// Returning when programmed recording is already chosen keeps the times the user has set from
// being proposed anew.
void RecordingSettingsModel::chooseProgrammedRecording() {
    if (!services_.settings.recordImmediate)
        return;
    // The qualified name reaches the free function, not this member. It runs before
    // setImmediate(false), so the refresh there already shows the new times.
    quillora::chooseProgrammedRecording(services_.settings, services_.clock.now());
    setImmediate(false);
}

void RecordingSettingsModel::confirm() {
    services_.captureControl.applyCaptureFormat();
}

void RecordingSettingsModel::cancel() {
    // Cancel leaves the window's choices; a programmed recording under way goes on to its stop.
    if (!services_.settings.programmedActive)
        setImmediate(true);
}

// The answer comes later from the event loop, so the model is held through a QPointer, and the
// answer is dropped if the model is gone by then.
void RecordingSettingsModel::askTime(const QString& prompt, const QString& title,
                                     const QString& proposal,
                                     std::function<void(const QDateTime&)> chosen) {
    QPointer<RecordingSettingsModel> self(this);
    services_.asker.askText(
        prompt, title, proposal,
        [self, chosen = std::move(chosen)](const std::optional<QString>& typed) {
            if (!self || !typed || typed->isEmpty())
                return; // Cancel or nothing typed: nothing changes
            // Text that does not read as a date and time gets the invalid-time box and never
            // reaches chosen.
            if (const auto when = self->services_.dateTimeText.read(*typed))
                chosen(*when);
            else
                self->services_.asker.tell(kInvalidTime);
        });
}

void RecordingSettingsModel::askStartTime() {
    askTime(QStringLiteral("输入录音开始时间"), QStringLiteral("开始时间"),
            services_.dateTimeText.text(services_.settings.startTime),
            [this](const QDateTime& typed) { takeStartTime(typed); });
}

// A past time is refused with a box and replaced by now plus a quarter of an hour, and a stop
// before the resulting start moves a quarter of an hour past it. Example: now 10:00, typed 09:30
// and stop 10:05 give start 10:15 and stop 10:30. A stop equal to the start is kept.
void RecordingSettingsModel::takeStartTime(const QDateTime& typed) {
    RecordingSettings& s = services_.settings;
    const QDateTime now = services_.clock.now();
    if (typed < now) {
        services_.asker.tell(QStringLiteral("开始时间不能早于现在时间！"));
        s.startTime = now.addSecs(kProgrammedOffsetSeconds);
    } else {
        s.startTime = typed;
    }
    if (s.stopTime < s.startTime)
        s.stopTime = s.startTime.addSecs(kProgrammedOffsetSeconds);
    refresh();
}

void RecordingSettingsModel::askStopTime() {
    const RecordingSettings& s = services_.settings;
    const DateTimeText& form = services_.dateTimeText;
    // The stored stop is proposed as text; only when that text reads back earlier than the start
    // is start plus a quarter of an hour proposed instead.
    QString proposal = form.text(s.stopTime);
    if (const auto shown = form.read(proposal); shown && *shown < s.startTime)
        proposal = form.text(s.startTime.addSecs(kProgrammedOffsetSeconds));
    askTime(QStringLiteral("输入录音结束时间"), QStringLiteral("结束时间"), proposal,
            [this](const QDateTime& typed) { takeStopTime(typed); });
}

// The stop is compared only with the start, never with now. A stop before the start becomes start
// plus five minutes: start 10:15 and typed 10:00 give 10:20.
void RecordingSettingsModel::takeStopTime(const QDateTime& typed) {
    RecordingSettings& s = services_.settings;
    if (typed < s.startTime) {
        services_.asker.tell(QStringLiteral("结束时间必须晚于开始时间!"));
        s.stopTime = s.startTime.addSecs(kShortestStopOffsetSeconds);
    } else {
        s.stopTime = typed;
    }
    refresh();
}

// Only a non-empty relative name with a known folder is joined: "Radio.wav" becomes
// "<folder>/Radio.wav". An absolute or empty name is proposed as it stands.
QString RecordingSettingsModel::proposedSaveName() const {
    const QString name = services_.settings.waveFileName;
    if (services_.recordingsFolder.isEmpty() || name.isEmpty() || !QDir::isRelativePath(name))
        return name;
    return QDir(services_.recordingsFolder).filePath(name);
}

void RecordingSettingsModel::askAutomaticSaveName() {
    // The answer is taken as it comes: Cancel or an empty answer leaves the name empty, and the
    // automatic save writes its generated name there anyway.
    QPointer<RecordingSettingsModel> self(this);
    services_.asker.askText(
        QStringLiteral("Filename: "), QStringLiteral("Filename for automatic saving"),
        proposedSaveName(), [self](const std::optional<QString>& typed) {
            // waveFileName is not a property of this model, so no refresh or signal follows.
            if (self)
                self->services_.settings.waveFileName = typed.value_or(QString());
        });
}

void RecordingSettingsModel::chooseMidiFile() {
    FileDialogSetup setup;
    setup.filter = QStringLiteral("Midi file (*.mid*)|*.mid");
    QPointer<RecordingSettingsModel> self(this);
    services_.asker.askOpenFile(setup, [self](const std::optional<QString>& chosen) {
        // Cancel or an empty choice leaves the previous MIDI file in the record.
        if (self && chosen && !chosen->isEmpty())
            self->services_.settings.midiFileName = shortPathOf(*chosen);
    });
}

} // namespace quillora
