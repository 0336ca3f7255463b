// SPDX-License-Identifier: GPL-3.0-or-later
// However a take is stopped, it waits to be saved, on the recorder of the window the user works
// in, and nothing gives it up without asking first. The program's two recorders are both here:
// the main window's, made first, and the offline window's, which stands in for it without a
// connection and hands back when the connection returns.
#include "platform/fakes/fakes.h"
#include "platform/mci/mci.h"
#include "product/titles.h"
#include "recording/core/capture_control.h"
#include "recording/core/recorder_model.h"
#include "recording/core/recording_names.h"
#include "recording/core/recording_settings_model.h"
#include "recording/core/user_asker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace quillora;

namespace {

const QString kUnsavedLossQuestion =
    QStringLiteral("你刚才的录音还没有保存，继续将导致数据丢失！继续吗？");

// The capture device as the recorders see it: the fake's record of commands, a mode that follows
// record and stop, and saves that fail when told to.
class Device final : public Mci {
public:
    explicit Device(fakes::RecordingMci& log) : log_(log) {}
    int send(const QString& command, QString* answer) override {
        if (command == QLatin1String("record capture"))
            mode_ = QStringLiteral("recording");
        else if (command == QLatin1String("stop capture"))
            mode_ = QStringLiteral("stopped");
        const int result = log_.send(command, answer);
        if (command == QLatin1String("status capture mode") && answer)
            *answer = mode_;
        if (failSaves && command.startsWith(QLatin1String("save capture ")))
            return mci::kFileNotSaved;
        return result;
    }
    bool failSaves = false;

private:
    fakes::RecordingMci& log_;
    QString mode_ = QStringLiteral("stopped");
};

// The two recorders on one device, one settings record and one asker, as in the program.
struct TwoRecorders {
    TwoRecorders() {
        captureControl.reportThrough(&asker);
        fake.clock->set(QDateTime(QDate(2009, 3, 15), QTime(14, 5, 0)));
        fake.mci->answers["status capture position"] = "61000"; // every take holds sound
        settings.startTime = fake.clock->now().addSecs(900);
        settings.stopTime = settings.startTime.addSecs(900);
        main = make(RecorderWindowKind::Main);
        offline = make(RecorderWindowKind::Offline);
    }

    std::unique_ptr<RecorderModel> make(RecorderWindowKind kind) {
        return std::make_unique<RecorderModel>(
            RecorderServices{.captureControl = captureControl,
                             .settings = settings,
                             .settingsModel = settingsModel,
                             .store = *fake.settings,
                             .clock = *fake.clock,
                             .asker = asker,
                             .dateTimeText = form,
                             .recordingsFolder = QStringLiteral("/program/录音文件"),
                             .spoolFolder = spools.path(),
                             .encoder = *fake.encoder},
            kind);
    }

    static void settle() {
        for (int turn = 0; turn < 6; ++turn)
            QCoreApplication::processEvents();
    }
    // One round of both monitors, the main window's first, as their timers were started; the
    // offline window's first where the test says so.
    void tickBoth(bool offlineFirst = false) {
        for (RecorderModel* model : offlineFirst ? std::array{offline.get(), main.get()}
                                                 : std::array{main.get(), offline.get()})
            model->tick();
        settle();
    }
    void armProgrammedRecording() {
        settings.automaticSave = false;
        settingsModel.chooseProgrammedRecording();
    }
    void passTheStart(bool offlineFirst = false) {
        fake.clock->set(settings.startTime.addSecs(1));
        tickBoth(offlineFirst);
        tickBoth(offlineFirst);
    }
    void passTheStop(bool offlineFirst = false) {
        fake.clock->set(settings.stopTime.addSecs(1));
        tickBoth(offlineFirst);
        tickBoth(offlineFirst);
    }
    // Everything sent since the last record command.
    QStringList sinceTheTakeBegan() const {
        const QStringList& sent = fake.mci->commands;
        return sent.mid(sent.lastIndexOf(QStringLiteral("record capture")) + 1);
    }
    // The program's own order: the main window is made first; without a connection the offline
    // window stands in for it, and the main window takes over again once the connection is back.
    void standIn() { offline->takeOver(*main); }
    void handBack() { main->takeOver(*offline); }
    void record(RecorderModel& model) {
        model.record();
        settle();
        tickBoth();
    }
    void settingsWhileRecording(RecorderModel& model) {
        fake.dialogs->questionAnswers = {true}; // 是 to "你正在录音，继续将导致录音停止！继续吗？"
        model.openSettings();
        settle();
        tickBoth();
    }

