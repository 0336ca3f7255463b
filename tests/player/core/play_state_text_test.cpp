// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/play_state_text.h"

#include <gtest/gtest.h>

using namespace quillora;

// Checks playStateText and playingTimeText: state numbers 1 to 6, 9 and 10 each give a fixed
// label, while 0, 7, 8, 11 and the numbers outside, -1 and 12, give no value so the panel keeps
// its text, and times read minutes and seconds, with hours from one hour on.
TEST(PlayStateText, EachStateOfTheControlAndTheOnesThatKeepThePanel) {
    const struct {
        int state;
        const char* text; // nullptr: the panel keeps its text
    } cases[] = {{1, "停止"},     {2, "暂停"},     {3, "正在播放"},  {4, "快进"},  {5, "快退"},
                 {6, "正在缓冲"}, {9, "正在连接"}, {10, "准备就绪"}, {0, nullptr}, {7, nullptr},
                 {8, nullptr},    {11, nullptr},   {-1, nullptr},    {12, nullptr}};
    for (const auto& c : cases) {
        const auto text = playStateText(c.state);
        if (c.text)
            EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.state;
        else
            EXPECT_FALSE(text.has_value()) << c.state;
    }
}

TEST(PlayStateText, PlayingTimeShowsMinutesAndSecondsAndHoursWhenLong) {
    EXPECT_EQ(playingTimeText(0, 0), "0:00 / 0:00");
    EXPECT_EQ(playingTimeText(65'400, 750'000), "1:05 / 12:30");
    // From one hour on, minutes and seconds take two digits: 5,025,000 ms reads 1:23:45.
    EXPECT_EQ(playingTimeText(3'600'000, 5'025'000), "1:00:00 / 1:23:45");
    // A negative position is shown as 0:00.
    EXPECT_EQ(playingTimeText(-20, 1'000), "0:00 / 0:01");
}
