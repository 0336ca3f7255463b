// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/second_ticker.h"
#include "shutdown/ui/shutdown_window.h"
#include "support/fakes.h"
#include "support/widgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillora;
using quillora::test::child;

namespace {

// One ordinary tick: a span of zero length ending at the given time.
PassedSeconds oneSecond(const QDateTime& now) {
    return PassedSeconds{now, now, false};
}

class ShutdownWindowTest : public ::testing::Test {
protected:
    // Every window in these tests opens at 10:49:30 unless a test moves the fake clock first.
    ShutdownWindowTest() { fake.clock->set(QDateTime(QDate(2026, 12, 15), QTime(10, 49, 30))); }
    // QPointer becomes null once the window is destroyed, so this delete is a no-op if the window
    // already went away.
    ~ShutdownWindowTest() override { delete window.data(); }

    // Replaces any earlier window with a new one built on the fakes. The tray and
    // beforePowerAction callbacks append to tray, so tests can check the order of tray events and
    // saves.
    ShutdownWindow& open() {
        delete window.data();
        window = new ShutdownWindow(
            ShutdownWindowServices{.clock = *fake.clock,
                                   .dialogs = *fake.dialogs,
                                   .power = *fake.power,
                                   .instance = *fake.instance,
                                   .process = *fake.process,
                                   .session = *fake.session,
                                   .dateTimeText = DateTimeText{QStringLiteral("yyyy-M-d")},
                                   .takeTraySlot =
                                       [this](QWidget* owner, QMenu* menu) {
                                           // Keeps the owner and menu the window hands over, for
                                           // the check that it handed over itself and its mnuTray
                                           // menu.
                                           trayWindow = owner;
                                           trayMenu = menu;
                                       },
                                   .moveToTray = [this] { tray << "to tray"; },
                                   .showFromTray = [this] { tray << "from tray"; },
                                   .removeTrayIcon = [this] { tray << "icon removed"; },
                                   .beforePowerAction = [this] { tray << "recording saved"; }});
        return *window;
    }
    // Looks up a combo box among the window's children by object name.
    QComboBox* box(const char* name) { return child<QComboBox>(window, name); }
    QPushButton* startButton() { return child<QPushButton>(window, "CmdStart"); }
    // Drives the model directly, with one zero-length tick per second at the fake clock's fixed
    // time, so no real time passes.
    void tickSeconds(int seconds) {
        for (int second = 0; second < seconds; ++second)
            window->model().tick(oneSecond(fake.clock->now()));
    }
    int exits() const { return static_cast<int>(fake.power->calls.filter("exit").size()); }

    fakes::FakePlatform fake;
    QPointer<ShutdownWindow> window;
    QWidget* trayWindow = nullptr;
    QMenu* trayMenu = nullptr;
    QStringList tray;
};

} // namespace

// At 10:49:30 the clock preset is 10:59:0, and the countdown preset is 30 minutes with 关机.
// Countdown mode (Option2) is checked, so the clock-mode boxes start disabled. Reopening at 23:55
// shows the preset wrapping to 0:05.
TEST_F(ShutdownWindowTest, LoadFillsTheListsAndPresetsBothModes) {
    ShutdownWindow& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("定时关机设置"));
    EXPECT_EQ(child<QGroupBox>(window, "Frame1")->title(),
              QStringLiteral("当前系统时间：2026-12-15 10:49:30"));
    EXPECT_EQ(box("CBoxHour")->count(), 24);
    EXPECT_EQ(box("CBoxHour2")->count(), 73);
    EXPECT_EQ(box("CBoxSec2")->count(), 60);
    EXPECT_EQ(box("Combo4")->itemText(2), QStringLiteral("注销"));
    EXPECT_EQ(box("CBoxHour")->currentText(), "10");
    EXPECT_EQ(box("CBoxMin")->currentText(), "59");
    EXPECT_EQ(box("CBoxSec")->currentText(), "0");
    EXPECT_EQ(box("CBoxMin2")->currentText(), "30");
    EXPECT_EQ(box("Combo5")->currentText(), QStringLiteral("关机"));
    EXPECT_TRUE(child<QRadioButton>(window, "Option2")->isChecked());
    EXPECT_FALSE(box("CBoxHour")->isEnabled());
    EXPECT_FALSE(box("Combo4")->isEnabled());
    EXPECT_EQ(trayWindow, window);
    EXPECT_EQ(trayMenu, child<QMenu>(window, "mnuTray"));
    EXPECT_TRUE(startButton()->text() == QStringLiteral("启动"));

    fake.clock->set(QDateTime(QDate(2026, 12, 15), QTime(23, 55, 0)));
    open();
    EXPECT_EQ(box("CBoxHour")->currentText(), "0");
    EXPECT_EQ(box("CBoxMin")->currentText(), "5");
}

