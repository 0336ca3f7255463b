// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/second_ticker.h"
#include "schedule/core/listening_host.h"
#include "schedule/core/schedule_rules.h"
#include "schedule/ui/plan_editor.h"
#include "schedule/ui/schedule_window.h"
#include "skin/ui/skinner.h"
#include "support/fakes.h"
#include "support/wait.h"
#include "support/widgets.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Passes the one moment `now` as both moments of the PassedSeconds, so a runSchedule call sees
// that single second and can be pointed at any exact time of day.
PassedSeconds oneSecond(const QDateTime& now) {
    return PassedSeconds{now, now, false};
}

// Records each call the window makes on its host as text ("show", "start <station>", "stop"), so
// tests can compare the order of calls; frame and border decide where the window is placed.
class FakeHost final : public ListeningHost {
public:
    QRect mainWindowFrame() override { return frame; }
    // The client width is the frame less a border on each side; for example, the 336 wide frame
    // with a border of 5 gives 326.
    int mainWindowClientWidth() override { return frame.width() - 2 * border; }
    void showMainWindow() override { calls << QStringLiteral("show"); }
    void startListening(const QString& station) override {
        calls << QStringLiteral("start ") + station;
    }
    void stopListening() override { calls << QStringLiteral("stop"); }
    QStringList calls;
    // The window's right edge is expected to meet x = 600 and its top to match y = 200 when the
    // border is 0.
    QRect frame{600, 200, 326, 349};
    int border = 0;
};

