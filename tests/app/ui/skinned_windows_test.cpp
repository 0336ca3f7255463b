// SPDX-License-Identifier: GPL-3.0-or-later
// Every window of the program, as the program makes it and skins it: whole captions on its
// buttons, and a visible focus mark on each control the keyboard reaches.
#include "app/ui/about_box.h"
#include "app/ui/offline_window.h"
#include "player/ui/player_window.h"
#include "podcast/ui/podcast_window.h"
#include "program_fixture.h"
#include "recording/ui/settings_window.h"
#include "schedule/core/schedule_rules.h"
#include "schedule/ui/schedule_window.h"
#include "shutdown/ui/shutdown_window.h"
#include "support/focus_marks.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

using namespace quillora;
using quillora::test::waitUntil;

namespace {

class SkinnedWindowsTest : public test::ProgramFixture {
protected:
    // Shows the program's windows one after another, each as its command shows it, and hands
    // each to check while it is at the front; the offline window last, in a program started
    // without a connection.
    void forEachWindow(const std::function<void(QWidget*)>& check) {
        MainWindow& main = start(true);
        const struct {
            const char* name;
            std::function<QWidget*()> show;
        } shown[] = {
            {"main", [&]() -> QWidget* { return &main; }},
            {"schedule",
             [&]() -> QWidget* {
                 windows->showScheduleWindow();
                 windows->scheduleWindow().model().addPlan({"7:00:00", kNoEnd, "环球资讯"});
                 return &windows->scheduleWindow();
             }},
            {"settings",
             [&]() -> QWidget* {
                 windows->showSettingsWindow();
                 return &windows->settingsWindow();
             }},
            {"shutdown",
             [&]() -> QWidget* {
                 windows->showShutdownTimer();
                 return &windows->shutdownWindow();
             }},
            {"podcasts",
             [&]() -> QWidget* {
                 windows->showPodcastWindow();
                 return &windows->podcastWindow();
             }},
            {"about",
             [&]() -> QWidget* {
                 windows->showAboutBox();
                 return &windows->aboutBox();
             }},
            {"player",
             [&]() -> QWidget* {
                 windows->playerWindow().show();
                 return &windows->playerWindow();
             }},
            {"offline",
             [&]() -> QWidget* {
                 makeProgram();
                 start(false);
                 return &windows->offlineWindow();
             }},
        };
        for (const auto& window : shown) {
            SCOPED_TRACE(window.name);
            QWidget* front = window.show();
            ASSERT_TRUE(waitUntil([front] { return front->isVisible(); }));
            ASSERT_TRUE(windows->skin().isSkinned(front));
            front->raise();
            QApplication::setActiveWindow(front);
            ASSERT_TRUE(waitUntil([front] { return front->isActiveWindow(); }));
            check(front);
        }
    }

    int skinProperty(const QWidget* widget, const char* name) {
        return windows->skin().skinProperty(widget, QString::fromLatin1(name));
    }
};

// The web page's own widgets are the browser's, not the skin's.
bool insidePage(const QWidget* widget) {
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (at->inherits("QWebEngineView"))
            return true;
    return false;
}

// The controls of a window the keyboard reaches with Tab: buttons, list boxes, sliders, fields,
// number and time fields and lists, where they show and work.
QList<QWidget*> keyboardControls(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const bool kind =
            qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
            (qobject_cast<QAbstractSlider*>(widget) && !qobject_cast<QScrollBar*>(widget)) ||
            qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
            (qobject_cast<QLineEdit*>(widget) &&
             !qobject_cast<QComboBox*>(widget->parentWidget()) &&
             !qobject_cast<QAbstractSpinBox*>(widget->parentWidget()));
        if (kind && widget->isVisible() && widget->isEnabled() &&
            widget->focusPolicy() & Qt::TabFocus && !insidePage(widget))
            controls << widget;
    }
    return controls;
}

} // namespace

TEST_F(SkinnedWindowsTest, EveryButtonOfEveryWindowShowsItsWholeCaption) {
    forEachWindow([this](QWidget* window) {
        int buttons = 0;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || button->text().isEmpty() ||
                skinProperty(button, "CAPTIONCUT") < 0)
                continue;
            ++buttons;
            EXPECT_EQ(skinProperty(button, "CAPTIONCUT"), 0) << button->text().toStdString();
        }
        EXPECT_GT(buttons, 0);
    });
}

// Each control the keyboard reaches looks different when Tab brings it the focus, by at least a
// small focus ring; what each kind shows is tested with the skin.
TEST_F(SkinnedWindowsTest, EveryControlTheKeyboardReachesShowsItHasTheFocus) {
    forEachWindow([this](QWidget* window) {
        const QList<QWidget*> controls = keyboardControls(window);
        ASSERT_FALSE(controls.isEmpty());
        const auto settled = [&] {
            return waitUntil(
                [&] {
                    return std::all_of(controls.begin(), controls.end(), [&](QWidget* control) {
                        return skinProperty(control, "TIMERID") <= 0;
                    });
                },
                5000);
        };
        // Every control without the focus, once: a focus change fades its button for a second.
        if (QWidget* focused = window->focusWidget())
            focused->clearFocus();
        ASSERT_TRUE(settled());
        QList<QImage> unfocused;
        for (QWidget* control : controls)
            unfocused << test::grabbed(control);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            QWidget* control = controls[i];
            SCOPED_TRACE(control->objectName().toStdString() + " " +
                         control->metaObject()->className());
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(control->hasFocus());
            ASSERT_TRUE(settled());
            EXPECT_GT(test::changes(unfocused[i], test::grabbed(control)),
                      test::smallestFocusMark(control));
        }
    });
}
