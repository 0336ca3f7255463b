// The skin on real widgets, offscreen: what attaching does and undoes, the faces a push button
// shows and how they fade, and the windows and controls the skin reaches.
#include "skin/ui/skin_bitmaps.h"
#include "skin/ui/skin_style.h"
#include "skin/ui/skinner.h"
#include "support/wait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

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
        static const SkinBitmaps bitmaps = SkinBitmaps::build();
        return bitmaps.buttonFaces.pixel(column, row + skin::kFaceHeight * state) | 0xFF000000;
    }

    QRgb shown(int x, int y) { return button->grab().toImage().pixel(x, y) | 0xFF000000; }

    void send(QEvent::Type type) {
        if (type == QEvent::HoverEnter || type == QEvent::HoverLeave) {
            QHoverEvent event(type, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
            QApplication::sendEvent(button, &event);
        } else {
            QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(button, &event);
        }
    }

    int property(const char* name) { return skin.skinProperty(button, QString::fromLatin1(name)); }
    bool fadeEnds() {
        return test::waitUntil([this] { return property("TIMERID") == 0; }, 5000);
    }

    Skinner skin;
    QWidget window;
    QPushButton* button = nullptr;
};

} // namespace

TEST_F(SkinTest, AttachAndDetachAnswerOnceAndTheBitmapsLiveWhileAnythingIsSkinned) {
    auto* label = new QLabel(QStringLiteral("录音机:"), &window);
    EXPECT_EQ(skin.skinWindow(nullptr), 0);
    EXPECT_EQ(skin.unskinWindow(&window), 0);
    EXPECT_FALSE(skin.bitmapsReady());
    EXPECT_EQ(skin.skinWindow(&window), 1);
    EXPECT_EQ(skin.skinWindow(&window), 0);
    EXPECT_TRUE(skin.isSkinned(button)); // with its descendants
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
    EXPECT_FALSE(label->testAttribute(Qt::WA_Hover));

    EXPECT_EQ(skin.skinWindow(&window), 1); // built again
    EXPECT_TRUE(skin.bitmapsReady());
    delete button; // a destroyed widget detaches itself
    EXPECT_EQ(skin.skinnedCount(), 2);
}

TEST_F(SkinTest, APushButtonShowsItsFacesAndHasRoundedCorners) {
    skin.skinWindow(&window);
    EXPECT_EQ(shown(1, 12), facePixel(0, 1, 10));  // the left frame
    EXPECT_EQ(shown(4, 12), facePixel(0, 3, 10));  // the body
    EXPECT_EQ(shown(3, 0), facePixel(0, 3, 0));    // the top edge
    EXPECT_EQ(shown(79, 23), facePixel(0, 6, 20)); // a corner at its own size
    EXPECT_FALSE(button->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(button->mask().contains(QPoint(79, 23)));
    EXPECT_TRUE(button->mask().contains(QPoint(1, 0)));

    send(QEvent::MouseButtonPress); // pressed shows at once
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
    fadeEnds();
    EXPECT_EQ(property("OLDSTATE"), 3);
    EXPECT_EQ(shown(4, 12), facePixel(3, 3, 10));
    EXPECT_EQ(shown(1, 12), facePixel(3, 1, 10));
}

TEST_F(SkinTest, FadesTakeEightySixBlendsFromNothingAndSixtySixAfterARelease) {
    skin.skinWindow(&window);
    send(QEvent::HoverEnter);
    EXPECT_EQ(property("OLDSTATE"), 1);
    EXPECT_EQ(property("TIMERID"), 1);
    ASSERT_TRUE(fadeEnds());
    EXPECT_EQ(property("BLENDS"), 86);
    EXPECT_EQ(shown(4, 12), facePixel(1, 3, 10));

    send(QEvent::MouseButtonPress);
    const int pressed = property("BLENDS");
    send(QEvent::MouseButtonRelease);
    ASSERT_TRUE(fadeEnds());
    EXPECT_EQ(property("BLENDS") - pressed, 66);

    // Leaving blends hover at 140 at once, then fades to normal from nothing.
    send(QEvent::HoverEnter);
    ASSERT_TRUE(fadeEnds());
    const int before = property("BLENDS");
    send(QEvent::HoverLeave);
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
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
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
    int filled = 0;
    int white = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, 10) | 0xFF000000;
        filled += pixel == skin::kProgressFill;
        white += pixel == qRgb(255, 255, 255);
    }
    EXPECT_GT(filled, 80);
    EXPECT_LE(std::abs(filled - white), 2);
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
    EXPECT_EQ(skin.skinProperty(tool, "OLDSTATE"), 0);
    EXPECT_EQ(skin.skinProperty(flat, "OLDSTATE"), -1);
    EXPECT_TRUE(skin.isSkinned(flat));
    EXPECT_EQ(tool->grab().toImage().pixel(1, 24) | 0xFF000000, facePixel(0, 1, 10));

    // A window of the program's shown while the skin is on, with no skinned window active or
    // owning it (the offline window when the main window is hidden).
    window.hide();
    QWidget standIn;
    auto* standInButton = new QPushButton(QStringLiteral("重置"), &standIn);
    standIn.show();
    EXPECT_TRUE(skin.isSkinned(&standIn));
    EXPECT_TRUE(skin.isSkinned(standInButton));

    combo->showPopup(); // the drop-down list, made when it first opens
    EXPECT_TRUE(skin.isSkinned(combo->view()->window()));
    combo->hidePopup();
}

TEST(SkinStyleScaling, MarksAreScaledByWholePixelsWithoutBlurring) {
    const SkinBitmaps bitmaps = SkinBitmaps::build();
    SkinStyle style(bitmaps);
    QImage canvas(QSize(13, 13) * 2, QImage::Format_ARGB32_Premultiplied);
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
            if (qGreen(pixel) > qBlue(pixel) + 60) // green, not the blue frame
                ++markPixels;
        }
    EXPECT_EQ(markPixels, 26); // the check mark's pixels, each drawn as one block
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
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));             // outside the circle: untouched
    EXPECT_EQ(canvas.pixel(6, 0), qRgb(131, 166, 210));             // the top of the outline
    EXPECT_EQ(canvas.pixel(6, 6), bitmaps.skinGlyphs.pixel(4, 20)); // the dot's middle
    EXPECT_EQ(canvas.pixel(4, 4), qRgb(255, 255, 255));             // inside, beside the dot
}
