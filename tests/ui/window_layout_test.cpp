// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_layout.h"

#include <gtest/gtest.h>

using namespace quillora;

// Each expected left is the slot index times the slot width, and the three panel widths add up to
// 4890, which is seven slots of about 698.57.
TEST(WindowLayout, MainWindowSlotsAndPanelsAtTheDesignWidth) {
    const ToolBarSlots bar = toolBarSlots(kMainDesignWidth, kMainSlots);
    EXPECT_NEAR(bar.width, 698.57F, 0.005F);
    const float lefts[] = {0, 698.57F, 1397.14F, 2095.71F, 2794.29F, 3492.86F, 4191.43F};
    for (int slot = 0; slot < kMainSlots; ++slot)
        EXPECT_NEAR(bar.lefts[static_cast<std::size_t>(slot)], lefts[slot], 0.005F) << slot;
    const auto panels = statusPanelWidths(kMainDesignWidth, kLayoutPanels);
    EXPECT_NEAR(panels[0], 733.5F, 0.001F);
    EXPECT_NEAR(panels[1], 1026.9F, 0.001F);
    EXPECT_NEAR(panels[2], 3129.6F, 0.001F);
}

// Each row's panels add up to its width: 10455 for the full view and 4890 for the compact one. The
// layout shares give the first two panels 15% and 21% (4890 × 0.15 = 733.5), the full-view shares
// give them 8% and 10%, and the last panel takes the rest.
TEST(WindowLayout, PanelsOfEachViewAndWindow) {
    const struct {
        const char* view;
        float width;
        PanelShares shares;
        float first, second, rest;
    } cases[] = {
        {"full view after 更多", kFullWidth, kFullViewPanels, 836.4F, 1045.5F, 8573.1F},
        {"layout pass of the full view", kFullWidth, kLayoutPanels, 1568.25F, 2195.55F, 6691.2F},
        {"compact view after 还原", kCompactWidth, kLayoutPanels, 733.5F, 1026.9F, 3129.6F},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE names the view in any failure from this row.
        SCOPED_TRACE(c.view);
        const auto panels = statusPanelWidths(c.width, c.shares);
        EXPECT_NEAR(panels[0], c.first, 0.01F);
        EXPECT_NEAR(panels[1], c.second, 0.01F);
        EXPECT_NEAR(panels[2], c.rest, 0.01F);
    }
}

// Eight slots of 611.25 also span 4890, so slot six starts at 6 × 611.25 = 3667.5.
TEST(WindowLayout, OfflineWindowEightSlotsAndItsCentredMessage) {
    const ToolBarSlots bar = toolBarSlots(kMainDesignWidth, kOfflineSlots);
    EXPECT_NEAR(bar.width, 611.25F, 0.001F);
    EXPECT_NEAR(bar.lefts[6], 3667.5F, 0.001F); // the shutdown timer's slot
    EXPECT_NEAR(bar.lefts[7], 4278.75F, 0.001F);
    const OfflineMessagePlace place = offlineMessagePlace(kMainDesignWidth);
    EXPECT_FLOAT_EQ(place.messageLeft, 957.5F);
    EXPECT_FLOAT_EQ(place.iconLeft, 497.5F);
}
