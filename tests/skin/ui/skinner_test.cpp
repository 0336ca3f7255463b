// SPDX-License-Identifier: GPL-3.0-or-later
// The skin on real widgets, offscreen: what attaching does and undoes, the faces a push button
// shows and how they fade, and the windows and controls the skin reaches.
#include "skin/ui/skin_bitmaps.h"
#include "skin/ui/skin_style.h"
#include "skin/ui/skinner.h"
#include "support/wait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// The window is shown but not skinned; each test calls skinWindow itself. Members are destroyed in
// reverse order, so the window and its children go while skin still lives.
class SkinTest : public ::testing::Test {
protected:
    SkinTest() {
        window.resize(200, 120);
        button = new QPushButton(&window);
        button->setGeometry(10, 10, 80, 24);
        window.show();
    }

    // The pixel of a face tile that a point of an 80 x 24 button shows, nine-grid with margins 3.
    static QRgb facePixel(int state, int column, int row) {
        // A bitmap set of the test's own, built once. Matching it shows the button paints from the
        // same pixel data the Skinner builds.
        static const SkinBitmaps bitmaps = SkinBitmaps::build();
        // Faces are stacked vertically, kFaceHeight rows apart. The tests use state 0 normal, 1
        // hover, 2 pressed and 3 disabled, the values OLDSTATE reports.
        return bitmaps.buttonFaces.pixel(column, row + skin::kFaceHeight * state) | 0xFF000000;
    }

    // Grabs a fresh rendering on every call, so each read shows the current fade step. Alpha is
    // forced opaque to compare with facePixel.
    QRgb shown(int x, int y) { return button->grab().toImage().pixel(x, y) | 0xFF000000; }

    void send(QEvent::Type type) {
        if (type == QEvent::HoverEnter || type == QEvent::HoverLeave) {
            // Hover events carry the old position too; (-1, -1) means the mouse came from outside.
            QHoverEvent event(type, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
            QApplication::sendEvent(button, &event);
        } else {
            QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(button, &event);
        }
    }

    // Reads the skin's per-widget value, which is -1 for a widget without it.
    int property(const char* name) { return skin.skinProperty(button, QString::fromLatin1(name)); }
    bool fadeEnds() {
        // Waits up to five seconds for the fade timer to clear. A timeout makes the assertions
        // that use it fail instead of hanging.
        return test::waitUntil([this] { return property("TIMERID") == 0; }, 5000);
    }

    Skinner skin;
    QWidget window;
    QPushButton* button = nullptr;
};

} // namespace

TEST_F(SkinTest, AttachAndDetachAnswerOnceAndTheBitmapsLiveWhileAnythingIsSkinned) {
    auto* label = new QLabel(QStringLiteral("录音机:"), &window);
    // A null window and a window not yet skinned each return 0, and nothing is built.
    EXPECT_EQ(skin.skinWindow(nullptr), 0);
    EXPECT_EQ(skin.unskinWindow(&window), 0);
    EXPECT_FALSE(skin.bitmapsReady());
    EXPECT_EQ(skin.skinWindow(&window), 1);
    // Attaching twice returns 0 the second time, so the count is not doubled.
    EXPECT_EQ(skin.skinWindow(&window), 0);
    EXPECT_TRUE(skin.isSkinned(button)); // with its descendants
    // Three: the window, the button and the label.
    EXPECT_EQ(skin.skinnedCount(), 3);
    EXPECT_TRUE(skin.bitmapsReady());
    EXPECT_NE(button->style(), QApplication::style());
    EXPECT_EQ(property("OLDSTATE"), 0);
    EXPECT_EQ(skin.unskinWindow(&window), 1);
    EXPECT_EQ(skin.unskinWindow(&window), 0);
    EXPECT_FALSE(skin.isSkinned(button));
    EXPECT_EQ(skin.skinnedCount(), 0);
    EXPECT_FALSE(skin.bitmapsReady()); // released with the last one
    // Nothing of the skin is left on the widgets.
    EXPECT_EQ(property("OLDSTATE"), -1);
    EXPECT_TRUE(button->mask().isEmpty());
    EXPECT_EQ(button->style(), QApplication::style());
    // Unskinning leaves the label without the hover attribute.
    EXPECT_FALSE(label->testAttribute(Qt::WA_Hover));

    EXPECT_EQ(skin.skinWindow(&window), 1); // built again
    EXPECT_TRUE(skin.bitmapsReady());
    // Deleting the button drops the count from 3 to 2 with no unskinWindow call.
    delete button; // a destroyed widget detaches itself
    EXPECT_EQ(skin.skinnedCount(), 2);
}