class ScheduleWindowTest : public ::testing::Test {
protected:
    // The clock is set before the window is built because loading reads it: the time label and the
    // proposed start both come from 10:59:55.
    ScheduleWindowTest() {
        fake.clock->set(QDateTime(QDate(2026, 12, 15), QTime(10, 59, 55)));
        window =
            new ScheduleWindow(services(host, folder.filePath(QStringLiteral("ZarudEdad.ini"))));
        // With WA_DeleteOnClose, closing the window deletes it and the QPointer becomes null.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Runs before the members are destroyed, so the window goes while the host, skin and clock it
    // refers to still exist; deleting a null QPointer after a close does nothing.
    ~ScheduleWindowTest() override { delete window.data(); }

    // Binds every service by reference to fixture members or to the given host, so whatever is
    // passed must outlive the window built from it.
    ScheduleWindowServices services(ListeningHost& mainWindow, const QString& scheduleFile) {
        return {.clock = *fake.clock,
                .dialogs = *fake.dialogs,
                .host = mainWindow,
                .skin = skin,
                .settings = *fake.settings,
                .dateTimeText = DateTimeText{"yyyy/M/d"},
                .scheduleFile = scheduleFile};
    }

    // Types each text into its box exactly as given, leading zeros and empty strings included,
    // then adds the plan through the same path as the add button, so refusals and their messages
    // apply.
    void add(const char* hour, const char* minute, const char* second, const char* duration,
             const char* station) {
        test::child<QComboBox>(window, "CBoxHour")->setCurrentText(QString::fromUtf8(hour));
        test::child<QComboBox>(window, "CBoxMin")->setCurrentText(QString::fromUtf8(minute));
        test::child<QComboBox>(window, "CBoxSec")->setCurrentText(QString::fromUtf8(second));
        test::child<QComboBox>(window, "CBoxShiChang")->setCurrentText(QString::fromUtf8(duration));
        test::child<QComboBox>(window, "CBoxDiantai")->setCurrentText(QString::fromUtf8(station));
        window->addPlanFromBoxes();
    }

    // Reads the schedule model, not the view, and gives one "start|end|station" string per plan in
    // row order.
    QStringList rows() const {
        QStringList texts;
        const ListeningSchedule& schedule = window->schedule();
        for (int row = 0; row < schedule.planCount(); ++row) {
            const ListeningPlan plan = schedule.plan(row);
            texts << plan.startText + QLatin1Char('|') + plan.endText + QLatin1Char('|') +
                         plan.stationName;
        }
        return texts;
    }

    QTreeView* list() const { return test::child<QTreeView>(window, "ListView1"); }
    QModelIndex rowIndex(int row) const { return list()->model()->index(row, 0); }
    QRect rowRect(int row) const { return list()->visualRect(rowIndex(row)); }

    // Clears the selection, moves the current index without selecting it (NoUpdate), then selects
    // whole rows; so the current row may lie outside the selection, e.g. select({0}, 1).
    void select(std::initializer_list<int> selected, int current) {
        QItemSelectionModel* selection = list()->selectionModel();
        selection->clearSelection();
        selection->setCurrentIndex(rowIndex(current), QItemSelectionModel::NoUpdate);
        for (int row : selected)
            selection->select(rowIndex(row),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Gives "missing" when the file can't be opened, so a comparison with the expected content
    // fails instead of matching an empty read.
    QByteArray scheduleFile() {
        QFile file(folder.filePath(QStringLiteral("ZarudEdad.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    }

    fakes::FakePlatform fake;
    FakeHost host;
    Skinner skin;
    QTemporaryDir folder;
    QPointer<ScheduleWindow> window;
};

} // namespace

// The boxes are filled at load: 24 hours, 60 minutes, 16 durations and 35 stations. At 10:59:55
// the proposed start is 11, 01, 00, and the window stays hidden until shown.
TEST_F(ScheduleWindowTest, LoadFillsTheBoxesAndProposesTheNextWholeMinute) {
    EXPECT_EQ(test::child<QComboBox>(window, "CBoxHour")->count(), 24);
    EXPECT_EQ(test::child<QComboBox>(window, "CBoxMin")->count(), 60);
    EXPECT_EQ(test::child<QComboBox>(window, "CBoxShiChang")->count(), 16);
    EXPECT_EQ(test::child<QComboBox>(window, "CBoxShiChang")->currentText(),
              QStringLiteral("不确定"));
    EXPECT_EQ(test::child<QComboBox>(window, "CBoxDiantai")->count(), 35);
    EXPECT_EQ(test::child<QComboBox>(window, "CBoxDiantai")->currentText(),
              QStringLiteral("环球资讯"));
    EXPECT_EQ(test::child<QComboBox>(window, "CBoxHour")->currentText(), "11");
    EXPECT_EQ(test::child<QComboBox>(window, "CBoxMin")->currentText(), "01");
    EXPECT_EQ(test::child<QComboBox>(window, "CBoxSec")->currentText(), "00");
    EXPECT_EQ(test::child<QLabel>(window, "时间标签")->text(), "2026/12/15 10:59:55");
    EXPECT_EQ(list()->model()->headerData(2, Qt::Horizontal), QStringLiteral("电台名称"));
    EXPECT_TRUE(skin.isSkinned(window));
    // With the frame at (600, 200) and no border, the window sits left of the main window: its top
    // is at 200 and its right edge at 600.
    EXPECT_EQ(window->y(), 200);
    EXPECT_EQ(window->x() + window->width(), 600);
    EXPECT_FALSE(window->isVisible());
}

// A main window at x = 10 would put this window's right edge at 10 and its left edge off the
// screen, so its x is held at 0 or more, while y still follows the frame.
TEST_F(ScheduleWindowTest, AWindowThatWouldStandOffTheScreenIsBroughtBack) {
    FakeHost leftEdge;
    leftEdge.frame = QRect(10, 200, 326, 349);
    ScheduleWindow beside(services(leftEdge, folder.filePath("other.ini")));
    EXPECT_GE(beside.x(), 0);
    EXPECT_EQ(beside.y(), 200);
}

TEST_F(ScheduleWindowTest, FirstShowingPlacesItBesideWhereTheMainWindowStandsThen) {
    // Loaded before the window manager placed the main window, with its frame then unknown.
    host.frame = QRect(0, 0, 326, 349);
    delete window.data();
    window = new ScheduleWindow(services(host, folder.filePath("placed.ini")));
    host.frame = QRect(700, 180, 336, 380); // placed, with a border of 5 on each side
    host.border = 5;
    window->show();
    EXPECT_EQ(window->y(), 180);
    EXPECT_EQ(window->x() + window->width() + 10, 700);
}

// Every visible direct child must end within the window's height. A second load beside a taller
// main window (500 high) must not change the height, so the height doesn't follow the host.
TEST_F(ScheduleWindowTest, EveryControlFitsAndTheHeightIsTheSameAtEveryLoad) {
    const int firstHeight = window->height();
    for (const QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isHidden())
            continue;
        EXPECT_LE(control->geometry().bottom(), window->height())
            << control->objectName().toStdString();
    }
    host.frame = QRect(600, 200, 326, 500);
    ScheduleWindow again(services(host, folder.filePath("again.ini")));
    EXPECT_EQ(again.height(), firstHeight);
}

TEST_F(ScheduleWindowTest, AddAppendsValidPlansAndRefusesBadOnesWithTheirMessage) {
    // Of the five adds, "07" is refused for its leading zero and "-5" for a negative duration.
    // 23:59:30 plus one minute wraps to 0:00:30, an empty station is accepted, and the open-ended
    // choice keeps its text as the end.
    add("7", "05", "00", "30分钟", "北京音乐");
    add("07", "05", "00", "30分钟", "北京音乐");
    add("7", "05", "00", "-5", "北京音乐");
    add("23", "59", "30", "1分钟", "");
    add("7", "05", "00", "不确定", "北京音乐");

    EXPECT_EQ(rows(), (QStringList{QStringLiteral("7:05:00|7:35:00|北京音乐"),
                                   QStringLiteral("23:59:30|0:00:30|"),
                                   QStringLiteral("7:05:00|不确定|北京音乐")}));
    // One message per refused add, in order; the plans that pass produce none.
    EXPECT_EQ(fake.dialogs->messageTexts(),
              (QStringList{QStringLiteral("请输入正确的时间（小时前面不能加“0”）！"),
                           QStringLiteral("收听时长无效：不能是负数，也不能太长，请重新输入！")}));
    EXPECT_EQ(fake.dialogs->shown.front().title, QStringLiteral("岚舟英语听力收音机"));
    EXPECT_EQ(test::child<QComboBox>(window, "CBoxHour")->currentText(),
              "7"); // the boxes keep their texts
}

// Four plans with stations a to d; rows 0, 2 and 3 are selected and row 2 is current.
TEST_F(ScheduleWindowTest, DeleteAsksOnceAndRemovesEverySelectedRow) {
    for (const char* station : {"a", "b", "c", "d"})
        add("8", "00", "00", "不确定", station);
    select({0, 2, 3}, 2);
    // The first question is answered No and the second Yes; each deleteSelectedPlans call asks
    // exactly once.
    fake.dialogs->questionAnswers = {false, true};

    window->deleteSelectedPlans(); // No
    EXPECT_EQ(rows().size(), 4);
    window->deleteSelectedPlans(); // Yes
    // Every selected row goes, not only the current one, leaving b alone.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("8:00:00|不确定|b")});
    ASSERT_EQ(fake.dialogs->shown.size(), 2);
    EXPECT_EQ(fake.dialogs->shown[1].text, QStringLiteral("你确定要删除所选收听计划吗？"));
    EXPECT_EQ(fake.dialogs->shown[1].title, QStringLiteral("提示"));
}

// Row 0 exists, but no current index is set; deletion then returns before asking, even if rows are
// selected.
TEST_F(ScheduleWindowTest, DeleteWithoutACurrentRowAsksNothing) {
    add("8", "00", "00", "不确定", "a");
    list()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    window->deleteSelectedPlans();
    EXPECT_TRUE(fake.dialogs->shown.isEmpty());
    EXPECT_EQ(rows().size(), 1);
}

// With no plans, clearPlans shows nothing. With two plans it asks once, and Yes empties the
// schedule.
TEST_F(ScheduleWindowTest, ClearAsksOnlyWhenThereArePlans) {
    window->clearPlans();
    EXPECT_TRUE(fake.dialogs->shown.isEmpty());
    add("8", "00", "00", "不确定", "a");
    add("9", "00", "00", "不确定", "b");
    fake.dialogs->questionAnswers = {true};
    window->clearPlans();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(fake.dialogs->shown.back().text, QStringLiteral("你确定要清除所有收听计划吗？"));
}

// An open-ended plan at 9:00 gets an end of 9:30 proposed in the editor. The editor offers 9
// stations against the window's 35.
TEST_F(ScheduleWindowTest, EditorProposesHalfAnHourForOpenEndedPlansAndWritesTheCurrentRow) {
    add("9", "00", "00", "不确定", "环球资讯");
    add("23", "45", "00", "不确定", "北京音乐");
    select({0}, 0);
    window->editCurrentPlan();
    PlanEditor* editor = window->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(test::child<QTimeEdit>(editor, "DTPicker1")->time(), QTime(9, 0, 0));
    EXPECT_EQ(test::child<QTimeEdit>(editor, "DTPicker2")->time(), QTime(9, 30, 0));
    EXPECT_EQ(test::child<QComboBox>(editor, "CBoxDiantai")->currentText(),
              QStringLiteral("环球资讯"));
    EXPECT_EQ(test::child<QComboBox>(editor, "CBoxDiantai")->count(), 9);

    // The editor writes to the row that is current when it is accepted, not the one it was opened
    // on. Row 1 gets start 6:05 from the picker, end 9:30 kept from row 0's proposal, and station
    // 中国之声, while row 0 is unchanged.
    select({1}, 1); // the selection moves while the editor is open
    test::child<QTimeEdit>(editor, "DTPicker1")->setTime(QTime(6, 5, 0));
    test::child<QComboBox>(editor, "CBoxDiantai")->setCurrentText(QStringLiteral("中国之声"));
    editor->acceptEdit();

    EXPECT_EQ(rows(), (QStringList{QStringLiteral("9:00:00|不确定|环球资讯"),
                                   QStringLiteral("6:05:00|9:30:00|中国之声")}));
    // The editor goes away after the accept returns, so the test waits up to a second for
    // window->editor() to become null.
    test::waitUntil([&] { return window->editor() == nullptr; }, 1000);
    EXPECT_EQ(window->editor(), nullptr);
}

// Clearing the model leaves no current row. The accept then writes nothing and still closes the
// editor, which the QPointer shows by turning null.
TEST_F(ScheduleWindowTest, EditorWithNoCurrentRowLeftClosesAndChangesNothing) {
    add("9", "00", "00", "5分钟", "a");
    select({0}, 0);
    window->editCurrentPlan();
    QPointer<PlanEditor> editor = window->editor();
    window->model().clear();
    editor->acceptEdit();
    EXPECT_TRUE(rows().isEmpty());
    test::waitUntil([&] { return editor.isNull(); }, 1000);
    EXPECT_TRUE(editor.isNull());
}

// Both plans start at 9:00. Only the first row's station is started, and each start or stop is
// preceded by a show call. At 9:05 the second plan's five minutes end, giving show and stop.
TEST_F(ScheduleWindowTest, TicksStartAndStopThroughTheMainWindowWithTheNameHandedOver) {
    add("9", "00", "00", "不确定", "环球资讯");
    add("9", "00", "00", "5分钟", "北京音乐");
    const QDate day(2026, 12, 15);

    window->runSchedule(oneSecond(QDateTime(day, QTime(9, 0, 0))));
    EXPECT_EQ(host.calls, (QStringList{"show", "start 环球资讯"}));

    window->runSchedule(oneSecond(QDateTime(day, QTime(9, 5, 0))));
    EXPECT_EQ(host.calls, (QStringList{"show", "start 环球资讯", "show", "stop"}));
}

// Each plan is written as one CRLF-ended line with tab-separated start, end and station. The
// station is written as the exact bytes expected here, not as UTF-8.
TEST_F(ScheduleWindowTest, UnloadWritesTheFileAndAnUnwritableFileIsReported) {
    add("9", "05", "00", "30分钟", "CRI新闻");
    window->close();
    EXPECT_EQ(scheduleFile(), QByteArray("9:05:00\t9:35:00\tCRI\xd0\xc2\xce\xc5\r\n"));

    // A directory made at the file's own path makes the file impossible to write.
    QDir().mkpath(folder.filePath(QStringLiteral("blocked/ZarudEdad.ini")));
    QPointer<ScheduleWindow> second = new ScheduleWindow(
        services(host, folder.filePath(QStringLiteral("blocked/ZarudEdad.ini"))));
    second->setAttribute(Qt::WA_DeleteOnClose);
    // Closing still succeeds, and the failure is reported by a message that names the file.
    EXPECT_TRUE(second->close()); // the unload is never refused
    ASSERT_FALSE(fake.dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(fake.dialogs->messageTexts().back().contains(QStringLiteral("ZarudEdad.ini")));
}

namespace {

// The event carries both the local and the global position, and sets button and buttons to the
// same value. sendEvent delivers it at once, so results can be checked on the next line.
void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

// All three rows are selected and row 1 is current; the double-click removes only the row under
// the pointer, without asking.
TEST_F(ScheduleWindowTest, DoubleClickRemovesTheCurrentRowWithoutAQuestion) {
    for (const char* station : {"a", "b", "c"})
        add("8", "00", "00", "不确定", station);
    select({0, 1, 2}, 1);
    sendMouse(list()->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, rowRect(1).center());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("8:00:00|不确定|a"),
                                   QStringLiteral("8:00:00|不确定|c")}));
    EXPECT_TRUE(fake.dialogs->shown.isEmpty());
}

// Row 0 is made current first, so the press must move the current index to row 1. The popup menu
// opens with its add action hidden.
TEST_F(ScheduleWindowTest, RightPressMakesTheRowUnderThePointerCurrentAndOpensTheMenu) {
    for (const char* station : {"a", "b"})
        add("8", "00", "00", "不确定", station);
    window->show();
    list()->setCurrentIndex(rowIndex(0));
    sendMouse(list()->viewport(), QEvent::MouseButtonPress, Qt::RightButton, rowRect(1).center());
    EXPECT_EQ(list()->currentIndex().row(), 1);
    EXPECT_TRUE(test::child<QMenu>(window, "mnuPop")->isVisible());
    EXPECT_FALSE(test::child<QAction>(window, "mnuAdd")->isVisible());
    test::child<QMenu>(window, "mnuPop")->hide();

    // A right press on empty space keeps the current row and still opens the menu.
    sendMouse(list()->viewport(), QEvent::MouseButtonPress, Qt::RightButton,
              QPoint(5, list()->viewport()->height() - 3));
    EXPECT_EQ(list()->currentIndex().row(), 1);
    EXPECT_TRUE(test::child<QMenu>(window, "mnuPop")->isVisible());
    test::child<QMenu>(window, "mnuPop")->hide();
}

// The editor is opened on row 1 (b), and that row is then deleted with Yes, which leaves another
// row current.
TEST_F(ScheduleWindowTest, EditorOfADeletedPlanNeverOverwritesAnother) {
    for (const char* station : {"a", "b", "c"})
        add("8", "00", "00", "不确定", station);
    select({1}, 1);
    window->editCurrentPlan();
    QPointer<PlanEditor> editor = window->editor();
    fake.dialogs->questionAnswers = {true};
    window->deleteSelectedPlans();
    ASSERT_TRUE(list()->currentIndex().isValid()); // another row is current now

    test::child<QComboBox>(editor, "CBoxDiantai")->setCurrentText(QStringLiteral("中国之声"));
    // The accept must not write onto the row that is now current: a and c stay unchanged, a
    // message about the deletion is shown, and the editor still closes.
    editor->acceptEdit();

    EXPECT_EQ(rows(), (QStringList{QStringLiteral("8:00:00|不确定|a"),
                                   QStringLiteral("8:00:00|不确定|c")}));
    EXPECT_TRUE(fake.dialogs->messageTexts().back().contains(QStringLiteral("已被删除")));
    test::waitUntil([&] { return editor.isNull(); }, 1000);
    EXPECT_TRUE(editor.isNull());
}

namespace {

// Weighs red, green and blue into a single lightness; white gives 255 and black gives 0, so black
// text on white has a contrast of 255.
double lightness(QRgb colour) {
    return 0.299 * qRed(colour) + 0.587 * qGreen(colour) + 0.114 * qBlue(colour);
}

// The row's most frequent colour (its background) and the largest lightness difference of any
// of its pixels from it (its text's contrast).
struct RowLook {
    QRgb background = 0;
    double contrast = 0;
};

// Counts every pixel's colour. The background is the colour with the highest count; on a tie, the
// first one met in hash order wins, since only a larger count replaces it. The contrast is the
// largest lightness gap between any counted colour and that background.
RowLook lookOf(const QImage& row) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x)
            ++counts[row.pixel(x, y)];
    RowLook look;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            look.background = it.key();
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        look.contrast =
            std::max(look.contrast, std::abs(lightness(it.key()) - lightness(look.background)));
    return look;
}

} // namespace

// Two identical rows are added, so only the selection makes them differ. The check is made both
// skinned and, after unskinWindow, unskinned.
TEST_F(ScheduleWindowTest, ASelectedRowShowsAndStaysReadableWithAndWithoutTheSkin) {
    add("8", "00", "00", "不确定", "CRI新闻");
    add("8", "00", "00", "不确定", "CRI新闻");
    window->show();
    select({0}, 0);
    for (const bool skinned : {true, false}) {
        if (!skinned)
            skin.unskinWindow(window);
        ASSERT_EQ(skin.isSkinned(window), skinned);
        const QImage shot = list()->viewport()->grab().toImage();
        // The last column and the last two lines of each row rectangle are trimmed so grid lines
        // aren't counted as text.
        const QRect first = rowRect(0).adjusted(0, 0, -1, -2); // without the grid lines
        const QRect second = rowRect(1).adjusted(0, 0, -1, -2);
        const RowLook selected = lookOf(shot.copy(first));
        const RowLook unselected = lookOf(shot.copy(second));
        EXPECT_NE(selected.background, unselected.background) << "skinned " << skinned;
        // Text lighter or darker than its background by more than 100 of the 255 counts as
        // readable.
        EXPECT_GT(selected.contrast, 100) << "skinned " << skinned;
        EXPECT_GT(unselected.contrast, 100) << "skinned " << skinned;
    }
}

// The first callback returns an empty string for a playable name and a reason otherwise; the
// second gives the listener's own names.
TEST_F(ScheduleWindowTest, NamesTheSiteCannotPlayAreMarkedAndAddingOneAsksFirst) {
    window->setStationAvailability(
        [](const QString& name) {
            return name == QStringLiteral("英国BBC") || name == QStringLiteral("我的台")
                       ? QString()
                       : QStringLiteral("该电台没有直播地址");
        },
        [] {
            return QStringList{QStringLiteral("我的台"), QStringLiteral("CRI新闻")};
        });
    auto* stations = test::child<QComboBox>(window, "CBoxDiantai");
    // 35 built-in names plus 我的台 make 36; CRI新闻 is already built in, so it isn't added twice.
    ASSERT_EQ(stations->count(), 36) << "the listener's new station comes after the list, once";
    EXPECT_EQ(stations->itemText(35), QStringLiteral("我的台"));
    // The popup draws each name through the list's delegate: a marked name takes the room of
    // its mark, the same name unmarked does not.
    const auto shownWidth = [&](int row) {
        QStyleOptionViewItem option;
        option.initFrom(stations->view());
        return stations->view()
            ->itemDelegate()
            ->sizeHint(option, stations->model()->index(row, 0))
            .width();
    };
    const int cri = stations->findText(QStringLiteral("CRI新闻"));
    const int bbc = stations->findText(QStringLiteral("英国BBC"));
    // Qt::UserRole + 1 holds whether a name is marked: CRI新闻 gets a reason and is marked, 英国BBC
    // plays and isn't.
    EXPECT_TRUE(stations->itemData(cri, Qt::UserRole + 1).toBool());
    EXPECT_FALSE(stations->itemData(bbc, Qt::UserRole + 1).toBool());
    const int markedWidth = shownWidth(cri);
    stations->setItemData(cri, false, Qt::UserRole + 1);
    // Clearing the flag by hand makes the same row more than 20 pixels narrower, which is the room
    // the mark takes.
    EXPECT_GT(markedWidth, shownWidth(cri) + 20);
    window->show(); // each showing marks the list again
    EXPECT_TRUE(stations->itemData(cri, Qt::UserRole + 1).toBool());
    EXPECT_EQ(stations->currentText(), QStringLiteral("环球资讯")) << "the choice stays";

    // The first add of an unplayable name is answered No, the second Yes; 我的台 is playable and is
    // added without a question, so exactly two dialogs appear.
    fake.dialogs->questionAnswers = {false, true};
    add("11", "00", "00", "1分钟", "CRI新闻");
    EXPECT_TRUE(rows().isEmpty()) << "No keeps the plan out";
    add("11", "00", "00", "1分钟", "CRI新闻");
    add("11", "05", "00", "1分钟", "我的台");
    EXPECT_EQ(rows(), (QStringList{"11:00:00|11:01:00|CRI新闻", "11:05:00|11:06:00|我的台"}))
        << "the names are written without the mark";
    ASSERT_EQ(fake.dialogs->shown.size(), 2) << "a playable name is added without a question";
    EXPECT_TRUE(fake.dialogs->shown[0].text.contains(QStringLiteral("该电台没有直播地址")));
}

// Escape in the editor closes it like its close button, writing nothing. Return in the start
// picker accepts and writes the start 6:05. Escape in the window closes it.
TEST_F(ScheduleWindowTest, EscClosesTheWindowAndTheEditorAndReturnConfirmsTheEditor) {
    add("9", "00", "00", "5分钟", "环球资讯");
    window->show();
    select({0}, 0);
    window->editCurrentPlan();
    QPointer<PlanEditor> editor = window->editor();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    test::child<QTimeEdit>(editor, "DTPicker1")->setTime(QTime(6, 5, 0));
    // The start picker was changed to 6:05 beforehand, and the row must still read 9:00:00.
    QTest::keyClick(editor, Qt::Key_Escape); // as its close button: nothing is written
    ASSERT_TRUE(test::waitUntil([&] { return editor.isNull(); }, 1000));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("9:00:00|9:05:00|环球资讯")});

