// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fakes/fakes.h"

#include <QFile>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace quillora::fakes {

namespace {

// Takes the next scripted answer. An empty queue and a queued null QString both give nullopt,
// which stands for Cancel, while an empty non-null QString is returned as an answer.
std::optional<QString> popAnswer(std::deque<QString>& answers) {
    QString answer;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    if (answer.isNull())
        return std::nullopt;
    return std::make_optional(answer);
}

} // namespace

std::optional<QString> MemorySettingsStore::read(const QString& key) const {
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

// writeOrder keeps every write, duplicates included, so tests can check the order of writes even
// though values holds only the last text for each key.
void MemorySettingsStore::write(const QString& key, const QString& text) {
    values.insert(key, text);
    writeOrder << key;
}

// connected is read at call time, so changing it afterwards does not alter this answer. The
// QPointer drops the answer if context is destroyed before the zero-delay timer fires, as the
// interface requires.
void FakeProbe::probe(QObject* context, std::function<void(bool)> answer) {
    ++probes;
    const bool result = connected;
    QPointer<QObject> guard(context);
    QTimer::singleShot(0, [guard, answer = std::move(answer), result] {
        if (guard)
            answer(result);
    });
}

bool FakeShell::openUrl(const QString& url) {
    openedUrls << url;
    return true;
}

bool FakeShell::startProgram(const QString& program, const QStringList& arguments) {
    startedPrograms << (QStringList{program} + arguments);
    return true;
}

void ScriptedDialogs::message(const QString& text, const QString& title, BoxIcon icon) {
    // The box is recorded before the hook runs, so whileMessageOpen already finds it in shown.
    shown << ShownBox{ShownBox::Message, text, title, icon, {}};
    if (whileMessageOpen)
        whileMessageOpen(text);
}

bool ScriptedDialogs::question(const QString& text, const QString& title, BoxIcon icon) {
    shown << ShownBox{ShownBox::Question, text, title, icon, {}};
    if (whileQuestionOpen)
        whileQuestionOpen(text);
    // With no scripted answer, the result is Yes, which is the real box's default.
    if (questionAnswers.empty())
        return true;
    const bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::input(const QString& prompt, const QString& title,
                                              const QString& defaultText) {
    // The input box has no file setup of its own; its default text is carried in setup.fileName so
    // that tests can read it from ShownBox.
    FileDialogSetup setup;
    setup.fileName = defaultText;
    shown << ShownBox{ShownBox::Input, prompt, title, BoxIcon::None, setup};
    return popAnswer(inputAnswers);
}

std::optional<QString> ScriptedDialogs::openFile(const FileDialogSetup& setup) {
    // Open and save dialogs share fileAnswers and take their answers in the order the dialogs
    // appear.
    shown << ShownBox{ShownBox::OpenFile, {}, setup.title, BoxIcon::None, setup};
    return popAnswer(fileAnswers);
}

std::optional<QString> ScriptedDialogs::saveFile(const FileDialogSetup& setup) {
    shown << ShownBox{ShownBox::SaveFile, {}, setup.title, BoxIcon::None, setup};
    return popAnswer(fileAnswers);
}

QStringList ScriptedDialogs::messageTexts() const {
    QStringList texts;
    for (const ShownBox& box : shown)
        if (box.kind == ShownBox::Message)
            texts << box.text;
    return texts;
}

// Every command is logged, and answer gets the table's text, or an empty string when the command
// is not listed. An onceResults entry is removed when it is used, so the same command afterwards
// falls through to results, or to 0.
int RecordingMci::send(const QString& command, QString* answer) {
    commands << command;
    if (answer)
        *answer = answers.value(command);
    if (onceResults.contains(command))
        return onceResults.take(command);
    return results.value(command, 0);
}

FakePlatform::FakePlatform() {
    // Each fake is created and its typed pointer kept before ownership moves into platform; the
    // pointers reach objects that platform owns.
    auto fakeClock = std::make_unique<FakeClock>();
    auto fakeSettings = std::make_unique<MemorySettingsStore>();
    auto fakeProbe = std::make_unique<FakeProbe>();
    auto fakeShell = std::make_unique<FakeShell>();
    auto fakeDialogs = std::make_unique<ScriptedDialogs>();
    auto fakeProcess = std::make_unique<FakeProcessControl>();
    auto fakeSession = std::make_unique<FakeSession>();
    auto fakeMci = std::make_unique<RecordingMci>();
    auto fakePlayer = std::make_unique<FakeMediaPlayer>();
    mediaPlayer = fakePlayer.get();
    clock = fakeClock.get();
    settings = fakeSettings.get();
    probe = fakeProbe.get();
    shell = fakeShell.get();
    dialogs = fakeDialogs.get();
    process = fakeProcess.get();
    session = fakeSession.get();
    mci = fakeMci.get();
    platform.clock = std::move(fakeClock);
    platform.settings = std::move(fakeSettings);
    platform.probe = std::move(fakeProbe);
    platform.shell = std::move(fakeShell);
    platform.dialogs = std::move(fakeDialogs);
    platform.process = std::move(fakeProcess);
    platform.session = std::move(fakeSession);
    platform.mci = std::move(fakeMci);
    platform.mediaPlayer = std::move(fakePlayer);
    auto fakePower = std::make_unique<FakePowerControl>();
    power = fakePower.get();
    platform.power = std::move(fakePower);
    auto fakeInstance = std::make_unique<FakeInstanceLock>();
    instance = fakeInstance.get();
    platform.instance = std::move(fakeInstance);
    auto fakeEncoder = std::make_unique<FakeRecordingEncoder>();
    encoder = fakeEncoder.get();
    platform.encoder = std::move(fakeEncoder);
    auto fakeVoice = std::make_unique<FakeVoiceRecorder>();
    voiceRecorder = fakeVoice.get();
    platform.voiceRecorder = std::move(fakeVoice);
}

bool FakeVoiceRecorder::record(const QString& path, qint64 lengthMs) {
    // Any recording or playback under way is cancelled first, so "cancel" is logged before
    // "record". A refusal still logs the call but starts nothing.
    cancel();
    calls << QStringLiteral("record %1 %2").arg(path).arg(lengthMs);
    if (!refusal.isEmpty())
        return false;
    recordingPath_ = path;
    return true;
}

bool FakeVoiceRecorder::play(const QString& path) {
    cancel();
    calls << QStringLiteral("play ") + path;
    if (!refusal.isEmpty())
        return false;
    playingPath_ = path;
    return true;
}

void FakeVoiceRecorder::cancel() {
    // "cancel" is logged only when something was active; clearing both paths ends recording and
    // playback alike.
    if (recording() || playing())
        calls << QStringLiteral("cancel");
    recordingPath_.clear();
    playingPath_.clear();
}

void FakeVoiceRecorder::finishRecording() {
    // The path is taken and cleared before the signal, so recording() is already false in
    // connected slots. The four-byte file is written only if it opens, but recorded is emitted
    // either way.
    const QString path = std::exchange(recordingPath_, QString());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("RIFF");
    Q_EMIT recorded(path);
}

void FakeVoiceRecorder::failRecording(const QString& reason) {
    recordingPath_.clear();
    Q_EMIT recordingFailed(reason);
}

void FakeVoiceRecorder::finishPlaying() {
    playingPath_.clear();
    Q_EMIT playingEnded();
}

void FakeMediaPlayer::setUrl(const QString& file) {
    calls << QStringLiteral("URL ") + file;
    // A file marked by failToOpen emits mediaError and leaves url_ unchanged; the call is logged
    // all the same.
    if (file == failingFile) {
        Q_EMIT mediaError(openFailure);
        return;
    }
    url_ = file;
}

void FakeMediaPlayer::changeState(PlayState state) {
    // The state is stored before the signal, so slots that call playState() see the new value.
    state_ = state;
    Q_EMIT playStateChanged(state);
}

} // namespace quillora::fakes