    QTemporaryDir spools;
    fakes::FakePlatform fake;
    Device device{*fake.mci};
    RecordingSettings settings;
    CaptureControl captureControl{device, settings};
    DeferredAsker asker{*fake.dialogs, QStringLiteral("岚舟网络收音机"), kApplicationTitle};
    DateTimeText form{QStringLiteral("yyyy-M-d")};
    RecordingSettingsModel settingsModel{RecordingSettingsServices{.captureControl = captureControl,
                                                                   .settings = settings,
                                                                   .clock = *fake.clock,
                                                                   .asker = asker,
                                                                   .dateTimeText = form}};
    std::unique_ptr<RecorderModel> main;
    std::unique_ptr<RecorderModel> offline;
};

struct StopPath {
    const char* what;
    // Records and stops one take the path's way; returns the recorder it must wait on.
    std::function<RecorderModel&(TwoRecorders&)> run;
};

const std::vector<StopPath> kStopPaths = {
    {"设置's question, offline window",
     [](TwoRecorders& f) -> RecorderModel& {
         f.standIn();
         f.record(*f.offline);
         f.settingsWhileRecording(*f.offline);
         return *f.offline;
     }},
    {"设置's question, main window",
     [](TwoRecorders& f) -> RecorderModel& {
         f.record(*f.main);
         f.settingsWhileRecording(*f.main);
         return *f.main;
     }},
    {"programmed stop without automatic save, offline window standing in",
     [](TwoRecorders& f) -> RecorderModel& {
         f.standIn();
         f.armProgrammedRecording();
         f.passTheStart();
         f.passTheStop();
         return *f.offline;
     }},
    {"定时2's save before a power action fails, offline window standing in",
     [](TwoRecorders& f) -> RecorderModel& {
         f.standIn();
         f.record(*f.offline);
         f.device.failSaves = true;
         // The registry asks both recorders, the main window's first.
         for (RecorderModel* model : {f.main.get(), f.offline.get()})
             if (model->saveBeforePowerAction())
                 break;
         f.settle();
         f.device.failSaves = false;
         f.tickBoth();
         return *f.offline;
     }},
    {"hand-over while a programmed recording runs, then its stop",
     [](TwoRecorders& f) -> RecorderModel& {
         f.standIn();
         f.armProgrammedRecording();
         f.passTheStart();
         f.handBack();
         // The offline window, hidden now, still ticks: here before the main window.
         f.passTheStop(true);
         return *f.main;
     }},
};

} // namespace

namespace {

// The take that path stopped waits on holder; Record and Reset ask before they lose it, No keeps
// it, and it saves. (Closing asks too: the window passes recordingWaiting() to its question.)
void expectTheTakeWaits(TwoRecorders& r, RecorderModel& holder) {
    RecorderModel& other = &holder == r.main.get() ? *r.offline : *r.main;
    fakes::ScriptedDialogs& dialogs = *r.fake.dialogs;
    const QStringList& sent = r.fake.mci->commands;

    ASSERT_EQ(sent.count("record capture"), 1);
    EXPECT_TRUE(sent.contains("stop capture"));
    EXPECT_TRUE(holder.recordingWaiting());
    EXPECT_FALSE(other.recordingWaiting()) << "the take waits on a window nobody sees";
    if (holder.kind() == RecorderWindowKind::Offline) {
        EXPECT_TRUE(holder.saveEnabled());
    }
    EXPECT_FALSE(holder.stopEnabled());
    // The device still holds the take, and nothing said it ended on its own.
    EXPECT_FALSE(r.sinceTheTakeBegan().contains("close all"));
    EXPECT_FALSE(dialogs.messageTexts().join('|').contains(QStringLiteral("意外停止")));

    const std::function<void()> discards[] = {[&] { holder.record(); }, [&] { holder.reset(); }};
    for (const auto& discard : discards) {
        dialogs.shown.clear();
        dialogs.questionAnswers = {false};
        discard();
        TwoRecorders::settle();
        ASSERT_EQ(dialogs.shown.size(), 1) << "discarded without a question";
        EXPECT_EQ(dialogs.shown.front().text, kUnsavedLossQuestion);
        EXPECT_EQ(sent.count("record capture"), 1);
        EXPECT_FALSE(r.sinceTheTakeBegan().contains("close all"));
        EXPECT_TRUE(holder.recordingWaiting());
    }

    dialogs.fileAnswers = {QStringLiteral("/music/kept.wav")};
    holder.saveRecording();
    TwoRecorders::settle();
    EXPECT_EQ(sent.last(), "save capture /music/kept.wav");
    EXPECT_FALSE(holder.recordingWaiting());
}

} // namespace