    window->editCurrentPlan();
    editor = window->editor();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    test::child<QTimeEdit>(editor, "DTPicker1")->setTime(QTime(6, 5, 0));
    QTest::keyClick(test::child<QTimeEdit>(editor, "DTPicker1"), Qt::Key_Return);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("6:05:00|9:05:00|环球资讯")});

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Escape);
    // The window may have deleted itself on close (WA_DeleteOnClose), so either a null pointer or
    // a hidden window counts.
    EXPECT_TRUE(test::waitUntil([&] { return window.isNull() || !window->isVisible(); }, 1000));
}

namespace {

// As the site of the first look: of the built-in names only those holding "BBC" or
// "音乐" play; the listener's own stations all play.
QString unplayableUnlessKnown(const QString& name) {
    // Any name outside kScheduleStations plays, as do built-in names containing BBC or 音乐; every
    // other built-in name gets the same reason text.
    if (name.contains(QStringLiteral("BBC")) || name.contains(QStringLiteral("音乐")) ||
        !kScheduleStations.contains(name))
        return {};
    return QStringLiteral("该电台没有直播地址");
}

// How wide the popup draws the item of a row, its mark included.
int shownWidth(const QComboBox* box, int row) {
    QStyleOptionViewItem option;
    option.initFrom(box->view());
    option.font = box->view()->font();
    return box->view()->itemDelegate()->sizeHint(option, box->model()->index(row, 0)).width();
}

} // namespace

