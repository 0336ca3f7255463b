// SPDX-License-Identifier: GPL-3.0-or-later
// What the skin shows on real widgets, offscreen, at the screen's scale (the tests also run at
// twice the scale): whole captions on the buttons of message boxes and file dialogs, the skin's
// own colours under a dark desktop theme, and the focus mark on every kind of control.
#include "skin/ui/skin_style.h"
#include "skin/ui/skinner.h"
#include "support/focus_marks.h"
#include "support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace quillora;
using quillora::test::edgeChanges;
using quillora::test::grabbed;

namespace {

QRgb opaque(QRgb pixel) {
    return pixel | 0xFF000000;
}

// An icon of one colour and hard edges, which looks the same over any shade of a face.
QIcon solidIcon() {
    QPixmap square(16, 16);
    square.fill(QColor(0, 0, 128));
    return QIcon(square);
}

bool fadesEnd(const Skinner& skin, const QList<QPushButton*>& buttons) {
    return test::waitUntil(
        [&] {
            return std::all_of(buttons.begin(), buttons.end(), [&](const QPushButton* button) {
                return skin.skinProperty(button, QStringLiteral("TIMERID")) <= 0;
            });
        },
        5000);
}

class SkinLookTest : public ::testing::Test {
protected:
    SkinLookTest() {
        loaded =
            chinese.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        QApplication::installTranslator(&chinese);
        window.resize(300, 200);
        window.show();
        skin.skinWindow(&window);
    }
    ~SkinLookTest() override { QApplication::removeTranslator(&chinese); }

    int captionCut(const QPushButton* button) {
        return skin.skinProperty(button, QStringLiteral("CAPTIONCUT"));
    }

    QTranslator chinese;
    bool loaded = false;
    Skinner skin;
    QWidget window;
    QTemporaryDir folder;
};

} // namespace

// Qt's Chinese captions carry their key letter ("是(&Y)"), and desktops that show icons on dialog
// buttons leave the caption just the room it needs beside the icon.
TEST_F(SkinLookTest, EveryButtonOfAMessageBoxOrFileDialogShowsItsWholeCaption) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(folder.isValid());
    const struct {
        const char* kind;
        std::function<QDialog*(QWidget*)> make;
    } boxes[] = {
        {"question",
         [](QWidget* owner) {
             return new QMessageBox(QMessageBox::Question, QStringLiteral("岚舟"),
                                    QStringLiteral("保存录音吗？"),
                                    QMessageBox::Yes | QMessageBox::No, owner);
         }},
        {"message",
         [](QWidget* owner) {
             return new QMessageBox(QMessageBox::Information, QStringLiteral("岚舟"),
                                    QStringLiteral("已保存"), QMessageBox::Ok, owner);
         }},
        {"save file",
         [this](QWidget* owner) {
             auto* dialog = new QFileDialog(owner, QStringLiteral("保存录音"), folder.path());
             dialog->setAcceptMode(QFileDialog::AcceptSave);
             dialog->selectFile(QStringLiteral("录音.wav"));
             return dialog;
         }},
        {"open file",
         [this](QWidget* owner) {
             auto* dialog = new QFileDialog(owner, QStringLiteral("打开"), folder.path());
             dialog->setAcceptMode(QFileDialog::AcceptOpen);
             dialog->setFileMode(QFileDialog::ExistingFile);
             return dialog;
         }},
    };
    for (const auto& box : boxes)
        for (const bool withIcons : {false, true}) {
            SCOPED_TRACE(std::string(box.kind) + (withIcons ? ", buttons with icons" : ""));
            std::unique_ptr<QDialog> dialog(box.make(&window));
            QList<QPushButton*> buttons;
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (!button->text().isEmpty() && button->isVisibleTo(dialog.get()))
                    buttons << button;
            ASSERT_FALSE(buttons.isEmpty());
            if (withIcons)
                for (QPushButton* button : buttons)
                    button->setIcon(solidIcon());
            dialog->show();
            ASSERT_TRUE(skin.isSkinned(dialog.get()));
            ASSERT_TRUE(fadesEnd(skin, buttons));
            for (QPushButton* button : buttons) {
                SCOPED_TRACE(button->text().toStdString());
                const int iconRoom = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
                const int captionWidth = button->fontMetrics().horizontalAdvance(
                    QString(button->text()).remove(QLatin1Char('&')));
                EXPECT_GE(button->width(), iconRoom + captionWidth + 2 * skin::kCaptionMargin);
                EXPECT_EQ(captionCut(button), 0);
            }
            dialog->hide();
        }
    // A button too narrow for its caption does show it cut short.
    auto* narrow = new QPushButton(QStringLiteral("打开(&O)"), &window);
    narrow->setIcon(solidIcon());
    narrow->setGeometry(10, 10, 40, 24);
    narrow->show();
    EXPECT_EQ(captionCut(narrow), 1);
}

