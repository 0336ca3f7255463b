// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/core/schedule_file.h"
#include "schedule/core/schedule_model.h"
#include "schedule/core/schedule_runner.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Flattens the model into one string per row, with cells joined by '|', reading each cell's
// display data through index(). The column count comes from the model, so a change in columns
// shows up in every comparison.
QStringList rowTexts(const QAbstractItemModel& model) {
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The fixture's tester checks every model signal and index against Qt's item-model rules and fails
// fatally on the first breach, so each test also proves the model keeps those rules.
class ScheduleModelTest : public ::testing::Test {
protected:
    ScheduleModel model;
    // Declared after model, so it is built after the model and destroyed before it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

// addPlan returns the new row and appends rather than sorting by start time, so 9:00 stays before
// 7:05. kNoEnd is shown as 不确定 in the end column.
TEST_F(ScheduleModelTest, RowsAreThePlansInTheOrderTheyWereAdded) {
    EXPECT_EQ(model.addPlan({"9:00:00", kNoEnd, "环球资讯"}), 0);
    EXPECT_EQ(model.addPlan({"7:05:00", "7:35:00", "北京音乐"}), 1);
    EXPECT_EQ(rowTexts(model), (QStringList{QStringLiteral("9:00:00|不确定|环球资讯"),
                                            QStringLiteral("7:05:00|7:35:00|北京音乐")}));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal), QStringLiteral("开始时间"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal), QStringLiteral("结束时间"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal), QStringLiteral("电台名称"));
    EXPECT_EQ(model.planCount(), 2);
    EXPECT_EQ(model.plan(1).stationName, QStringLiteral("北京音乐"));
}

// replacePlan on a missing row emits nothing. removePlans takes unsorted indices with duplicates
// and out-of-range entries: here it removes rows 0, 2 and 4 of five, once each, and ignores 17.
TEST_F(ScheduleModelTest, ReplacingRemovingAndClearingTellTheViews) {
    for (const char* station : {"a", "b", "c", "d", "e"})
        model.addPlan({"8:00:00", kNoEnd, QString::fromUtf8(station)});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.replacePlan(1, {"6:00:00", "6:30:00", "B"});
    model.replacePlan(9, {"6:00:00", "6:30:00", "nowhere"}); // no such row: nothing happens
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.front().at(0).toModelIndex().row(), 1);

    model.removePlans({4, 0, 2, 0, 17});
    EXPECT_EQ(rowTexts(model), (QStringList{QStringLiteral("6:00:00|6:30:00|B"),
                                            QStringLiteral("8:00:00|不确定|d")}));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

// Removal goes through proper row-removal signals. A persistent index on row 1 moves to row 0 when
// row 0 goes, and becomes invalid once its own row is removed.
TEST_F(ScheduleModelTest, ARemovedPlanLeavesNoIndexThatPointsAtAnother) {
    for (const char* station : {"a", "b", "c"})
        model.addPlan({"8:00:00", kNoEnd, QString::fromUtf8(station)});
    const QPersistentModelIndex second = model.index(1, 0);
    model.removePlans({0});
    EXPECT_EQ(second.row(), 0); // follows its plan
    model.removePlans({0});
    EXPECT_FALSE(second.isValid());
}

// The same model feeds both runScheduleSeconds and scheduleFileBytes. A one-second span at 9:00:00
// starts the plan, and the mixed ASCII and Chinese name is encoded into the file bytes.
TEST_F(ScheduleModelTest, TheRunnerReadsTheModelAndTheFileIsWrittenFromIt) {
    model.addPlan({"9:00:00", "9:05:00", "CRI新闻"});
    const QDateTime nine(QDate(2026, 12, 15), QTime(9, 0, 0));
    const TickActions actions = runScheduleSeconds(model, PassedSeconds{nine, nine, false});
    EXPECT_EQ(actions.startStation, QStringLiteral("CRI新闻"));
    EXPECT_EQ(scheduleFileBytes(model), QByteArray("9:00:00\t9:05:00\tCRI\xd0\xc2\xce\xc5\r\n"));
}