// The default 30-minute countdown reads zero after 1800 ticks and fires the shutdown, "exit 5", on
// tick 1801. The options frame is disabled while armed.
TEST_F(ShutdownWindowTest, TheDefaultCountdownFires1801TicksAfterTheStart) {
    open();
    startButton()->click();
    EXPECT_TRUE(window->armed());
    EXPECT_EQ(window->information(), QStringLiteral("倒计时 0小时30分钟0秒后关机"));
    EXPECT_FALSE(child<QGroupBox>(window, "Frame1")->isEnabled());
    tickSeconds(1800);
    EXPECT_EQ(window->information(), QStringLiteral("倒计时 0小时0分钟0秒后关机"));
    EXPECT_EQ(exits(), 0);
    tickSeconds(1);
    EXPECT_EQ(fake.power->calls.last(), "exit 5");
    EXPECT_EQ(tray.last(), "recording saved"); // the recorder's file is safe first
    tickSeconds(100);
    EXPECT_EQ(exits(), 1); // below zero it never fires again
}

// Starting normalises the empty hour box to "0". A countdown of zero then fires the restart on the
// first tick.
TEST_F(ShutdownWindowTest, ZeroFiresOnTheFirstTickAndAnEmptyHourCountsAsZero) {
    open();
    box("CBoxHour2")->setCurrentText("");
    box("CBoxMin2")->setCurrentText("0");
    box("CBoxSec2")->setCurrentText("0");
    box("Combo5")->setCurrentText(QStringLiteral("重启"));
    startButton()->click();
    EXPECT_EQ(box("CBoxHour2")->currentText(), "0");
    tickSeconds(1);
    EXPECT_EQ(fake.power->calls.last(), "exit 6");
}

// After three of five seconds, cancel re-enables the options. The restart counts all five seconds
// again, so it fires on the sixth tick and not the third.
TEST_F(ShutdownWindowTest, CancelClearsAndARestartCountsTheFullTimeAgain) {
    open();
    box("CBoxMin2")->setCurrentText("0");
    box("CBoxSec2")->setCurrentText("5");
    startButton()->click();
    tickSeconds(3);
    startButton()->click(); // 取消
    EXPECT_FALSE(window->armed());
    EXPECT_TRUE(window->information().isEmpty());
    EXPECT_TRUE(child<QGroupBox>(window, "Frame1")->isEnabled());
    startButton()->click();
    tickSeconds(5);
    EXPECT_EQ(exits(), 0);
    tickSeconds(1);
    EXPECT_EQ(exits(), 1);
}

