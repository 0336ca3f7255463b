#include "skin/ui/skinner.h"

namespace quillora {

void Skinner::SkinWindow(QWidget* window) {
    if (window && !isSkinned(window))
        skinned_ << window;
}

void Skinner::UnskinWindow(QWidget* window) {
    skinned_.removeAll(window);
}

bool Skinner::isSkinned(const QWidget* window) const {
    for (const auto& w : skinned_)
        if (w == window)
            return true;
    return false;
}

} // namespace quillora