// A long own name and mostly unplayable built-in names make the widest entry a marked one. The
// popup is checked with the view's font and again with a font 1.5 times larger.
TEST_F(ScheduleWindowTest, TheStationListOpensWideEnoughForEveryNameAndItsMark) {
    const QString longOwn = QStringLiteral("Radio Nacional de España — Radio Exterior");
    window->setStationAvailability(unplayableUnlessKnown, [&] { return QStringList{longOwn}; });
    window->show();
    auto* stations = test::child<QComboBox>(window, "CBoxDiantai");
    for (const bool wideFont : {false, true}) {
        SCOPED_TRACE(wideFont ? "a larger font" : "the window's font");
        if (wideFont) {
            QFont larger = stations->view()->font();
            larger.setPointSizeF(larger.pointSizeF() * 1.5);
            stations->view()->setFont(larger);
        }
        stations->showPopup();
        ASSERT_TRUE(stations->view()->isVisible());
        // Every row's drawn width, mark included, must fit the viewport. The viewport may be no
        // more than 7 pixels wider than the widest row, and the popup must be wider than the box
        // itself.
        const int room = stations->view()->viewport()->width();
        EXPECT_GT(stations->view()->width(), stations->width());
        int widest = 0;
        for (int row = 0; row < stations->count(); ++row) {
            EXPECT_LE(shownWidth(stations, row), room) << stations->itemText(row).toStdString();
            widest = std::max(widest, shownWidth(stations, row));
        }
        EXPECT_LT(room - widest, 8) << "no wider than the longest";
        stations->hidePopup();
    }
    // Row 1 is a built-in name that unplayableUnlessKnown refuses, so it must still carry the mark
    // after the popup has shown.
    EXPECT_TRUE(stations->itemData(1, Qt::UserRole + 1).toBool()) << "中文环球 keeps its mark";
}