TEST_F(SkinTest, APushButtonShowsItsFacesAndHasRoundedCorners) {
    skin.skinWindow(&window);
    // Button column 1 lies in the 3-pixel left margin, so it copies tile column 1. Row 12 lies in
    // the stretched middle band and samples tile row 10.
    EXPECT_EQ(shown(1, 12), facePixel(0, 1, 10));  // the left frame
    EXPECT_EQ(shown(4, 12), facePixel(0, 3, 10));  // the body
    EXPECT_EQ(shown(3, 0), facePixel(0, 3, 0));    // the top edge
    // (79, 23) is the last pixel of the unstretched bottom-right corner, so it shows the tile's
    // last column 6 and last row 20.
    EXPECT_EQ(shown(79, 23), facePixel(0, 6, 20)); // a corner at its own size
    // The mask cuts off the corner pixels but keeps (1, 0), next to the corner on the top edge.
    EXPECT_FALSE(button->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(button->mask().contains(QPoint(79, 23)));
    EXPECT_TRUE(button->mask().contains(QPoint(1, 0)));

    send(QEvent::MouseButtonPress); // pressed shows at once
    // A press switches the state at once, with no fade, so the pressed face is already shown
    // before any wait.
    EXPECT_EQ(property("OLDSTATE"), 2);
    EXPECT_EQ(shown(4, 12), facePixel(2, 3, 10));
    send(QEvent::MouseButtonRelease);
    ASSERT_TRUE(fadeEnds());
    EXPECT_EQ(shown(4, 12), facePixel(0, 3, 10)); // faded back to normal
}

TEST_F(SkinTest, ADisabledButtonShowsItsDisabledFaceWhateverTheMouseDoes) {
    skin.skinWindow(&window);
    button->setEnabled(false);
    EXPECT_EQ(shown(4, 12), facePixel(3, 3, 10));
    for (const auto type : {QEvent::HoverEnter, QEvent::HoverLeave, QEvent::MouseButtonPress,
                            QEvent::MouseButtonRelease})
        send(type);
    // The wait's result is not asserted here, since a disabled button is expected to stay on one
    // face.
    fadeEnds();
    EXPECT_EQ(property("OLDSTATE"), 3);
    EXPECT_EQ(shown(4, 12), facePixel(3, 3, 10));
    EXPECT_EQ(shown(1, 12), facePixel(3, 1, 10));
}

TEST_F(SkinTest, FadesTakeEightySixBlendsFromNothingAndSixtySixAfterARelease) {
    skin.skinWindow(&window);
    send(QEvent::HoverEnter);
    EXPECT_EQ(property("OLDSTATE"), 1);
    // TIMERID is 1 right after the hover event, so the fade runs on a timer rather than in the
    // event itself.
    EXPECT_EQ(property("TIMERID"), 1);
    ASSERT_TRUE(fadeEnds());
    // BLENDS counts blends done so far; a fade from nothing takes 86.
    EXPECT_EQ(property("BLENDS"), 86);
    EXPECT_EQ(shown(4, 12), facePixel(1, 3, 10));

    send(QEvent::MouseButtonPress);
    const int pressed = property("BLENDS");
    send(QEvent::MouseButtonRelease);
    ASSERT_TRUE(fadeEnds());
    // A release starts its fade part-way and needs 66 more blends.
    EXPECT_EQ(property("BLENDS") - pressed, 66);

    // Leaving blends hover at 140 at once, then fades to normal from nothing.
    send(QEvent::HoverEnter);
    ASSERT_TRUE(fadeEnds());
    const int before = property("BLENDS");
    send(QEvent::HoverLeave);
    // Leaving costs exactly one blend at once and resets the level to 0, and then a full 86-blend
    // fade follows.
    EXPECT_EQ(property("BLENDS"), before + 1);
    EXPECT_EQ(property("OLDSTATE"), 0);
    EXPECT_EQ(property("ALPHALEVEL"), 0);
    ASSERT_TRUE(fadeEnds());
    EXPECT_EQ(property("BLENDS"), before + 1 + 86);
}

TEST_F(SkinTest, AMessageBoxRaisedFromASkinnedWindowIsSkinnedWithItsButtons) {
    skin.skinWindow(&window);
    auto* box =
        new QMessageBox(QMessageBox::Information, "Quillora", "已保存", QMessageBox::Ok, &window);
    // With WA_DeleteOnClose, close() later frees the box, so the test never deletes it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    // The box is parented to the skinned window, and showing it is enough to skin it.
    EXPECT_TRUE(skin.isSkinned(box));
    EXPECT_TRUE(skin.isSkinned(box->button(QMessageBox::Ok)));
    box->close();
}

TEST_F(SkinTest, AProgressBarAtHalfFillsHalfItsWidthInTheFillColour) {
    auto* bar = new QProgressBar(&window);
    bar->setGeometry(10, 50, 180, 20);
    bar->setTextVisible(false);
    bar->setValue(50);
    bar->show();
    skin.skinWindow(&window);
    const QImage image = bar->grab().toImage();
    // Scans row 10 of the 180-pixel bar. More than 80 fill pixels and a fill-to-white difference
    // of at most 2 means the fill covers about half the inside.
    int filled = 0;
    int white = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, 10) | 0xFF000000;
        filled += pixel == skin::kProgressFill;
        white += pixel == qRgb(255, 255, 255);
    }
    EXPECT_GT(filled, 80);
    EXPECT_LE(std::abs(filled - white), 2);
    // The last column is the frame, not fill or white.
    EXPECT_EQ(image.pixel(image.width() - 1, 10) | 0xFF000000, skin::kFrameEnabled);
}

