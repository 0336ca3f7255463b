// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/twips.h"

#include <QString>
#include <QWidget>

namespace quillora {

// A new control with its text, at its place given in twips.
template <typename Control>
Control* placed(QWidget* parent, const QString& text, double left, double top, double width,
                double height) {
    auto* control = new Control(text, parent);
    control->setGeometry(pxRect(left, top, width, height));
    return control;
}

} // namespace quillora