namespace {

QPalette darkDesktopPalette() {
    QPalette dark(QColor(53, 53, 53));
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Disabled, QPalette::Window, QColor(45, 45, 45));
    return dark;
}

// The desktop's palette for as long as it lives.
class DesktopPalette {
public:
    explicit DesktopPalette(const QPalette& palette) : before_(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~DesktopPalette() { QApplication::setPalette(before_); }

private:
    QPalette before_;
};

// A window with a label, a field with text, a list box, a list with a style sheet of its own and
// a disabled button with an icon.
struct PlainWindow {
    PlainWindow() {
        window.resize(300, 200);
        label = new QLabel(QStringLiteral("录音机:"), &window);
        label->setGeometry(10, 10, 120, 20);
        field = new QLineEdit(QStringLiteral("英语"), &window);
        field->setGeometry(10, 40, 200, 24);
        list = new QComboBox(&window);
        list->addItem(QStringLiteral("环球资讯"));
        list->setGeometry(10, 80, 200, 24);
        button = new QPushButton(QStringLiteral("保存"), &window);
        button->setIcon(button->style()->standardIcon(QStyle::SP_DialogSaveButton));
        button->setEnabled(false);
        button->setGeometry(10, 120, 80, 24);
        styledList = new QTreeWidget(&window);
        styledList->setStyleSheet(
            QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; }"));
        styledList->setHeaderHidden(true);
        styledList->setGeometry(220, 10, 70, 130);
        window.show();
    }
    QWidget window;
    QLabel* label;
    QLineEdit* field;
    QComboBox* list;
    QPushButton* button;
    QTreeWidget* styledList;
};

bool isDark(QRgb pixel) {
    return qGray(pixel) < 100;
}

} // namespace

// A dark desktop theme, in force before a window is skinned or coming in while it is: the
// skinned window paints with the skin's light faces and dark text all the same, and disabled
// icons are greyed against the skin's colours, not turned pale.
TEST(SkinColours, ASkinnedWindowKeepsTheSkinsColoursUnderADarkDesktopTheme) {
    Skinner skin;
    PlainWindow light;
    skin.skinWindow(&light.window);
    const QImage lightButton = light.button->grab().toImage();
    for (const bool darkFirst : {true, false}) {
        SCOPED_TRACE(darkFirst ? "dark before skinning" : "dark while skinned");
        std::optional<DesktopPalette> desktop;
        if (darkFirst)
            desktop.emplace(darkDesktopPalette());
        PlainWindow shown;
        skin.skinWindow(&shown.window);
        // A window that sets a list's style sheet once it is skinned.
        auto* lateStyled = new QTreeWidget(&shown.window);
        lateStyled->setHeaderHidden(true);
        lateStyled->setGeometry(220, 150, 70, 40);
        lateStyled->show();
        lateStyled->setStyleSheet(
            QStringLiteral("QTreeView::item:selected { background: #3d7ad6; color: white; }"));
        if (!darkFirst)
            desktop.emplace(darkDesktopPalette());
        ASSERT_EQ(QApplication::palette().color(QPalette::Window), QColor(45, 45, 45));
        const QPalette expected = skin::palette();
        for (const QWidget* widget :
             {static_cast<QWidget*>(&shown.window), static_cast<QWidget*>(shown.field),
              static_cast<QWidget*>(shown.list)})
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                for (int role = 0; role < QPalette::NColorRoles; ++role) {
                    const auto colourRole = static_cast<QPalette::ColorRole>(role);
                    if (colourRole == QPalette::NoRole)
                        continue;
                    ASSERT_EQ(widget->palette().color(group, colourRole),
                              expected.color(group, colourRole))
                        << widget->metaObject()->className() << " group " << group << " role "
                        << role;
                }
        // What the eye sees: dark text on the light window face and in the white field.
        const QImage label = shown.label->grab().toImage();
        EXPECT_EQ(opaque(label.pixel(label.width() - 2, 1)), skin::kWindowFace);
        const QImage field = shown.field->grab().toImage();
        EXPECT_EQ(opaque(field.pixel(field.width() - 6, field.height() / 2)), qRgb(255, 255, 255));
        const auto darkPixels = [](const QImage& image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += isDark(image.pixel(x, y));
            return count;
        };
        for (QTreeWidget* list : {shown.styledList, lateStyled}) {
            const QImage inside = list->viewport()->grab().toImage();
            EXPECT_EQ(opaque(inside.pixel(inside.width() / 2, inside.height() - 3)),
                      qRgb(255, 255, 255));
        }
        EXPECT_GT(darkPixels(label), 10);
        EXPECT_GT(darkPixels(shown.list->grab().toImage()), 10);
        if (darkFirst) {
            EXPECT_EQ(shown.button->grab().toImage(), lightButton);
        }
    }
}

