// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_layout.h"

namespace quillora {

std::array<float, 3> statusPanelWidths(float windowWidth, PanelShares shares) {
    const float first = windowWidth * shares.first;
    const float second = windowWidth * shares.second;
    // The third panel takes the remainder, so the three fill the width: at 4890 twips they are
    // 733.5, 1026.9 and 3129.6.
    return {first, second, windowWidth - first - second};
}

ToolBarSlots toolBarSlots(float windowWidth, int count) {
    // count must be from 1 to 8, the size of lefts.
    ToolBarSlots bar{windowWidth / static_cast<float>(count), {}, count};
    float left = 0;
    for (int slot = 0; slot < count; ++slot) {
        bar.lefts[static_cast<std::size_t>(slot)] = left;
        left += bar.width;
    }
    return bar;
}

OfflineMessagePlace offlineMessagePlace(float windowWidth) {
    const float message = (windowWidth - kOfflineMessageWidth) / 2 + 200;
    // At 10455 twips the message starts at 3740 and its icon at 3280, ending 100 twips before the
    // text.
    return {message, message - kOfflineIconWidth - 100};
}

} // namespace quillora
