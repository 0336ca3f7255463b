/*
 * Drives the schedule window end to end with a fake clock, fake dialogs, a recording host and a
 * temporary folder for the schedule file. The fixture builds and loads the window at a fixed time
 * just before 11:00. Tests then add plans through the window's own boxes and add button and read
 * them back through schedule(). They check the dialogs shown, the host calls made and the file
 * written on close. Dialog answers are queued on the fake before the action that asks. Ticks are
 * driven by calling RunScheduleTick directly, and mouse events are sent straight to the list's
 * viewport.
 */
#include "platform/fakes/fakes.h"
#include "schedule/listening_host.h"
#include "schedule/plan_editor.h"
#include "schedule/schedule_window.h"
#include "skin/skinner.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Reports a fixed main-window frame for placement checks and records each show, start and stop
// call, in order, in calls.
class FakeHost final : public ListeningHost {
public:
    QRect mainWindowFrame() override { return QRect(600, 200, 326, 349); }
    void showMainWindow() override { calls << QStringLiteral("show"); }
    void startListening() override { calls << QStringLiteral("start"); }
    void stopListening() override { calls << QStringLiteral("stop"); }
    QStringList calls;
};

class ScheduleWindow : public ::testing::Test {
protected:
    // The clock is set before construction and Form_Load because loading reads it for the time
    // label and the proposed start. The window deletes itself on close, so it is held in a
    // QPointer. The destructor deletes it only while it is still alive, since deleting the null
    // pointer left by a closed window does nothing.
    ScheduleWindow() {
        fake.clock->set(QDateTime(QDate(2026, 12, 15), QTime(10, 59, 55)));
        window = new frmDingshishouting(
            ScheduleWindowServices{*fake.clock, *fake.dialogs, host, skin, DateTimeText{"yyyy/M/d"},
                                   folder.filePath(QStringLiteral("ZarudEdad.ini"))});
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->Form_Load();
    }
    ~ScheduleWindow() override { delete window.data(); }

    // Fills the five boxes as a user would, then presses add. Validation runs inside
    // CmdAddItem_Click, so a refused plan leaves a message in the fake dialogs instead of a row.
    void add(const char* hour, const char* minute, const char* second, const char* duration,
             const char* station) {
        window->CBoxHour->setCurrentText(QString::fromUtf8(hour));
        window->CBoxMin->setCurrentText(QString::fromUtf8(minute));
        window->CBoxSec->setCurrentText(QString::fromUtf8(second));
        window->CBoxShiChang->setCurrentText(QString::fromUtf8(duration));
        window->CBoxDiantai->setCurrentText(QString::fromUtf8(station));
        window->CmdAddItem_Click();
    }

    // Reads the plans from the schedule rather than from the list widget, as start, end and
    // station joined by '|'.
    QStringList rows() const {
        QStringList texts;
        const ListeningSchedule& schedule = window->schedule();
        for (int row = 0; row < schedule.rowCount(); ++row) {
            const ListeningPlan plan = schedule.plan(row);
            texts << plan.StartText + QLatin1Char('|') + plan.EndText + QLatin1Char('|') +
                         plan.StationName;
        }
        return texts;
    }

    // Clears the selection first so earlier selections do not leak into a test. The current row is
    // set on its own, before the selected rows are marked.
    void select(std::initializer_list<int> selected, int current) {
        window->ListView1->clearSelection();
        window->ListView1->setCurrentItem(window->ListView1->topLevelItem(current));
        for (int row : selected)
            window->ListView1->topLevelItem(row)->setSelected(true);
    }

