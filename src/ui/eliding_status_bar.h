// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStatusBar>

namespace quillora {

// A status bar whose messages that do not fit lose their middle, not their end (where the reason
// is: "无法收听：坏地址台（播放失败：…）"), and give the whole text as their tooltip.
class ElidingStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit ElidingStatusBar(QWidget* parent = nullptr);

    // What the bar shows of its message, as drawn.
    QString shownMessage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The whole message as the tooltip, when the bar cannot show all of it.
    void offerWholeMessage();
    QRect messageArea() const;
};

} // namespace quillora
