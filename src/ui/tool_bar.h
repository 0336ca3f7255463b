// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <array>

namespace quillora {

// A tool bar button 615 × 735 twips at the given left edge, a picture with its caption under it,
// keeping its caption as its name for screen readers.
QToolButton* makeToolButton(QWidget* parent, const QString& objectName, const QString& caption,
                            const QString& toolTip, const QIcon& icon, double leftTwips);

// The three panels of a program window's status bar.
using StatusPanels = std::array<QLabel*, 3>;
StatusPanels makeStatusPanels(QStatusBar* bar);

} // namespace quillora