namespace {

// One kind of control, made in its window.
struct ControlKind {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
};

} // namespace

// A control that takes the focus shows it along its edges, whatever kind it is, and loses the
// mark with the focus.
TEST(SkinFocus, EveryKindOfControlMarksTheFocusAlongItsEdges) {
    const ControlKind kinds[] = {
        {"push button", [](QWidget* w) { return new QPushButton(QStringLiteral("确定"), w); }},
        {"tool button",
         [](QWidget* w) {
             auto* tool = new QToolButton(w);
             tool->setText(QStringLiteral("录音"));
             tool->setFocusPolicy(Qt::StrongFocus);
             return tool;
         }},
        {"check box", [](QWidget* w) { return new QCheckBox(QStringLiteral("隐藏原文"), w); }},
        {"option button", [](QWidget* w) { return new QRadioButton(QStringLiteral("关机"), w); }},
        {"list box",
         [](QWidget* w) {
             auto* box = new QComboBox(w);
             box->addItems({QStringLiteral("环球资讯"), QStringLiteral("北京音乐")});
             return box;
         }},
        {"editable list box",
         [](QWidget* w) {
             auto* box = new QComboBox(w);
             box->setEditable(true);
             box->addItem(QStringLiteral("环球资讯"));
             return box;
         }},
        {"slider",
         [](QWidget* w) {
             auto* slider = new QSlider(Qt::Horizontal, w);
             slider->setRange(0, 100);
             slider->setValue(30);
             return slider;
         }},
        {"field", [](QWidget* w) { return new QLineEdit(QStringLiteral("英语"), w); }},
        {"number field", [](QWidget* w) { return new QSpinBox(w); }},
        {"time field", [](QWidget* w) { return new QTimeEdit(w); }},
        {"list",
         [](QWidget* w) {
             auto* list = new QTreeWidget(w);
             list->setHeaderLabels({QStringLiteral("开始"), QStringLiteral("电台")});
             return list;
         }},
    };
    for (const ControlKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Skinner skin;
        QWidget window;
        window.resize(400, 320);
        auto* elsewhere = new QLineEdit(&window);
        elsewhere->setGeometry(10, 280, 100, 24);
        QWidget* control = kind.make(&window);
        control->setGeometry(QRect(QPoint(20, 20), control->sizeHint()));
        window.show();
        QApplication::setActiveWindow(&window);
        skin.skinWindow(&window);
        const auto settled = [&] {
            return test::waitUntil(
                [&] { return skin.skinProperty(control, QStringLiteral("TIMERID")) <= 0; }, 5000);
        };
        elsewhere->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(settled());
        const QImage unfocused = grabbed(control);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        ASSERT_TRUE(settled());
        const qreal scale = control->devicePixelRatioF();
        EXPECT_GT(edgeChanges(unfocused, grabbed(control), scale), test::focusMarkPixels(control));
        elsewhere->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(settled());
        EXPECT_EQ(edgeChanges(unfocused, grabbed(control), scale), 0);
    }
}