// Choosing Option1 enables the clock boxes and disables the countdown boxes; the seconds box keeps
// its preset 0. Log off fires at 14:05:00 and again on the next day at 14:05:00.
TEST_F(ShutdownWindowTest, ClockModeFiresOnItsSecondAndAgainTheNextDay) {
    open();
    child<QRadioButton>(window, "Option1")->click();
    EXPECT_TRUE(box("CBoxHour")->isEnabled());
    EXPECT_FALSE(box("CBoxHour2")->isEnabled());
    box("CBoxHour")->setCurrentText("14");
    box("CBoxMin")->setCurrentText("5");
    box("Combo4")->setCurrentText(QStringLiteral("注销"));
    startButton()->click();
    EXPECT_EQ(window->information(), QStringLiteral("注销时间为：14:5:0"));
    const QDate today(2026, 12, 15);
    window->model().tick(oneSecond(QDateTime(today, QTime(14, 4, 59))));
    EXPECT_EQ(exits(), 0);
    window->model().tick(oneSecond(QDateTime(today, QTime(14, 5, 0))));
    EXPECT_EQ(fake.power->calls.last(), "exit 4");
    window->model().tick(oneSecond(QDateTime(today.addDays(1), QTime(14, 5, 0))));
    EXPECT_EQ(exits(), 2);
}

// Each refused start shows one message, so two bad entries give two.
TEST_F(ShutdownWindowTest, TypedHoursBeyondTheCountOrNotANumberAreRefused) {
    open();
    for (const char* typed : {"40000", "3x"}) {
        box("CBoxHour2")->setCurrentText(QString::fromUtf8(typed));
        startButton()->click();
        EXPECT_FALSE(window->armed()) << typed;
    }
    EXPECT_EQ(fake.dialogs->messageTexts().size(), 2);
    // Typing lets digits and Backspace through only.
    QLineEdit* hours = box("CBoxHour2")->lineEdit();
    hours->clear();
    // The letter and the minus sign are dropped, so typing 1 a 2 - leaves "12".
    for (const auto& [key, text] :
         {std::pair{Qt::Key_1, "1"}, {Qt::Key_A, "a"}, {Qt::Key_2, "2"}, {Qt::Key_Minus, "-"}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QCoreApplication::sendEvent(hours, &press);
    }
    EXPECT_EQ(hours->text(), "12");
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QCoreApplication::sendEvent(hours, &backspace);
    EXPECT_EQ(hours->text(), "1");
}

// An idle window closes without a question. When armed, answering no keeps the window open.
// Minimising sends it to the tray. The tray's exit question omits the advice to minimise, and
// answering no removes the icon and puts the window back in the tray. When the session is ending,
// the window closes without asking.
TEST_F(ShutdownWindowTest, CloseQuestionsWhileArmedOnlyAndTheTrayOnNo) {
    open().show();
    EXPECT_TRUE(window->close()); // idle: no question
    EXPECT_TRUE(fake.dialogs->shown.isEmpty());

    open().show();
    startButton()->click();
    fake.dialogs->questionAnswers = {false};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(fake.dialogs->shown.last().text,
              QStringLiteral(
                  "你已设置定时关机。关闭将使定时设置失效。\r建议你将窗口最小化。确定要关闭吗？"));
    EXPECT_EQ(fake.dialogs->shown.last().icon, BoxIcon::Question);

    window->showMinimized();
    EXPECT_EQ(tray.last(), "to tray");
    tray.clear();
    fake.dialogs->questionAnswers = {false};
    child<QAction>(window, "mnuTrayexit")->trigger();
    EXPECT_EQ(fake.dialogs->shown.last().text,
              QStringLiteral("你已设置定时关机。关闭将使定时设置失效。确定要关闭吗？"));
    EXPECT_EQ(tray, (QStringList{"icon removed", "to tray"}));

    fake.session->ending = true; // a session ending is never held up
    EXPECT_TRUE(window->close());
}

// When another instance is running, the window shows one warning titled 警告, ends the process once
// and stops loading, so the hour list stays empty.
TEST_F(ShutdownWindowTest, ASecondInstanceIsWarnedAndEnds) {
    fake.instance->otherRunning = true;
    open();
    EXPECT_EQ(fake.dialogs->messageTexts(), QStringList{QStringLiteral("程序已经启动")});
    EXPECT_EQ(fake.dialogs->shown.front().title, QStringLiteral("警告"));
    EXPECT_EQ(fake.process->ends, 1);
    EXPECT_EQ(box("CBoxHour")->count(), 0); // no further load step ran
}

// In clock mode the preset is 10:59:0 because the fake clock reads 10:49:30, so a tick at 10:59:00
// fires. A failure reported through the fake's callback disarms the timer, re-enables the options,
// shows "<action>未能执行" and a message with the reason. A minimised window is shown from the tray
// first.
TEST_F(ShutdownWindowTest, ARefusedActionStopsTheTimerAndSaysWhyInView) {
    struct Case {
        bool clockMode;
        bool minimised;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.clockMode);
        open();
        tray.clear();
        fake.dialogs->shown.clear();
        if (c.clockMode) {
            child<QRadioButton>(window, "Option1")->click();
            box("Combo4")->setCurrentText(QStringLiteral("注销"));
        } else {
            box("CBoxMin2")->setCurrentText("0");
        }
        startButton()->click();
        if (c.minimised)
            window->hide(); // in the notification area
        else
            window->show();
        if (c.clockMode)
            window->model().tick(oneSecond(QDateTime(QDate(2026, 12, 15), QTime(10, 59, 0))));
        else
            tickSeconds(1);
        ASSERT_EQ(exits(), 1);
        // The window is expected to have registered a failure callback with the power control by
        // now.
        ASSERT_TRUE(fake.power->actionFailed);

        fake.power->actionFailed(QStringLiteral("Access denied"));
        const QString action = c.clockMode ? QStringLiteral("注销") : QStringLiteral("关机");
        EXPECT_FALSE(window->armed());
        EXPECT_TRUE(child<QGroupBox>(window, "Frame1")->isEnabled());
        EXPECT_EQ(window->information(), action + QStringLiteral("未能执行"));
        EXPECT_EQ(fake.dialogs->messageTexts(),
                  QStringList{action + QStringLiteral("未能执行：Access denied")});
        EXPECT_EQ(tray.contains("from tray"), c.minimised);
        // Clears the calls so that the next case's exit count starts from zero.
        fake.power->calls.clear();
    }
    // A closed window hears no more of the power control.
    delete window.data();
    // Deleting the window is expected to clear the callback it registered with the power control.
    EXPECT_FALSE(fake.power->actionFailed);
}