    // Returns "missing" rather than empty bytes when the file cannot be opened, so an absent file
    // never passes for an empty schedule.
    QByteArray scheduleFile() {
        QFile file(folder.filePath(QStringLiteral("ZarudEdad.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    }

    // These are members, so the destructor body deletes the window that refers to them before any
    // of them are destroyed.
    fakes::FakePlatform fake;
    FakeHost host;
    Skinner skin;
    QTemporaryDir folder;
    QPointer<frmDingshishouting> window;
};

} // namespace

// Loading fills 24 hours, 60 minutes, 16 durations and 35 stations and proposes 11:01:00, because
// 11:00:00 is only five seconds after 10:59:55. It skins the window and places it with its top at
// the main window's top and its right edge at the main window's left edge, 600. The window stays
// hidden until shown.
TEST_F(ScheduleWindow, LoadFillsTheBoxesAndProposesTheNextWholeMinute) {
    EXPECT_EQ(window->CBoxHour->count(), 24);
    EXPECT_EQ(window->CBoxMin->count(), 60);
    EXPECT_EQ(window->CBoxShiChang->count(), 16);
    EXPECT_EQ(window->CBoxShiChang->currentText(), QStringLiteral("不确定"));
    EXPECT_EQ(window->CBoxDiantai->count(), 35);
    EXPECT_EQ(window->CBoxDiantai->currentText(), QStringLiteral("环球资讯"));
    EXPECT_EQ(window->CBoxHour->currentText(), "11");
    EXPECT_EQ(window->CBoxMin->currentText(), "01");
    EXPECT_EQ(window->CBoxSec->currentText(), "00");
    EXPECT_EQ(window->时间标签->text(), "2026/12/15 10:59:55");
    EXPECT_EQ(window->ListView1->headerItem()->text(2), QStringLiteral("电台名称"));
    EXPECT_TRUE(skin.isSkinned(window));
    EXPECT_EQ(window->y(), 200);
    EXPECT_EQ(window->x() + window->width(), 600);
    EXPECT_FALSE(window->isVisible());
}

// With the main window at x 10, placing this window to its left would push it off-screen. It is
// moved to x 0 or more while keeping the main window's top and height.
TEST_F(ScheduleWindow, AWindowThatWouldStandOffTheScreenIsBroughtBack) {
    struct LeftEdgeHost final : ListeningHost {
        QRect mainWindowFrame() override { return QRect(10, 200, 326, 349); }
        void showMainWindow() override {}
        void startListening() override {}
        void stopListening() override {}
    } leftEdge;
    frmDingshishouting beside(ScheduleWindowServices{*fake.clock, *fake.dialogs, leftEdge, skin,
                                                     DateTimeText{"yyyy/M/d"},
                                                     folder.filePath("other.ini")});
    beside.Form_Load();
    EXPECT_GE(beside.x(), 0);
    EXPECT_EQ(beside.y(), 200);
    EXPECT_EQ(beside.height(), 349);
}

// The "07" hour and the negative duration are refused with one message each, in order, and the
// other three are added. An empty station name is accepted, and 23:59:30 plus one minute wraps to
// 0:00:30. Messages carry the application title, and the boxes keep the last texts typed.
TEST_F(ScheduleWindow, AddAppendsValidPlansAndRefusesBadOnesWithTheirMessage) {
    add("7", "05", "00", "30分钟", "北京音乐");
    add("07", "05", "00", "30分钟", "北京音乐");
    add("7", "05", "00", "-5", "北京音乐");
    add("23", "59", "30", "1分钟", "");
    add("7", "05", "00", "不确定", "北京音乐");

    EXPECT_EQ(rows(), (QStringList{QStringLiteral("7:05:00|7:35:00|北京音乐"),
                                   QStringLiteral("23:59:30|0:00:30|"),
                                   QStringLiteral("7:05:00|不确定|北京音乐")}));
    EXPECT_EQ(fake.dialogs->messageTexts(),
              (QStringList{QStringLiteral("请输入正确的时间（小时前面不能加“0”）！"),
                           QStringLiteral("收听时长无效：不能是负数，也不能太长，请重新输入！")}));
    EXPECT_EQ(fake.dialogs->shown.front().title, QStringLiteral("岚舟英语听力收音机"));
    EXPECT_EQ(window->CBoxHour->currentText(), "7"); // the boxes keep their texts
}

// Each delete press asks once. No leaves all four rows, while Yes removes every selected row (0, 2
// and 3), not just the current one, leaving b.
TEST_F(ScheduleWindow, DeleteAsksOnceAndRemovesEverySelectedRow) {
    for (const char* station : {"a", "b", "c", "d"})
        add("8", "00", "00", "不确定", station);
    select({0, 2, 3}, 2);
    fake.dialogs->questionAnswers = {false, true};

    window->CmdDelete_Click(); // No
    EXPECT_EQ(rows().size(), 4);
    window->CmdDelete_Click(); // Yes
    EXPECT_EQ(rows(), QStringList{QStringLiteral("8:00:00|不确定|b")});
    ASSERT_EQ(fake.dialogs->shown.size(), 2);
    EXPECT_EQ(fake.dialogs->shown[1].text, QStringLiteral("你确定要删除所选收听计划吗？"));
    EXPECT_EQ(fake.dialogs->shown[1].title, QStringLiteral("提示"));
}

// With no current row, delete returns before asking even though a row exists.
TEST_F(ScheduleWindow, DeleteWithoutACurrentRowAsksNothing) {
    add("8", "00", "00", "不确定", "a");
    window->ListView1->setCurrentItem(nullptr);
    window->CmdDelete_Click();
    EXPECT_TRUE(fake.dialogs->shown.isEmpty());
    EXPECT_EQ(rows().size(), 1);
}

// Clearing an empty list asks nothing. With plans present it asks once, and the queued Yes removes
// them all.
TEST_F(ScheduleWindow, ClearAsksOnlyWhenThereArePlans) {
    window->CmdClear_Click();
    EXPECT_TRUE(fake.dialogs->shown.isEmpty());
    add("8", "00", "00", "不确定", "a");
    add("9", "00", "00", "不确定", "b");
    fake.dialogs->questionAnswers = {true};
    window->CmdClear_Click();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(fake.dialogs->shown.back().text, QStringLiteral("你确定要清除所有收听计划吗？"));
}

// For an open-ended plan the editor proposes an end 30 minutes after the start, so 9:00 gives
// 9:30; its station box holds 9 names. On confirm it writes to the row current at that moment, not
// the one it opened on. So row 1 takes the new start, the station and the 9:30 end. The editor
// goes away afterwards, not at once, so the test waits for editor() to become null.
TEST_F(ScheduleWindow, EditorProposesHalfAnHourForOpenEndedPlansAndWritesTheCurrentRow) {
    add("9", "00", "00", "不确定", "环球资讯");
    add("23", "45", "00", "不确定", "北京音乐");
    select({0}, 0);
    window->mnuEdit_Click();
    frmEdit* editor = window->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->DTPicker1->time(), QTime(9, 0, 0));
    EXPECT_EQ(editor->DTPicker2->time(), QTime(9, 30, 0));
    EXPECT_EQ(editor->CBoxDiantai->currentText(), QStringLiteral("环球资讯"));
    EXPECT_EQ(editor->CBoxDiantai->count(), 9);

    select({1}, 1); // the selection moves while the editor is open
    editor->DTPicker1->setTime(QTime(6, 5, 0));
    editor->CBoxDiantai->setCurrentText(QStringLiteral("中国之声"));
    editor->Command1_Click();

    EXPECT_EQ(rows(), (QStringList{QStringLiteral("9:00:00|不确定|环球资讯"),
                                   QStringLiteral("6:05:00|9:30:00|中国之声")}));
    test::waitUntil([&] { return window->editor() == nullptr; }, 1000);
    EXPECT_EQ(window->editor(), nullptr);
}

// After the list is cleared while the editor is open, confirming writes no row and the editor
// still closes.
TEST_F(ScheduleWindow, EditorWithNoCurrentRowLeftClosesAndChangesNothing) {
    add("9", "00", "00", "5分钟", "a");
    select({0}, 0);
    window->mnuEdit_Click();
    QPointer<frmEdit> editor = window->editor();
    window->ListView1->clear();
    editor->Command1_Click();
    EXPECT_TRUE(rows().isEmpty());
    test::waitUntil([&] { return editor.isNull(); }, 1000);
    EXPECT_TRUE(editor.isNull());
}

// At 9:00 both plans start and the first one added wins: its name goes into TBoxMingCheng, and the
// host is asked to show the main window before starting. At 9:05 the five-minute plan ends, which
// again shows the main window and then stops.
TEST_F(ScheduleWindow, TicksStartAndStopThroughTheMainWindowWithTheNameHandedOver) {
    add("9", "00", "00", "不确定", "环球资讯");
    add("9", "00", "00", "5分钟", "北京音乐");
    const QDate day(2026, 12, 15);

    window->RunScheduleTick(QDateTime(day, QTime(9, 0, 0)));
    EXPECT_EQ(window->TBoxMingCheng->text(), QStringLiteral("环球资讯"));
    EXPECT_EQ(host.calls, (QStringList{"show", "start"}));

    window->RunScheduleTick(QDateTime(day, QTime(9, 5, 0)));
    EXPECT_EQ(host.calls, (QStringList{"show", "start", "show", "stop"}));
}

// Closing writes the schedule file with tabs, CR LF and code page 936 text. For the second window
// a directory sits at its file path, so the write fails, yet close still succeeds and the message
// shown names the file.
TEST_F(ScheduleWindow, UnloadWritesTheFileAndAnUnwritableFileIsReported) {
    add("9", "05", "00", "30分钟", "CRI新闻");
    window->close();
    EXPECT_EQ(scheduleFile(), QByteArray("9:05:00\t9:35:00\tCRI\xd0\xc2\xce\xc5\r\n"));

    QDir().mkpath(folder.filePath(QStringLiteral("blocked/ZarudEdad.ini")));
    QPointer<frmDingshishouting> second = new frmDingshishouting(
        ScheduleWindowServices{*fake.clock, *fake.dialogs, host, skin, DateTimeText{"yyyy/M/d"},
                               folder.filePath(QStringLiteral("blocked/ZarudEdad.ini"))});
    second->setAttribute(Qt::WA_DeleteOnClose);
    second->Form_Load();
    EXPECT_TRUE(second->close()); // the unload is never refused
    ASSERT_FALSE(fake.dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(fake.dialogs->messageTexts().back().contains(QStringLiteral("ZarudEdad.ini")));
}

namespace {

// Uses the same button as trigger and held state, maps the point in target's coordinates to
// global, and delivers the event synchronously.
void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

// The double click removes row 1 alone although rows 0 to 2 are selected, and no question is
// shown.
TEST_F(ScheduleWindow, DoubleClickRemovesTheCurrentRowWithoutAQuestion) {
    for (const char* station : {"a", "b", "c"})
        add("8", "00", "00", "不确定", station);
    select({0, 1, 2}, 1);
    sendMouse(window->ListView1->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton,
              window->ListView1->visualItemRect(window->ListView1->topLevelItem(1)).center());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("8:00:00|不确定|a"),
                                   QStringLiteral("8:00:00|不确定|c")}));
    EXPECT_TRUE(fake.dialogs->shown.isEmpty());
}

// The window is shown so the popup can become visible. A right press on a row makes that row
// current and pops up mnuPop while mnuAdd stays hidden.
TEST_F(ScheduleWindow, RightPressMakesTheRowUnderThePointerCurrentAndOpensTheMenu) {
    for (const char* station : {"a", "b"})
        add("8", "00", "00", "不确定", station);
    window->show();
    QTreeWidget* list = window->ListView1;
    list->setCurrentItem(list->topLevelItem(0));
    sendMouse(list->viewport(), QEvent::MouseButtonPress, Qt::RightButton,
              list->visualItemRect(list->topLevelItem(1)).center());
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    EXPECT_TRUE(window->mnuPop->isVisible());
    EXPECT_FALSE(window->mnuAdd->isVisible());
    // Hidden between presses so the next check sees a fresh popup.
    window->mnuPop->hide();

    // A right press on empty space keeps the current row and still opens the menu.
    sendMouse(list->viewport(), QEvent::MouseButtonPress, Qt::RightButton,
              QPoint(5, list->viewport()->height() - 3));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    EXPECT_TRUE(window->mnuPop->isVisible());
    window->mnuPop->hide();
}
