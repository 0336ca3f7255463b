// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace quillora {

// The frame's top-left corner that puts a window's frame (its client area with the title bar
// and borders the window system adds) in the middle of the screen area.
inline QPoint centredFramePosition(const QRect& screenArea, const QSize& clientSize,
                                   const QMargins& frame) {
    const QSize outer = clientSize.grownBy(frame);
    return {screenArea.left() + screenArea.width() / 2 - outer.width() / 2,
            screenArea.top() + screenArea.height() / 2 - outer.height() / 2};
}

inline QMargins frameMarginsOf(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// Puts a window's frame in the middle of its screen.
inline void centreByFrame(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    window.move(centredFramePosition(screen->geometry(), window.size(), frameMarginsOf(window)));
}

// Centres its window by the frame when the window is first shown. Many window managers add the
// frame only after the window appeared: when its size becomes known, the window is centred once
// more, so that it does not stay off by half the title bar.
class FirstShowCentring final : public QObject {
public:
    explicit FirstShowCentring(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || window_->isMinimized())
            return false;
        if (event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            frameWhenShown_ = frameMarginsOf(*window_);
            centreByFrame(*window_);
        } else if (event->type() == QEvent::Move && shown_ && !frameArrived_ &&
                   frameMarginsOf(*window_) != frameWhenShown_) {
            frameArrived_ = true;
            centreByFrame(*window_);
        }
        return false;
    }

private:
    QWidget* window_;
    bool shown_ = false;
    bool frameArrived_ = false;
    QMargins frameWhenShown_;
};

} // namespace quillora