// The assertion that frame and client size differ makes sure the centring check measures the frame
// and not only the client area. The centre may differ by one pixel from rounding.
TEST_F(ShutdownWindowTest, TheFirstShowingCentresTheWindowByItsFrame) {
    ShutdownWindow& w = open();
    w.show();
    ASSERT_TRUE(w.isVisible());
    ASSERT_NE(w.frameGeometry().size(), w.size()) << "the platform draws no frame";
    const QPoint screenCentre = w.screen()->geometry().center();
    EXPECT_NEAR(w.frameGeometry().center().x(), screenCentre.x(), 1);
    EXPECT_NEAR(w.frameGeometry().center().y(), screenCentre.y(), 1);
}

// Escape asks the same close question as the close button. Answering no keeps the window visible,
// and answering yes closes it.
TEST_F(ShutdownWindowTest, EscClosesTheWindowAsItsCloseButtonDoesWithItsQuestion) {
    open().show();
    startButton()->click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    fake.dialogs->questionAnswers = {false};
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_FALSE(fake.dialogs->shown.isEmpty());
    EXPECT_TRUE(fake.dialogs->shown.last().text.startsWith(
        QStringLiteral("你已设置定时关机。关闭将使定时设置失效。")));
    EXPECT_TRUE(window->isVisible());

    fake.dialogs->questionAnswers = {true};
    QTest::keyClick(window, Qt::Key_Escape);
    // Checks the QPointer first, because the window may have been destroyed on closing rather than
    // only hidden.
    EXPECT_FALSE(window && window->isVisible());
}
