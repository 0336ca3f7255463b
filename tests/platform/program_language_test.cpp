// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/date_time_text.h"
#include "platform/program_language.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// A desktop whose locale is not Chinese: the program must not follow it.
class ProgramLanguageTest : public ::testing::Test {
protected:
    // Each test starts and ends with the C locale as the default, so a locale set by
    // useChineseThroughout or by the loop below does not carry over into later tests.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

// After useChineseThroughout, each listed Qt text must differ from its English source and contain
// at least one Han character. The default locale must also become Chinese.
TEST_F(ProgramLanguageTest, QtsOwnTextsBecomeChinese) {
    ASSERT_TRUE(useChineseThroughout(*QCoreApplication::instance()));
    const struct {
        const char* context;
        const char* english;
    } texts[] = {{"QPlatformTheme", "&Yes"},       {"QPlatformTheme", "&No"},
                 {"QPlatformTheme", "OK"},         {"QPlatformTheme", "Cancel"},
                 {"QFileDialog", "Look in:"},      {"QFileDialog", "File &name:"},
                 {"QFileDialog", "Files of type:"}};
    for (const auto& text : texts) {
        const QString shown = QCoreApplication::translate(text.context, text.english);
        EXPECT_NE(shown, QString::fromLatin1(text.english)) << text.english;
        EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("\\p{Han}"))))
            << shown.toStdString();
    }
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
}

// Under three different desktop defaults the text stays the same: year/month/day, then 24-hour
// time, with 3 pm shown as 15.
TEST_F(ProgramLanguageTest, DateTimeTextsAreChineseOnAnyDesktop) {
    const QDateTime when(QDate(2026, 12, 15), QTime(15, 4, 5));
    for (const QLocale& desktop : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                   QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(desktop);
        EXPECT_EQ(DateTimeText::ofLocale().text(when), QStringLiteral("2026/12/15 15:04:05"))
            << desktop.name().toStdString();
    }
}