TEST_F(SkinTest, ToolButtonsWearTheFacesAndLaterWindowsAndListsAreCaught) {
    auto* tool = new QToolButton(&window);
    tool->setText(QStringLiteral("录音"));
    tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tool->setGeometry(100, 10, 41, 49);
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("环球资讯"), QStringLiteral("北京音乐")});
    combo->setGeometry(10, 70, 120, 22);
    auto* flat = new QPushButton(&window); // a flat button keeps its own painting
    flat->setFlat(true);
    tool->show();
    combo->show();
    flat->show();
    skin.skinWindow(&window);
    // The tool button gets a face state like a push button. The flat button is skinned yet has no
    // face state (-1).
    EXPECT_EQ(skin.skinProperty(tool, "OLDSTATE"), 0);
    EXPECT_EQ(skin.skinProperty(flat, "OLDSTATE"), -1);
    EXPECT_TRUE(skin.isSkinned(flat));
    // Row 24 of the 49-pixel tool button falls in the stretched band and matches tile row 10 of
    // the normal face.
    EXPECT_EQ(tool->grab().toImage().pixel(1, 24) | 0xFF000000, facePixel(0, 1, 10));

    // A window of the program's shown while the skin is on, with no skinned window active or
    // owning it (the offline window when the main window is hidden).
    window.hide();
    // A parentless window shown after the skinned window is hidden must still be skinned when it
    // appears.
    QWidget standIn;
    auto* standInButton = new QPushButton(QStringLiteral("重置"), &standIn);
    standIn.show();
    EXPECT_TRUE(skin.isSkinned(&standIn));
    EXPECT_TRUE(skin.isSkinned(standInButton));

    // The popup's window exists only after the first showPopup, so it can be checked only now.
    combo->showPopup(); // the drop-down list, made when it first opens
    EXPECT_TRUE(skin.isSkinned(combo->view()->window()));
    combo->hidePopup();
}

