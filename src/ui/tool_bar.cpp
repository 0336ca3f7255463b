// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tool_bar.h"

#include "ui/twips.h"

namespace quillora {

QToolButton* makeToolButton(QWidget* parent, const QString& objectName, const QString& caption,
                            const QString& toolTip, const QIcon& icon, double leftTwips) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(toolTip);
    button->setAccessibleName(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // 615 × 735 twips is 41 × 49 px. The top is always 0; only the left edge varies.
    button->setGeometry(pxRect(leftTwips, 0, 615, 735));
    return button;
}

StatusPanels makeStatusPanels(QStatusBar* bar) {
    StatusPanels panels{};
    for (std::size_t i = 0; i < panels.size(); ++i) {
        QLabel*& panel = panels[i];
        panel = new QLabel(bar);
        // The names run from StatusBar1Panel1 to StatusBar1Panel3, counting from one.
        panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i + 1));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // Widths are left unset here; setStatusPanels fixes them from the window width.
        bar->addWidget(panel);
    }
    bar->setSizeGripEnabled(false);
    // The bar is a fixed 20 px (300 twips) high, with no size grip.
    bar->setFixedHeight(px(300));
    return panels;
}

} // namespace quillora
