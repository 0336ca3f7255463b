// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "skin/ui/skin_bitmaps.h"

#include <QHash>
#include <QObject>
#include <QPalette>
#include <QSet>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>

class QAbstractButton;
class QHeaderView;
class QPainter;
class QWidget;

namespace quillora {

class SkinStyle;

// Gives windows the program's own flat blue look, in the skin's own colours whatever the desktop's
// theme. A window is attached with its descendants, and with the message boxes, dialogs and
// drop-down lists it raises later. Push buttons get rounded
// corners and four faces rendered once (normal, hover, pressed, disabled) that cross-fade: every
// 15 ms a fade blends the face once more, 3 more opaque each time. Other controls are drawn by the
// skin's style; tool buttons wear the push-button faces too. The shared bitmaps exist while any
// widget is attached.
class Skinner : public QObject {
    Q_OBJECT
public:
    Skinner();
    ~Skinner() override;

    // 1 when the window was attached now; 0 for none, or one attached already.
    int skinWindow(QWidget* window);
    // 1 when the window was attached and is detached now, with its descendants; 0 otherwise.
    int unskinWindow(QWidget* window);
    bool isSkinned(const QWidget* widget) const;

    int skinnedCount() const { return static_cast<int>(attached_.size()); }
    bool bitmapsReady() const { return bitmaps_ != nullptr; }
    // A push button's skin state by its names: "OLDSTATE" (0 normal, 1 hover, 2 pressed,
    // 3 disabled), "ALPHALEVEL", "TIMERID" (1 while a fade runs), "MOUSEFLAG"; "BLENDS", the
    // blends drawn so far; and "CAPTIONCUT", 1 when the caption is shown cut short. A header's
    // "HMINDEX" (the hot item) and "HDINDEX" (the pressed one), -1 for none. -1 for a widget
    // without that state.
    int skinProperty(const QWidget* widget, const QString& name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ButtonSkin {
        std::array<QImage, 4> faces;
        QImage shown; // what the button shows: faces blended over one another
        int state = 0;
        int alpha = 0;
        bool mouse = false;
        int blends = 0;
        bool captionCut = false; // the faces show the caption short of its end
        QTimer fade;
    };

    void attachTree(QWidget* window);
    void attach(QWidget* widget);
    void detach(QWidget* widget);
    void forget(QWidget* widget);
    void releaseWhenUnused();
    bool buttonEvent(QAbstractButton* button, ButtonSkin& skin, QEvent* event);
    void renderFaces(QAbstractButton* button, ButtonSkin& skin);
    static QPixmap iconPixmap(QAbstractButton* button, bool disabled);
    static QRect drawIcon(QPainter& painter, QAbstractButton* button, const QRect& box,
                          bool disabled);
    void blend(QAbstractButton* button, ButtonSkin& skin);
    void startFade(ButtonSkin& skin);
    void fadeStep(QAbstractButton* button, ButtonSkin& skin);
    void catchRaisedWindow(QWidget* window);
    void giveSkinPalette(QWidget* widget);
    void headerEvent(QHeaderView* header, QEvent* event);

    std::unique_ptr<SkinBitmaps> bitmaps_;
    std::unique_ptr<SkinStyle> style_;
    QSet<QWidget*> attached_;
    QSet<QWidget*> hoverGiven_; // widgets that had no hover events before the skin
    // Windows and styled widgets given the skin's palette, with the palette each had set before.
    QHash<QWidget*, std::optional<QPalette>> paletteGiven_;
    QHash<QWidget*, std::shared_ptr<ButtonSkin>> buttons_;
    bool watchingApplication_ = false;
};

} // namespace quillora
