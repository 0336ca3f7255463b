// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/platform.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <deque>

namespace quillora::fakes {

class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2009, 3, 15), QTime(14, 5, 0)))
        : now_(std::move(start)) {}
    QDateTime now() const override { return now_; }
    qint64 awakeMs() const override { return awakeMs_; }
    // The time moves on while the machine is awake.
    void set(const QDateTime& when) {
        awakeMs_ += now_.msecsTo(when);
        now_ = when;
    }
    void advanceSeconds(qint64 seconds) { set(now_.addSecs(seconds)); }
    // The machine sleeps: the wall clock moves on, the awake time does not.
    void suspendSeconds(qint64 seconds) { now_ = now_.addSecs(seconds); }

private:
    QDateTime now_;
    qint64 awakeMs_ = 1'000'000;
};

class MemorySettingsStore final : public SettingsStore {
public:
    std::optional<QString> read(const QString& key) const override;
    void write(const QString& key, const QString& text) override;
    bool flush() override {
        ++flushes;
        return writable;
    }

    QMap<QString, QString> values;
    QStringList writeOrder;
    int flushes = 0;
    bool writable = true; // false: flushing fails, as on a read-only settings file
};

// Answers every probe with the value of connected, on the next turn of the event loop.
class FakeProbe final : public ConnectionProbe {
public:
    void probe(QObject* context, std::function<void(bool)> answer) override;
    bool connected = true;
    int probes = 0;
};

class FakeShell final : public Shell {
public:
    bool openUrl(const QString& url) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    QString desktopFolder() const override { return desktop; }

    QString desktop;
    QStringList openedUrls;
    QList<QStringList> startedPrograms;
};

// One box the program showed.
struct ShownBox {
    enum Kind { Message, Question, Input, OpenFile, SaveFile } kind;
    QString text;
    QString title;
    BoxIcon icon = BoxIcon::None;
    FileDialogSetup file;
};

// Records every box and answers from queues; an empty queue answers Yes, cancel, or nothing.
class ScriptedDialogs final : public Dialogs {
public:
    void message(const QString& text, const QString& title, BoxIcon icon) override;
    bool question(const QString& text, const QString& title, BoxIcon icon) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    std::optional<QString> openFile(const FileDialogSetup& setup) override;
    std::optional<QString> saveFile(const FileDialogSetup& setup) override;

    QStringList messageTexts() const;

    QList<ShownBox> shown;
    std::deque<bool> questionAnswers;
    // A null QString() answers Cancel; QString("") is an empty answer.
    std::deque<QString> inputAnswers;
    std::deque<QString> fileAnswers;
    // Runs while a message box is "open", as timers run inside a real modal box.
    std::function<void(const QString&)> whileMessageOpen;
    // Runs while a question is "open" (the session may end under it).
    std::function<void(const QString&)> whileQuestionOpen;
};

class FakeProcessControl final : public ProcessControl {
public:
    void endProcess() override { ++ends; }
    int ends = 0;
};

class FakeSession final : public DesktopSession {
public:
    bool isEnding() const override { return ending; }
    bool hasNotificationArea() const override { return notificationArea; }
    void onEnding(std::function<void()> handler) override { endingHandler = std::move(handler); }
    bool ending = false;
    bool notificationArea = true;
    std::function<void()> endingHandler;
};

// Records every media control command and answers from tables: a command's result (0 when not
// listed) and its answer text.
class RecordingMci final : public Mci {
public:
    int send(const QString& command, QString* answer) override;
    QStringList commands;
    QMap<QString, int> results;
    // Results given once, before results: what a device reports once, as an early end.
    QMap<QString, int> onceResults;
    QMap<QString, QString> answers;
};

