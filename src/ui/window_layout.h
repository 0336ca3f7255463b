// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

namespace quillora {

// The arithmetic of the recorder windows' layout pass, in twips and single precision as the
// windows' design figures are.

constexpr float kMainDesignWidth = 4890;
// "还原" brings back the width the window starts at: the compact view has one width.
constexpr float kCompactWidth = kMainDesignWidth;
constexpr float kFullWidth = 10455; // "更多"

// Status panel widths as fractions of the window width; the third takes the rest.
struct PanelShares {
    float first;
    float second;
};
constexpr PanelShares kLayoutPanels{0.15F, 0.21F};
constexpr PanelShares kFullViewPanels{0.08F, 0.1F};
std::array<float, 3> statusPanelWidths(float windowWidth, PanelShares shares);

// Tool bar slots of equal width, left edges chained from 0: each starts where the one before
// ends.
struct ToolBarSlots {
    float width;
    std::array<float, 8> lefts; // the first count are used
    int count;
};
ToolBarSlots toolBarSlots(float windowWidth, int count);

// The main window's seven slots: record, stop, schedule, shutdown timer, reset, settings, view.
constexpr int kMainSlots = 7;
// The offline window's eight: record, stop, play, save, reset, settings, shutdown timer, view.
constexpr int kOfflineSlots = 8;

// The offline window's message and its icon, centred in the window's width.
struct OfflineMessagePlace {
    float messageLeft;
    float iconLeft;
};
constexpr float kOfflineMessageWidth = 3375;
constexpr float kOfflineIconWidth = 360;
OfflineMessagePlace offlineMessagePlace(float windowWidth);

} // namespace quillora