TEST(SkinStyleScaling, MarksAreScaledByWholePixelsWithoutBlurring) {
    const SkinBitmaps bitmaps = SkinBitmaps::build();
    SkinStyle style(bitmaps);
    QImage canvas(QSize(13, 13) * 2, QImage::Format_ARGB32_Premultiplied);
    // Logical 13 x 13 on a 26 x 26 image, two device pixels per logical pixel.
    canvas.setDevicePixelRatio(2); // a screen at 200 %
    canvas.fill(Qt::white);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 13, 13);
    option.state = QStyle::State_Enabled | QStyle::State_On;
    QPainter painter(&canvas);
    style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    painter.end();
    // Every logical pixel is a 2 x 2 block of one colour, and the mark's colours are the
    // bitmap's own, not blends of them.
    int markPixels = 0;
    for (int y = 0; y < 26; y += 2)
        for (int x = 0; x < 26; x += 2) {
            const QRgb pixel = canvas.pixel(x, y);
            EXPECT_EQ(canvas.pixel(x + 1, y), pixel);
            EXPECT_EQ(canvas.pixel(x, y + 1), pixel);
            EXPECT_EQ(canvas.pixel(x + 1, y + 1), pixel);
            // Counts the 2 x 2 blocks whose green exceeds blue by more than 60. 26 matches the
            // check glyph's pixel count in the bitmap test.
            if (qGreen(pixel) > qBlue(pixel) + 60) // green, not the blue frame
                ++markPixels;
        }
    EXPECT_EQ(markPixels, 26); // the check mark's pixels, each drawn as one block
    // The canvas's top-left pixel is frame colour, so the frame sits at the box's outer edge.
    EXPECT_EQ(canvas.pixel(0, 0) | 0xFF000000, skin::kFrameEnabled);
}

TEST(SkinStyleMarks, AnOptionCircleLeavesItsCornersAndCarriesItsDot) {
    const SkinBitmaps bitmaps = SkinBitmaps::build();
    SkinStyle style(bitmaps);
    QImage canvas(13, 13, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 13, 13);
    option.state = QStyle::State_Enabled | QStyle::State_On;
    QPainter painter(&canvas);
    style.drawPrimitive(QStyle::PE_IndicatorRadioButton, &option, &painter);
    painter.end();
    // Compared without forcing alpha, so these pixels must be fully opaque.
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));             // outside the circle: untouched
    // The colour quoted for radioFaces row 0, column 6 in the bitmap test.
    EXPECT_EQ(canvas.pixel(6, 0), qRgb(131, 166, 210));             // the top of the outline
    EXPECT_EQ(canvas.pixel(6, 6), bitmaps.skinGlyphs.pixel(4, 20)); // the dot's middle
    EXPECT_EQ(canvas.pixel(4, 4), qRgb(255, 255, 255));             // inside, beside the dot
}

namespace {

QRgb opaque(QRgb pixel) {
    return pixel | 0xFF000000;
}

bool isDark(QRgb pixel) {
    // A darker threshold (90) than the look tests use.
    return qGray(pixel) < 90;
}

} // namespace