// Records the transport calls and takes its play state from the test.
class FakeMediaPlayer final : public MediaPlayer {
public:
    void setUrl(const QString& file) override;
    QString url() const override { return url_; }
    void play() override { calls << QStringLiteral("play"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void stop() override { calls << QStringLiteral("stop"); }
    void fastForward() override { calls << QStringLiteral("fastForward"); }
    void fastReverse() override { calls << QStringLiteral("fastReverse"); }
    PlayState playState() const override { return state_; }
    qint64 position() const override { return position_; }
    qint64 duration() const override { return duration_; }
    void setPosition(qint64 ms) override {
        calls << QStringLiteral("position %1").arg(ms);
        position_ = ms;
        Q_EMIT positionChanged(ms);
    }
    void setRate(double rate) override {
        rate_ = rate;
        Q_EMIT rateChanged(rate);
    }
    double rate() const override { return rate_; }
    QString title() const override { return {}; }
    // The media plays on to ms; a length of its own makes it known.
    void reachPosition(qint64 ms) {
        position_ = ms;
        Q_EMIT positionChanged(ms);
    }
    void setDuration(qint64 ms) {
        duration_ = ms;
        Q_EMIT durationChanged(ms);
    }
    // The media set last is open: its length is known.
    void finishLoading(qint64 durationMs) {
        setDuration(durationMs);
        Q_EMIT mediaLoaded();
    }
    // The control reports a new play state.
    void changeState(PlayState state);
    // Opening file reports reason as the control's error.
    void failToOpen(const QString& file, const QString& reason) {
        failingFile = file;
        openFailure = reason;
    }

    QStringList calls;
    QString failingFile;
    QString openFailure;

private:
    QString url_;
    PlayState state_ = Undefined;
    qint64 position_ = 0;
    qint64 duration_ = 0;
    double rate_ = 1.0;
};

// Records the power calls in order: "privilege check", "privilege N", "exit N", "hold", "release".
class FakePowerControl final : public PowerControl {
public:
    bool privilegeStepApplies() override {
        calls << QStringLiteral("privilege check");
        return privilegePlatform;
    }
    void enableShutdownPrivilege(unsigned flags) override {
        calls << QStringLiteral("privilege %1").arg(flags);
    }
    void exitWindows(unsigned flags) override {
        calls << QStringLiteral("exit %1").arg(flags);
        if (whenExiting)
            whenExiting();
    }
    void holdShutdown(bool hold) override {
        calls << (hold ? QStringLiteral("hold") : QStringLiteral("release"));
    }
    void onShutdownComing(std::function<void()> coming) override {
        shutdownComing = std::move(coming);
    }
    void onActionFailed(std::function<void(const QString&)> failed) override {
        actionFailed = std::move(failed);
    }

    bool privilegePlatform = true;
    QStringList calls;
    std::function<void()> shutdownComing;
    std::function<void(const QString&)> actionFailed;
    std::function<void()> whenExiting;
};

// Keeps every job it is given; the test reports progress and ends them by hand.
class FakeRecordingEncoder final : public RecordingEncoder {
public:
    struct Job {
        EncodingJob job;
        QPointer<QObject> context;
        Progress progress;
        Finished finished;
    };
    void start(const EncodingJob& job, QObject* context, Progress progress,
               Finished finished) override {
        jobs.push_back({job, context, std::move(progress), std::move(finished)});
    }
    // The last job has done percent.
    void report(int percent) {
        if (!jobs.empty() && jobs.back().context)
            jobs.back().progress(percent);
    }
    // The last job ends: made when error is empty, failed with error otherwise.
    void finish(const QString& error = {}) {
        if (!jobs.empty() && jobs.back().context)
            jobs.back().finished(error);
    }

    std::vector<Job> jobs;
};

// Records what it is asked and finishes when the test says; a recording "made" writes a small
// file at its path.
class FakeVoiceRecorder final : public VoiceRecorder {
public:
    bool record(const QString& path, qint64 lengthMs) override;
    bool play(const QString& path) override;
    void cancel() override;
    bool recording() const override { return !recordingPath_.isEmpty(); }
    bool playing() const override { return !playingPath_.isEmpty(); }
    QString problem() const override { return refusal; }

    // The recording under way ends: complete (its file written) or failed.
    void finishRecording();
    void failRecording(const QString& reason);
    void finishPlaying();
    void reportLevel(double level) { Q_EMIT levelChanged(level); }

    // "record PATH LENGTH", "play PATH", "cancel" (only when something was under way).
    QStringList calls;
    // Not empty: record and play refuse with this.
    QString refusal;

private:
    QString recordingPath_;
    QString playingPath_;
};

class FakeInstanceLock final : public InstanceLock {
public:
    bool anotherInstanceRunning() override { return otherRunning; }
    bool otherRunning = false;
};

// A platform of fakes; the typed pointers reach the fakes behind the interfaces.
struct FakePlatform {
    FakePlatform();
    Platform platform;
    FakeClock* clock;
    MemorySettingsStore* settings;
    FakeProbe* probe;
    FakeShell* shell;
    ScriptedDialogs* dialogs;
    FakeProcessControl* process;
    FakeSession* session;
    RecordingMci* mci;
    FakeMediaPlayer* mediaPlayer;
    FakePowerControl* power;
    FakeInstanceLock* instance;
    FakeRecordingEncoder* encoder;
    FakeVoiceRecorder* voiceRecorder;
};

} // namespace quillora::fakes