// Only 英国BBC, 北京音乐 and 古典音乐 of the built-in names pass unplayableUnlessKnown, and 我的台 is the
// listener's own; ticking the box leaves exactly these four, in this order.
TEST_F(ScheduleWindowTest, OnlyPlayableStationsAreOfferedWhenTickedAndTheChoiceIsRemembered) {
    const QStringList mine{QStringLiteral("我的台")};
    window->setStationAvailability(unplayableUnlessKnown, [&] { return mine; });
    auto* stations = test::child<QComboBox>(window, "CBoxDiantai");
    auto* playableOnly = test::child<QCheckBox>(window, "chkPlayableOnly");
    EXPECT_EQ(playableOnly->text(), QStringLiteral("只显示可收听的电台"));
    EXPECT_FALSE(playableOnly->isChecked()) << "every name is offered at first";
    EXPECT_EQ(stations->count(), 36);

    const QStringList playable{QStringLiteral("英国BBC"), QStringLiteral("北京音乐"),
                               QStringLiteral("古典音乐"), QStringLiteral("我的台")};
    const auto offered = [&](const QComboBox* box) {
        QStringList names;
        for (int row = 0; row < box->count(); ++row)
            names << box->itemText(row);
        return names;
    };
    playableOnly->click();
    EXPECT_EQ(offered(stations), playable);
    // The box's current text is kept even though 环球资讯 is no longer among the offered items.
    EXPECT_EQ(stations->currentText(), QStringLiteral("环球资讯")) << "the typed name stays";
    EXPECT_EQ(fake.settings->values.value(QStringLiteral("SchedulePlayableStationsOnly")), "1");

    // The next load shows the choice and offers the same names, however often it is shown.
    ScheduleWindow again(services(host, folder.filePath(QStringLiteral("again.ini"))));
    again.setStationAvailability(unplayableUnlessKnown, [&] { return mine; });
    again.show();
    EXPECT_TRUE(test::child<QCheckBox>(&again, "chkPlayableOnly")->isChecked());
    EXPECT_EQ(offered(test::child<QComboBox>(&again, "CBoxDiantai")), playable);

    playableOnly->click();
    EXPECT_EQ(stations->count(), 36);
    EXPECT_EQ(fake.settings->values.value(QStringLiteral("SchedulePlayableStationsOnly")), "0");
}