TEST_F(SkinTest, AHeaderShowsHotAndPressedItemsThoughItsSectionsAreNotClickable) {
    auto* list = new QTreeWidget(&window);
    list->setGeometry(10, 40, 180, 70);
    list->setHeaderLabels({QStringLiteral("开始"), QStringLiteral("结束"), QStringLiteral("电台")});
    QHeaderView* header = list->header();
    // Non-clickable sections are still expected to show hover and pressed faces.
    header->setSectionsClickable(false);
    list->show();
    skin.skinWindow(&window);
    const SkinBitmaps bitmaps = SkinBitmaps::build();
    // The left edge of an item, half-way down, shows the first column of its tile stretched.
    const auto edgeOf = [&](int section) {
        return opaque(header->viewport()->grab().toImage().pixel(
            header->sectionViewportPosition(section), header->height() / 2));
    };
    // Column 3 * state is the first column of each 3-wide tile in the 9-wide headerFaces. Rows 1
    // to 18 skip the top row and the last rows.
    const auto tileEdge = [&](int state) {
        QSet<QRgb> column;
        for (int row = 1; row < 19; ++row)
            column.insert(opaque(bitmaps.headerFaces.pixel(3 * state, row)));
        return column;
    };
    // The tiles' edge colours must not overlap, so finding a colour in one set identifies the
    // state shown.
    ASSERT_FALSE(tileEdge(0).intersects(tileEdge(1)));
    ASSERT_FALSE(tileEdge(1).intersects(tileEdge(2)));
    EXPECT_TRUE(tileEdge(0).contains(edgeOf(1)));

    const QPointF overSecond(header->sectionViewportPosition(1) + 5, 5);
    QHoverEvent hover(QEvent::HoverMove, overSecond, overSecond, QPointF(1, 1));
    QApplication::sendEvent(header->viewport(), &hover);
    // HMINDEX holds the hovered section, and the other section keeps the normal tile.
    EXPECT_EQ(skin.skinProperty(header, "HMINDEX"), 1);
    EXPECT_TRUE(tileEdge(1).contains(edgeOf(1)));
    EXPECT_TRUE(tileEdge(0).contains(edgeOf(0)));

    QMouseEvent press(QEvent::MouseButtonPress, overSecond,
                      header->viewport()->mapToGlobal(overSecond), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &press);
    // HDINDEX holds the pressed section.
    EXPECT_EQ(skin.skinProperty(header, "HDINDEX"), 1);
    EXPECT_TRUE(tileEdge(2).contains(edgeOf(1)));

    QMouseEvent release(QEvent::MouseButtonRelease, overSecond,
                        header->viewport()->mapToGlobal(overSecond), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &release);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), overSecond);
    QApplication::sendEvent(header->viewport(), &leave);
    // After the release and the leave, both indexes read -1 and the section returns to the normal
    // tile.
    EXPECT_EQ(skin.skinProperty(header, "HDINDEX"), -1);
    EXPECT_EQ(skin.skinProperty(header, "HMINDEX"), -1);
    EXPECT_TRUE(tileEdge(0).contains(edgeOf(1)));
}

TEST_F(SkinTest, TheFocusedButtonShowsADottedRectangleInsideItsFaceWhateverGaveItFocus) {
    QApplication::setActiveWindow(&window);
    skin.skinWindow(&window);
    const QImage before = button->grab().toImage();
    // Mouse focus is used because the test's name says the rectangle shows whatever gave the
    // focus.
    button->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(button->hasFocus());
    ASSERT_TRUE(fadeEnds());
    const QImage focused = button->grab().toImage();
    // Every other pixel of the rectangle at (2, 2), 76 x 20, is dark; the rows beside it and the
    // face inside keep their colours.
    int dots = 0;
    for (int x = 2; x <= 77; ++x) {
        dots += isDark(focused.pixel(x, 2));
        // Dots fall on even x, so 38 of the 76 columns from 2 to 77 are dark.
        EXPECT_EQ(isDark(focused.pixel(x, 2)), x % 2 == 0) << x;
    }
    EXPECT_EQ(dots, 38);
    for (int y = 3; y < 21; ++y)
        EXPECT_EQ(isDark(focused.pixel(2, y)), y % 2 == 0) << y;
    // Pixels just inside and outside the rectangle, and the face's middle, are unchanged from
    // before focus.
    for (const QPoint at : {QPoint(3, 3), QPoint(40, 12), QPoint(1, 12), QPoint(40, 1)})
        EXPECT_EQ(opaque(focused.pixel(at)), opaque(before.pixel(at))) << at.x() << "," << at.y();
}

TEST_F(SkinTest, AnIconIsCentredWithItsCaption) {
    QPixmap red(16, 16);
    red.fill(Qt::red);
    button->setIcon(QIcon(red));
    button->setText(QStringLiteral("保存"));
    skin.skinWindow(&window);
    const QImage image = button->grab().toImage();
    int iconLeft = -1;
    int captionRight = -1;
    // Columns are scanned outermost, so iconLeft is the first column holding red and captionRight
    // the last column holding dark text.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) > 200 && qGreen(pixel) < 60 && iconLeft < 0)
                iconLeft = x;
            if (isDark(pixel) && qRed(pixel) < 100)
                captionRight = x;
        }
    ASSERT_GE(iconLeft, 0);
    ASSERT_GT(captionRight, iconLeft + 16);
    // Equal room on both sides, within 3 pixels, means the icon and caption are centred as one
    // group.
    EXPECT_NEAR(iconLeft, image.width() - 1 - captionRight, 3);
}

