// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/eliding_status_bar.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(ElidingStatusBar, AMessageTooLongLosesItsMiddleAndIsWholeInTheTooltip) {
    ElidingStatusBar bar;
    bar.resize(326, 20);
    bar.show(); // a hidden widget hears of its size only when shown
    const QString reason = QStringLiteral("无法收听：坏地址台（播放失败：不支持的格式或地址无效）");
    bar.showMessage(reason);
    const QString shown = bar.shownMessage();
    EXPECT_LT(shown.size(), reason.size());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("无法收听"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("无效）"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(bar.toolTip(), reason);
    EXPECT_EQ(bar.currentMessage(), reason); // the message itself stays whole
    bar.resize(1200, 20);                    // the full view shows it whole
    EXPECT_EQ(bar.shownMessage(), reason);
    EXPECT_TRUE(bar.toolTip().isEmpty());
    bar.resize(326, 20);
    EXPECT_EQ(bar.toolTip(), reason);

    bar.showMessage(QStringLiteral("正在保存 5%"));
    EXPECT_EQ(bar.shownMessage(), QStringLiteral("正在保存 5%"));
    EXPECT_TRUE(bar.toolTip().isEmpty());
}