// With 50 000 stations of the listener's own, the box offers every name at once and the site is
// asked only about the names its popup shows.
TEST_F(ScheduleWindowTest, ALongListOfOwnStationsIsOfferedWithoutAskingAboutEveryName) {
    QStringList mine;
    for (int i = 0; i < 50000; ++i)
        mine.append(QStringLiteral("Station %1").arg(i));
    // The first built-in name repeated in the listener's list isn't added again, so the count is
    // the built-in size plus 50 000.
    mine.append(kScheduleStations.first()); // offered once, in its own place
    const QString longest = QStringLiteral("Station 30000, the longest name of them all");
    // Index 30000 holds a name longer than any other own name, to check that the popup width
    // covers it.
    mine[30000] = longest;
    QStringList asked;
    window->setStationAvailability(
        [&asked](const QString& name) {
            asked.append(name);
            // Names ending in 7 get a reason and are marked; all others play. Every name asked
            // about is recorded, so the test can count the asks.
            return name.endsWith(QLatin1Char('7')) ? QStringLiteral("该电台没有直播地址")
                                                   : QString();
        },
        [&mine] { return mine; });
    window->show();
    auto* stations = test::child<QComboBox>(window, "CBoxDiantai");
    const int first = static_cast<int>(kScheduleStations.size());
    ASSERT_EQ(stations->count(), first + 50000);
    EXPECT_EQ(stations->itemText(first + 49999), QStringLiteral("Station 49999"));
    // Showing the window asks about fewer than 100 names, and opening the popup, after 200 ms of
    // event processing, fewer than 1000.
    EXPECT_LT(asked.size(), 100) << "the window showed without asking about every name";

    stations->showPopup();
    test::spin(200);
    EXPECT_LT(asked.size(), 1000) << "the popup asks about the names it shows";
    EXPECT_LE(shownWidth(stations, first + 30000), stations->view()->viewport()->width())
        << "the list is as wide as its longest name";
    // Station 7 sits near the top of the popup, is asked about, and is marked; Station 49998
    // doesn't end in 7 and stays unmarked.
    EXPECT_TRUE(stations->itemData(first + 7, Qt::UserRole + 1).toBool());
    EXPECT_FALSE(stations->itemData(first + 49998, Qt::UserRole + 1).toBool());
    stations->hidePopup();
    EXPECT_EQ(stations->currentText(), QStringLiteral("环球资讯")) << "the choice stays";
}