TEST_F(SkinTest, AnEditableComboShowsHoverOnItsDropDownButtonOnlyWhileTheCursorIsOverIt) {
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    combo->setGeometry(10, 70, 120, 22);
    combo->show();
    skin.skinWindow(&window);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    option.state |= QStyle::State_MouseOver;
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxArrow, combo);
    const auto buttonPixelWithCursorAt = [&](const QPoint& at) {
        // The option stays the same between draws and only the cursor moves, so any difference
        // comes from where the cursor is.
        QCursor::setPos(combo->mapToGlobal(at));
        QImage image(combo->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        combo->style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, combo);
        painter.end();
        return opaque(image.pixel(arrow.left() + 2, arrow.top() + 2));
    };
    // Reads 2 pixels inside the arrow rectangle's top-left corner. It stays white with the cursor
    // over the text part.
    EXPECT_EQ(buttonPixelWithCursorAt(QPoint(10, 11)), qRgb(255, 255, 255)); // over the text
    EXPECT_NE(buttonPixelWithCursorAt(arrow.center()), qRgb(255, 255, 255)); // over the button
    option.editable = false; // a list-only combo is hovered anywhere
    EXPECT_NE(buttonPixelWithCursorAt(QPoint(10, 11)), qRgb(255, 255, 255));
}

TEST_F(SkinTest, DropDownListsAndTimeFieldsGetTheThinFrame) {
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("环球资讯"), QStringLiteral("北京音乐")});
    combo->setGeometry(10, 40, 120, 22);
    auto* time = new QTimeEdit(&window);
    time->setGeometry(10, 70, 120, 22);
    combo->show();
    time->show();
    skin.skinWindow(&window);
    const QImage field = time->grab().toImage();
    // A 1-pixel frame: column 0 is frame colour and column 1 is already the white field.
    EXPECT_EQ(opaque(field.pixel(0, 11)), skin::kFrameEnabled);
    EXPECT_EQ(opaque(field.pixel(1, 11)), qRgb(255, 255, 255));
    EXPECT_EQ(opaque(field.pixel(60, 0)), skin::kFrameEnabled);

    combo->showPopup();
    QWidget* list = combo->view()->parentWidget();
    ASSERT_TRUE(skin.isSkinned(list));
    const QImage dropped = list->grab().toImage();
    const int middle = dropped.height() / 2;
    EXPECT_EQ(opaque(dropped.pixel(0, middle)), skin::kFrameEnabled);
    EXPECT_EQ(opaque(dropped.pixel(dropped.width() - 1, middle)), skin::kFrameEnabled);
    EXPECT_EQ(opaque(dropped.pixel(60, 0)), skin::kFrameEnabled);
    EXPECT_EQ(opaque(dropped.pixel(60, dropped.height() - 1)), skin::kFrameEnabled);
    combo->hidePopup();
}

