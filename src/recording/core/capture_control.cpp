// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/capture_control.h"

#include "platform/mci/mci.h"
#include "platform/short_path.h"
#include "recording/core/recording_texts.h"
#include "recording/core/user_asker.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cstdio>

namespace quillora {

namespace {

// An answer read as a number, from its text up to the first NUL; 0 when it is not one.
double answerNumber(const QString& answer) {
    // indexOf gives -1 when there is no NUL, and left(-1) keeps the whole text: " 12 " reads as
    // 12, while "abc" and "" read as 0.
    const QString text = answer.left(answer.indexOf(QChar(0))).trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

// Up to 15 significant digits, with a leading space in place of a plus sign: 1.5 becomes " 1.5"
// and -2 stays "-2".
QString numberText(double value) {
    QString text = QString::number(value, 'g', 15);
    if (!text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char(' '));
    return text;
}

// An empty path counts as no file without touching the file system.
bool fileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool containsBlank(const QString& text) {
    return text.contains(QLatin1Char(' '));
}

// Maps the device codes to the listener's words. Any other code is shown by its number.
QString deviceProblemText(int code) {
    switch (code) {
    case mci::kCannotLoadDriver:
    case mci::kHardwareError:
        return QStringLiteral("连接不上声音服务器（PulseAudio），请确认声音服务正在运行");
    case mci::kFileWriteFailed:
        return QStringLiteral("文件写不进去：磁盘已满");
    case mci::kFileNotSaved:
    case mci::kFileNotFound:
        return QStringLiteral("文件夹不存在或不允许写入");
    case mci::kDeviceBusy:
        return QStringLiteral("录音设备正忙");
    default:
        return QStringLiteral("声音设备出错（%1）").arg(code);
    }
}

QString shortPathOf(const QString& path) {
    return shortAliasPath(path);
}

namespace {
Q_LOGGING_CATEGORY(engineLog, "quillora.recorder")
} // namespace

CaptureControl::CaptureControl(Mci& mci, RecordingSettings& settings)
    : mci_(mci), settings_(settings) {}

// Messages go to the user through the asker when reportsToUser() allows, and otherwise to the
// quillora.recorder log as warnings.
void CaptureControl::report(const QString& message) {
    if (reportsToUser())
        asker_->tell(message);
    else
        qCWarning(engineLog).noquote() << message;
}

// The next step waits for the user to answer any boxes opened by report(), or runs at once when
// reports only go to the log.
void CaptureControl::afterReports(std::function<void()> then) {
    if (reportsToUser())
        asker_->afterAnswers(std::move(then));
    else
        then();
}

// Success is a return of 0. On failure the answer is cleared, so callers never read a half answer,
// and the message is reported only if there is one.
bool CaptureControl::send(const QString& command, const QString& message, QString* answer) {
    if (mci_.send(command, answer) == 0)
        return true;
    if (answer)
        answer->clear();
    if (!message.isEmpty())
        report(message);
    return false;
}

// Used by the repeated status queries, where a failure is reported once and not again on every
// tick.
bool CaptureControl::sendRepeating(const QString& command, const QString& message,
                                   QString* answer) {
    // One step is the command with its message: the same query sent at two steps of a tick (the
    // length in milliseconds and in bytes) reports each failing step.
    const QString step = command + QLatin1Char('\n') + message;
    // A success clears the step, so a later failure of the same step is reported again.
    if (mci_.send(command, answer) == 0) {
        failingQueries_.remove(step);
        return true;
    }
    if (answer)
        answer->clear();
    // Each step is reported only the first time it fails in a row of failures.
    if (!failingQueries_.contains(step)) {
        failingQueries_.insert(step);
        report(message);
    }
    return false;
}

// Everything open is closed first, so the capture alias can be opened anew. Each failure is
// reported and the next step still runs.
void CaptureControl::openCaptureDevice() {
    send(QStringLiteral("close all"), QStringLiteral("Closing all MCI operations failed!"));
    send(QStringLiteral("open new type waveaudio alias capture"),
         QStringLiteral("Opening new wave failed!"));
}

void CaptureControl::applyCaptureFormat() {
    // The bytes per sample frame and per second follow from the settings: 16 bits, 2 channels and
    // 44100 Hz give an alignment of 4 and 176400 bytes per second.
    const int alignment = settings_.bitsPerSample * settings_.channelCount / 8;
    const int bytesPerSecond = alignment * settings_.sampleRate;
    // The device is rewound to the start before its format is set.
    send(QStringLiteral("seek capture to start"), QStringLiteral("Starting recording failed!"));
    // The result of the format command is not tested.
    send(QStringLiteral("set capture alignment %1 bitspersample %2 samplespersec %3 channels %4 "
                        "bytespersec %5")
             .arg(alignment)
             .arg(settings_.bitsPerSample)
             .arg(settings_.sampleRate)
             .arg(settings_.channelCount)
             .arg(bytesPerSecond),
         QString());
}

namespace {

// A device command with the moment of the press that asked for it, where there was one.
QString atPress(const QString& command, const std::optional<PressTime>& pressedAt) {
    // Appends the press's moment, as mciMomentText writes it, so the device acts as of the press
    // and not as of when the command arrives.
    return pressedAt ? command + QStringLiteral(" at ") + mciMomentText(*pressedAt) : command;
}

} // namespace

// Returns true only when the record command succeeds. A device failure is reported in the
// listener's words.
bool CaptureControl::startRecording(std::optional<PressTime> pressedAt) {
    if (!settings_.midiFileName.isEmpty()) {
        // The recording starts with the file, after whatever boxes come first.
        pressedAt.reset();
        // The box appears only when recording starts at once.
        if (settings_.recordImmediate)
            report(QStringLiteral("Midi file ") + settings_.midiFileName +
                   QStringLiteral(" will be recorded"));
        send(QStringLiteral("open ") + settings_.midiFileName +
                 QStringLiteral(" type sequencer alias midi"),
             QStringLiteral("Opening midi file failed!"));
        send(QStringLiteral("play midi"), QStringLiteral("Playing midi file failed!"));
    }
    // With a MIDI file, the sequencer is opened and playing before capture starts. Failures there
    // are reported, and the recording is still attempted.
    const int code = mci_.send(atPress(QStringLiteral("record capture"), pressedAt));
    if (code == mci::kOk)
        return true;
    report(QStringLiteral("无法录音：") + deviceProblemText(code));
    return false;
}

// The stop's device code is returned as is, and is never reported here, so the caller decides what
// an interruption means. The MIDI sequencer is stopped too when one was used.
int CaptureControl::endInterruptedRecording() {
    const int reason = mci_.send(QStringLiteral("stop capture"));
    if (!settings_.midiFileName.isEmpty())
        send(QStringLiteral("stop midi"), QStringLiteral("Stopping playing midi file failed!"));
    return reason;
}

// Stops capture as of the press, when there was one, and then stops the MIDI file if one plays.
void CaptureControl::stopRecording(std::optional<PressTime> pressedAt) {
    send(atPress(QStringLiteral("stop capture"), pressedAt),
         QStringLiteral("Stopping recording failed!"));
    if (!settings_.midiFileName.isEmpty())
        send(QStringLiteral("stop midi"), QStringLiteral("Stopping playing midi file failed!"));
}

bool CaptureControl::saveCapture(const QString& path) {
    // The device writes the new file beside the old one and replaces it only when complete, so
    // an existing file is not deleted first: a failed save keeps it.
    QString command;
    // A path with a space is saved under its short alias, and the rename back to the long name is
    // left pending for completePendingRename.
    if (containsBlank(path)) {
        settings_.pendingShortName = shortPathOf(path);
        settings_.pendingLongName = path;
        settings_.renamePending = true;
        command = QStringLiteral("save capture ") + settings_.pendingShortName;
    } else {
        command = QStringLiteral("save capture ") + path;
    }
    // The pending rename is recorded before the save is known to work. completePendingRename then
    // only renames when the short-named file exists.
    const int code = mci_.send(command);
    if (code == mci::kOk)
        return true;
    report(QStringLiteral("Saving file failed, file name was: ") + path + QStringLiteral("\r\n") +
           deviceProblemText(code));
    return false;
}

QString CaptureControl::queryDeviceMode() {
    QString answer;
    sendRepeating(QStringLiteral("status capture mode"),
                  QStringLiteral("Failure getting wave status..."), &answer);
    return answer;
}

void CaptureControl::refreshStatusText() {
    // The mode text is cut to 255 characters before deviceModeText gets it.
    settings_.statusText =
        deviceModeText((QStringLiteral("AudioRecorder: ") + queryDeviceMode()).left(255));
}

// Each query runs in turn through sendRepeating. A failed query leaves its answer empty, and that
// part then reads 0.
void CaptureControl::refreshStatistics() {
    QString answer;
    sendRepeating(QStringLiteral("set capture time format ms"),
                  QStringLiteral("Setting time format in milliseconds failed!"));
    // The same length is read twice, once in milliseconds after this format and once in bytes
    // after the next. The differing messages make them separate steps.
    sendRepeating(QStringLiteral("status capture length"),
                  QStringLiteral("Finding 时长(字节): in milliseconds failed!"), &answer);
    QString text =
        QStringLiteral("时长:") + numberText(answerNumber(answer) / 1000.0) + QStringLiteral("秒");
    sendRepeating(QStringLiteral("set capture time format bytes"),
                  QStringLiteral("Setting time format in bytes failed!"));
    sendRepeating(QStringLiteral("status capture length"),
                  QStringLiteral("Finding 时长(字节): in bytes failed!"), &answer);
    text += QStringLiteral("(") + numberText(answerNumber(answer)) + QStringLiteral("字节)\r\n");
    sendRepeating(QStringLiteral("status capture channels"),
                  QStringLiteral("Finding number of channels failed!"), &answer);
    const double channels = answerNumber(answer);
    // Only 1 and 2 channels have a name. Any other count adds nothing before the bit depth.
    if (channels == 1)
        text += QStringLiteral(" 单声道 - ");
    else if (channels == 2)
        text += QStringLiteral(" 立体声 - ");
    sendRepeating(QStringLiteral("status capture bitspersample"),
                  QStringLiteral("Finding resolution failed!"), &answer);
    text += numberText(answerNumber(answer)) + QStringLiteral(" bits - ");
    sendRepeating(QStringLiteral("status capture samplespersec"),
                  QStringLiteral("Finding sample rate failed!"), &answer);
    text += numberText(answerNumber(answer)) + QStringLiteral(" samples per second \r\n\r\n");
    settings_.statisticsText = text;
}

bool CaptureControl::takeOverflow() {
    // A device that cannot tell has nothing to report: no box for it.
    QString answer;
    // True only when the query succeeds and the answer is exactly "true"; a failed query reports
    // nothing.
    return mci_.send(QStringLiteral("status capture overflow"), &answer) == 0 &&
           answer == QLatin1String("true");
}

bool CaptureControl::closeCaptureDevice() {
    return send(QStringLiteral("close capture"), QStringLiteral("Closing MCI failed!"));
}

// A failed query gives two reports, the step's own and "Error in position", and a position of 0.
qint32 CaptureControl::capturePosition() {
    send(QStringLiteral("set capture time format ms"),
         QStringLiteral("Setting format in milliseconds failed!"));
    QString answer;
    if (!send(QStringLiteral("status capture position"), QStringLiteral("Finding position failed!"),
              &answer)) {
        report(QStringLiteral("Error in position"));
        return 0;
    }
    // The answer is converted to qint32 milliseconds, since the time format was set to
    // milliseconds just before.
    return static_cast<qint32>(answerNumber(answer));
}

// The format is set first, so the "from" position is read as milliseconds.
void CaptureControl::playCaptureFrom(qint32 ms) {
    send(QStringLiteral("set capture time format ms"),
         QStringLiteral("Setting format in milliseconds failed!"));
    if (!send(QStringLiteral("play capture from ") + QString::number(ms),
              QStringLiteral("Playing from indicated position failed!")))
        report(QStringLiteral("Play from position doesn't work...."));
}

// Runs after a save that used a short alias. It does nothing when no rename is pending.
void CaptureControl::completePendingRename() {
    if (!settings_.renamePending)
        return;
    // A file of the wanted name that came to exist meanwhile is replaced: the user chose that
    // name in the save dialog, which asked before overwriting.
    if (fileExists(settings_.pendingShortName))
        std::rename(QFile::encodeName(settings_.pendingShortName).constData(),
                    QFile::encodeName(settings_.pendingLongName).constData());
    // The pending state is cleared whether or not a file was renamed, so a later save starts
    // clean.
    settings_.renamePending = false;
    settings_.pendingShortName.clear();
}

} // namespace quillora
