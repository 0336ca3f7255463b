// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/eliding_status_bar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace quillora {

namespace {
// The space the bar keeps on either side of its message.
constexpr int kMessageMargin = 4;
} // namespace

ElidingStatusBar::ElidingStatusBar(QWidget* parent) : QStatusBar(parent) {
    setAccessibleName(QStringLiteral("状态栏"));
    connect(this, &QStatusBar::messageChanged, this, [this] {
        offerWholeMessage();
        // The bar paints its message itself: a screen reader is given the whole of it.
        setAccessibleDescription(currentMessage());
        update();
    });
}

void ElidingStatusBar::offerWholeMessage() {
    setToolTip(shownMessage() == currentMessage() ? QString() : currentMessage());
}

// A wider bar (the full view) may show the whole message, a narrower one no longer can.
void ElidingStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    offerWholeMessage();
}

QRect ElidingStatusBar::messageArea() const {
    return rect().adjusted(kMessageMargin, 0, -kMessageMargin, 0);
}

QString ElidingStatusBar::shownMessage() const {
    return fontMetrics().elidedText(currentMessage(), Qt::ElideMiddle, messageArea().width());
}

void ElidingStatusBar::paintEvent(QPaintEvent* event) {
    if (currentMessage().isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    painter.setPen(palette().windowText().color());
    painter.drawText(messageArea(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                     shownMessage());
}

} // namespace quillora