// The drop-down list wears the frame ring and a white ring inside it all round, the highlighted
// item's row too, and a short list still shows every item without scrolling.
TEST_F(SkinTest, ADropDownListWearsBothRingsAndAShortListNeedsNoScrolling) {
    for (const int items : {2, 8}) {
        SCOPED_TRACE(items);
        QWidget owner;
        owner.resize(200, 120);
        auto* combo = new QComboBox(&owner);
        for (int item = 0; item < items; ++item)
            combo->addItem(QStringLiteral("电台 %1").arg(item));
        combo->setGeometry(10, 10, 120, 22);
        owner.show();
        skin.skinWindow(&owner);
        combo->showPopup();
        QWidget* list = combo->view()->window();
        ASSERT_TRUE(list->isVisible());
        const QImage dropped = list->grab().toImage();
        const int right = dropped.width() - 1;
        const int bottom = dropped.height() - 1;
        // Rows and columns stop 2 short of each end, so the corner pixels are left unchecked.
        // Column or row 0 must be frame colour and 1 white on all four sides.
        for (int y = 2; y < bottom - 1; ++y) {
            ASSERT_EQ(opaque(dropped.pixel(0, y)), skin::kFrameEnabled) << "left " << y;
            ASSERT_EQ(opaque(dropped.pixel(1, y)), qRgb(255, 255, 255)) << "left " << y;
            ASSERT_EQ(opaque(dropped.pixel(right, y)), skin::kFrameEnabled) << "right " << y;
            ASSERT_EQ(opaque(dropped.pixel(right - 1, y)), qRgb(255, 255, 255)) << "right " << y;
        }
        for (int x = 2; x < right - 1; ++x) {
            ASSERT_EQ(opaque(dropped.pixel(x, 0)), skin::kFrameEnabled) << "top " << x;
            ASSERT_EQ(opaque(dropped.pixel(x, 1)), qRgb(255, 255, 255)) << "top " << x;
            ASSERT_EQ(opaque(dropped.pixel(x, bottom)), skin::kFrameEnabled) << "bottom " << x;
            ASSERT_EQ(opaque(dropped.pixel(x, bottom - 1)), qRgb(255, 255, 255)) << "bottom " << x;
        }
        // Every item in view: from the first item's top to the last one's bottom, without a
        // scroll range or scroll arrows.
        const QRect viewport = combo->view()->viewport()->rect();
        // A scroll maximum of 0, both end items within the viewport and no visible
        // QComboBoxPrivateScroller together show that the whole list fits.
        EXPECT_EQ(combo->view()->verticalScrollBar()->maximum(), 0);
        EXPECT_GE(combo->view()->visualRect(combo->model()->index(0, 0)).top(), viewport.top());
        EXPECT_LE(combo->view()->visualRect(combo->model()->index(items - 1, 0)).bottom(),
                  viewport.bottom());
        for (const QWidget* part : list->findChildren<QWidget*>())
            EXPECT_FALSE(part->inherits("QComboBoxPrivateScroller") && part->isVisible());
        combo->hidePopup();
    }
}

// A skinned box's list drops below the box whichever item is chosen, and shows the chosen one.
TEST_F(SkinTest, AComboListDropsBelowTheBoxWhicheverItemIsChosen) {
    for (const int chosen : {0, 7}) {
        SCOPED_TRACE(chosen);
        QWidget owner;
        owner.resize(200, 120);
        auto* combo = new QComboBox(&owner);
        for (int item = 0; item < 30; ++item)
            combo->addItem(QStringLiteral("电台 %1").arg(item));
        // Item 7 of 30 is chosen so the list has to scroll to show it.
        combo->setCurrentIndex(chosen);
        combo->setGeometry(10, 10, 120, 22);
        owner.show();
        skin.skinWindow(&owner);
        combo->showPopup();
        QWidget* list = combo->view()->window();
        ASSERT_TRUE(list->isVisible());
        // The list's top must be at or below the box's bottom edge, in global coordinates, with
        // one pixel of slack.
        EXPECT_GE(list->geometry().top(), combo->mapToGlobal(QPoint(0, combo->height())).y() - 1);
        EXPECT_TRUE(combo->view()->viewport()->rect().intersects(
            combo->view()->visualRect(combo->model()->index(chosen, 0))));
        combo->hidePopup();
    }
}

TEST(SkinStyleScaling, AComboFrameIsWholeUnderItsDropDownButtonAtTwiceTheScale) {
    const SkinBitmaps bitmaps = SkinBitmaps::build();
    SkinStyle style(bitmaps);
    QImage canvas(QSize(120, 22) * 2, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::black);
    QStyleOptionComboBox option;
    option.rect = QRect(0, 0, 120, 22);
    // State_On draws the drop-down button pressed.
    option.state = QStyle::State_Enabled | QStyle::State_On; // dropped: the pressed button
    option.subControls = QStyle::SC_All;
    QPainter painter(&canvas);
    style.drawComplexControl(QStyle::CC_ComboBox, &option, &painter);
    painter.end();
    // Two device pixels of frame on every side, under the button as well.
    for (int x = 0; x < 240; ++x)
        for (int y : {0, 1, 42, 43})
            ASSERT_EQ(opaque(canvas.pixel(x, y)), skin::kFrameEnabled) << x << "," << y;
    for (int y = 0; y < 44; ++y)
        for (int x : {0, 1, 238, 239})
            ASSERT_EQ(opaque(canvas.pixel(x, y)), skin::kFrameEnabled) << x << "," << y;
    // Device column 236 at row 20 lies inside the frame, on the button.
    EXPECT_NE(opaque(canvas.pixel(236, 20)), skin::kFrameEnabled); // the button inside it
}