TEST(TakeStoppedAnyWay, ItWaitsToBeSavedAndEveryLaterDiscardAsksFirst) {
    for (const StopPath& path : kStopPaths) {
        SCOPED_TRACE(path.what);
        TwoRecorders recorders;
        expectTheTakeWaits(recorders, path.run(recorders));
    }
}

namespace {
class HandedOver : public ::testing::Test, protected TwoRecorders {};
} // namespace

// The recorder that handed over shows the device and does nothing else: no programmed step, no
// save before a power action, no end of a recording that is not its own.
TEST_F(HandedOver, TheRecorderThatHandedOverRunsNoStepOfItsOwn) {
    standIn();
    armProgrammedRecording();
    passTheStart(); // the main window's monitor ticks first, as at a start without a connection
    EXPECT_EQ(fake.mci->commands.count("record capture"), 1);
    EXPECT_EQ(main->deviceMode(), DeviceMode::Recording);
    EXPECT_FALSE(main->stopEnabled());
    EXPECT_TRUE(offline->stopEnabled());

    EXPECT_FALSE(main->saveBeforePowerAction());
    EXPECT_FALSE(fake.mci->commands.contains("stop capture"));

    settings.automaticSave = true;
    passTheStop();
    EXPECT_EQ(fake.mci->commands.filter("save capture").size(), 1);
    EXPECT_TRUE(fake.mci->commands.filter("save capture")
                    .front()
                    .contains(QStringLiteral("/program/录音文件/") + kOfflineRecordingPrefix));
    EXPECT_EQ(fake.dialogs->messageTexts().size(), 1);
}

// A take handed over while it is being encoded, or after an encoding failed: the outcome reaches
// the recorder that holds it now, and the copy kept for the failed try goes once it is saved.
TEST_F(HandedOver, AnEncodingAndItsKeptCopyGoWithTheTake) {
    for (const bool encodingFails : {false, true}) {
        SCOPED_TRACE(encodingFails ? "the encoding fails" : "the encoding succeeds");
        TwoRecorders r;
        r.standIn();
        r.record(*r.offline);
        r.offline->stop();
        r.fake.dialogs->fileAnswers = {QStringLiteral("/music/news.mp3")};
        r.offline->saveRecording();
        settle();
        ASSERT_EQ(r.fake.encoder->jobs.size(), 1u);
        const QString staged = r.fake.encoder->jobs.back().job.capture;
        QFile(staged).open(QIODevice::WriteOnly); // the device's copy, as the fake made none
        r.fake.encoder->report(40);
        r.handBack();
        EXPECT_EQ(r.main->savingText(), QStringLiteral("正在保存 40%"));

        r.fake.encoder->finish(encodingFails ? QStringLiteral("磁盘已满") : QString());
        settle();
        EXPECT_TRUE(r.main->savingText().isEmpty());
        EXPECT_FALSE(r.offline->recordingWaiting());
        EXPECT_EQ(r.main->recordingWaiting(), encodingFails);
        if (encodingFails) {
            r.fake.dialogs->fileAnswers = {QStringLiteral("/music/C.wav")};
            r.main->saveRecording();
            settle();
            EXPECT_EQ(r.fake.mci->commands.last(), "save capture /music/C.wav");
            EXPECT_FALSE(r.main->recordingWaiting());
        }
        EXPECT_FALSE(QFile::exists(staged));
    }
}

namespace {
class WaitingTake : public ::testing::Test, protected TwoRecorders {};
} // namespace

// A programmed recording that starts while a take waits asks nobody: before its new device makes
// way for it, the waiting take is copied among the spools, where the next start offers it.
TEST_F(WaitingTake, AProgrammedStartKeepsItAmongTheSpoolsForTheNextStart) {
    record(*main);
    main->stop(); // its save dialog is cancelled
    settle();
    ASSERT_TRUE(main->recordingWaiting());
    armProgrammedRecording();
    passTheStart();

    const QStringList& sent = fake.mci->commands;
    ASSERT_EQ(sent.count("record capture"), 2);
    const QStringList keptBeforeTheNewDevice =
        sent.mid(0, sent.lastIndexOf(QStringLiteral("close all"))).filter("save capture ");
    ASSERT_EQ(keptBeforeTheNewDevice.size(), 1);
    EXPECT_TRUE(keptBeforeTheNewDevice.front().startsWith(
        QStringLiteral("save capture ") + QDir(spools.path()).filePath("capture-saving-")));
}