// The window's two tickers rest while they have nothing to do: an idle program is not woken
// every second by a hidden clock or by a schedule without plans.
TEST_F(ScheduleWindowTest, EachTickerRunsOnlyWhileItHasSomethingToDo) {
    // Each case starts from a fresh window, sets up its plans and may show the window, then checks
    // both tickers; after hide the clock ticker must stop in every case.
    struct Case {
        const char* name;
        bool shown;
        std::function<void()> plans;
        bool clockRuns;
        bool scheduleRuns;
    };
    const auto none = [] {};
    const auto onePlan = [this] { add("8", "00", "00", "不确定", "a"); };
    const std::vector<Case> cases{
        {"hidden, no plans", false, none, false, false},
        {"shown, no plans", true, none, true, false},
        {"hidden, a plan", false, onePlan, false, true},
        {"shown, a plan", true, onePlan, true, true},
        {"the last plan deleted", false,
         [this] {
             add("8", "00", "00", "不确定", "a");
             add("9", "00", "00", "5分钟", "b");
             select({0, 1}, 1);
             window->deleteSelectedPlans();
         },
         false, false},
        {"all plans cleared", true,
         [this] {
             add("8", "00", "00", "不确定", "a");
             window->clearPlans();
         },
         true, false},
        {"a plan no clock reaches", false,
         [this] {
             // The start is given with a leading zero hour, unlike the unpadded texts the add path
             // writes, and the plan has no end; no clock reaches it, so the schedule ticker stays
             // at rest.
             window->model().addPlan({"08:00:00", kNoEnd, "a"});
         },
         false, false},
        {"a plan that only ends", false,
         [this] {
             // Even with an unreached start, the end 8:30:00 is a time a clock can reach, so the
             // schedule ticker runs.
             window->model().addPlan({"08:00:00", "8:30:00", "a"});
         },
         false, true},
        {"a plan edited to reach no clock", false,
         [this] {
             add("8", "00", "00", "不确定", "a");
             // Replacing the only plan with an unreachable one must stop a ticker started by the
             // add.
             window->model().replacePlan(0, {"08:00:00", kNoEnd, "a"});
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete window.data();
        window = new ScheduleWindow(services(host, folder.filePath("tickers.ini")));
        c.plans();
        if (c.shown)
            window->show();
        EXPECT_EQ(window->findChild<SecondTicker*>("clockTicker")->isRunning(), c.clockRuns);
        EXPECT_EQ(window->findChild<SecondTicker*>("scheduleTicker")->isRunning(), c.scheduleRuns);
        window->hide();
        EXPECT_FALSE(window->findChild<SecondTicker*>("clockTicker")->isRunning())
            << "hidden again";
    }
}

// At 12:30:00.500 the label shows the whole second at once when shown. After the clock moves to
// 12:30:01.030, the running clock ticker must update it.
TEST_F(ScheduleWindowTest, TheClockShowsThePresentTimeWhenShownAndTicksWhileShown) {
    fake.clock->set(QDateTime(QDate(2026, 12, 15), QTime(12, 30, 0, 500)));
    window->show();
    auto* clock = test::child<QLabel>(window, "时间标签");
    EXPECT_EQ(clock->text(), "2026/12/15 12:30:00");
    fake.clock->set(QDateTime(QDate(2026, 12, 15), QTime(12, 30, 1, 30)));
    EXPECT_TRUE(test::waitUntil([&] { return clock->text() == "2026/12/15 12:30:01"; }));
}

// A plan added while the runner rests is examined from the present second on, as by a runner
// that never rested: its second is not missed, even when the first tick comes late.
TEST_F(ScheduleWindowTest, APlanAddedWhileTheRunnerRestsStartsAtItsSecond) {
    // addedAt is the time the plan is added, after the runner came to rest when the schedule was
    // cleared.
    struct Case {
        const char* name;
        QTime addedAt;
        QTime tickAt; // where the clock stands when the runner's timer fires
    };
    // In each case the plan starts at 8:00:00. It is added just before that second or inside it,
    // and the tick comes up to 2.4 seconds late; each time, the start must still happen.
    const std::vector<Case> cases{
        {"added the second before", QTime(7, 59, 59, 500), QTime(8, 0, 0, 30)},
        {"added the last moment before", QTime(7, 59, 59, 999), QTime(8, 0, 0, 25)},
        {"added the second before, the tick late", QTime(7, 59, 59, 500), QTime(8, 0, 2, 400)},
        {"added in its second before its tick would have come", QTime(8, 0, 0, 5),
         QTime(8, 0, 1, 500)},
    };
    const QDate day(2026, 12, 15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete window.data();
        host.calls.clear();
        // Resting since the plans of the earlier morning were cleared.
        fake.clock->set(QDateTime(day, QTime(6, 0, 0)));
        window = new ScheduleWindow(services(host, folder.filePath("rest.ini")));
        // Adding and clearing a 6:00:01 plan stops the schedule ticker, so the later add must
        // start it again.
        add("6", "00", "01", "不确定", "early");
        window->model().clear();
        ASSERT_FALSE(window->findChild<SecondTicker*>("scheduleTicker")->isRunning());

        fake.clock->set(QDateTime(day, c.addedAt));
        add("8", "00", "00", "1分钟", "CRI新闻");
        fake.clock->set(QDateTime(day, c.tickAt));
        // Waits, up to the default timeout, for the timer to fire with the clock at tickAt; the
        // plan must then be started once with a show before it.
        EXPECT_TRUE(test::waitUntil([&] { return !host.calls.isEmpty(); }));
        EXPECT_EQ(host.calls, (QStringList{"show", "start CRI新闻"}));
    }
}
