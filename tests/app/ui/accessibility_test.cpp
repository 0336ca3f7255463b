// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told about each window: every control it can reach has a name, and
// nothing the user cannot see is offered.
#include "app/ui/offline_window.h"
#include "player/ui/player_window.h"
#include "podcast/ui/podcast_window.h"
#include "program_fixture.h"
#include "recording/ui/settings_window.h"
#include "schedule/ui/plan_editor.h"
#include "schedule/ui/schedule_window.h"
#include "shutdown/ui/shutdown_window.h"
#include "support/wait.h"

#include <QAccessible>
#include <QRegion>
#include <QStatusBar>
#include <QTreeView>
#include <QWebEngineView>
#include <algorithm>
#include <functional>

using namespace quillora;

namespace {

// The roles a listener works with, each of which a screen reader announces by its name.
bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::PageTabList:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ProgressBar:
    case QAccessible::StatusBar:
        return true;
    default:
        return false;
    }
}

// Parts of a control that the reader announces through the control itself: a box's list and
// editor, a view's rows, a scroll bar.
bool announcedThroughItsControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::ScrollBar:
        return true;
    default:
        return false;
    }
}

// Whether the later siblings of the widget and of its parents, shown above it, cover all of it
// between them: such a control is never seen, though shown.
bool coveredWhole(const QWidget* widget) {
    const QWidget* window = widget->window();
    QRegion seen(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
    for (const QWidget* level = widget; level != window; level = level->parentWidget()) {
        const QObjectList& siblings = level->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(level) + 1; i < siblings.size(); ++i) {
            const auto* above = qobject_cast<const QWidget*>(siblings[i]);
            if (above && !above->isWindow() && above->isVisible())
                seen -= QRect(above->mapTo(window, QPoint(0, 0)), above->size());
        }
    }
    return seen.isEmpty();
}

QString describe(QAccessibleInterface* node) {
    const QObject* object = node->object();
    return QStringLiteral("%1 (role %2, \"%3\")")
        .arg(object ? object->objectName() + QLatin1Char(' ') + object->metaObject()->className()
                    : QStringLiteral("?"))
        .arg(node->role())
        .arg(node->text(QAccessible::Name));
}

// A box's name on this desktop is its value: what names it is its label (a buddy) or a name of
// its own.
bool named(QAccessibleInterface* control) {
    if (control->role() != QAccessible::ComboBox)
        return !control->text(QAccessible::Name).trimmed().isEmpty();
    const auto* widget = qobject_cast<const QWidget*>(control->object());
    if (widget && !widget->accessibleName().trimmed().isEmpty())
        return true;
    const auto labels = control->relations(QAccessible::Label);
    return std::any_of(labels.cbegin(), labels.cend(), [](const auto& label) {
        return !label.first->text(QAccessible::Name).trimmed().isEmpty();
    });
}

// The problems a reader would meet under node: controls offered without a name, and controls
// offered though hidden or covered.
void examine(QAccessibleInterface* node, QStringList& problems) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child)
            continue;
        const auto* widget = qobject_cast<const QWidget*>(child->object());
        if (child->state().invisible)
            continue; // offered as not shown, which readers pass over
        if (widget && !widget->isVisible()) {
            problems << QStringLiteral("hidden but offered as shown: ") + describe(child);
            continue;
        }
        // A label says its text, and an empty one nothing: only controls need a name.
        const bool control = isControl(child->role()) ||
                             (child->state().focusable && child->role() != QAccessible::StaticText);
        if (control && widget && coveredWhole(widget))
            problems << QStringLiteral("covered but offered: ") + describe(child);
        else if (control && child->role() != QAccessible::ScrollBar && !named(child))
            problems << QStringLiteral("no name: ") + describe(child);
        if (!announcedThroughItsControl(child->role()) &&
            !qobject_cast<const QWebEngineView*>(widget))
            examine(child, problems);
    }
}

QStringList problemsOf(QWidget* window) {
    QStringList problems;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    if (!root)
        return {QStringLiteral("no accessible interface")};
    if (root->text(QAccessible::Name).isEmpty())
        problems << QStringLiteral("the window has no name");
    examine(root, problems);
    return problems;
}

// The roles offered under node, however deep, that are shown.
void shownRoles(QAccessibleInterface* node, QList<QAccessibleInterface*>& found,
                QAccessible::Role role) {
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i); child && !child->state().invisible) {
            if (child->role() == role)
                found << child;
            shownRoles(child, found, role);
        }
}

class AccessibilityTest : public test::ProgramFixture {};

} // namespace

TEST_F(AccessibilityTest, EveryControlOfEveryWindowHasANameAndNothingUnseenIsOffered) {
    MainWindow& main = start(true);
    windows->scheduleWindow().model().addPlan({"7:00:00", "7:30:00", "环球资讯"});
    const struct {
        const char* window;
        std::function<QWidget*()> open;
    } windowsShown[] = {
        {"main", [&]() -> QWidget* { return &main; }},
        {"参数设置",
         [&]() -> QWidget* {
             windows->showSettingsWindow();
             return &windows->settingsWindow();
         }},
        {"定时收听设置",
         [&]() -> QWidget* {
             windows->showScheduleWindow();
             return &windows->scheduleWindow();
         }},
        {"plan editor",
         [&]() -> QWidget* {
             ScheduleWindow& schedule = windows->scheduleWindow();
             auto* list = schedule.findChild<QTreeView*>(QStringLiteral("ListView1"));
             list->setCurrentIndex(list->model()->index(0, 0));
             schedule.editCurrentPlan();
             return schedule.editor();
         }},
        {"定时关机设置",
         [&]() -> QWidget* {
             windows->showShutdownTimer();
             return &windows->shutdownWindow();
         }},
        {"player",
         [&]() -> QWidget* {
             windows->playerWindow().show();
             return &windows->playerWindow();
         }},
        {"播客",
         [&]() -> QWidget* {
             windows->showPodcastWindow();
             return &windows->podcastWindow();
         }},
        {"offline",
         [&]() -> QWidget* {
             windows->offlineWindow().show();
             return &windows->offlineWindow();
         }},
    };
    for (const auto& shown : windowsShown) {
        SCOPED_TRACE(shown.window);
        QWidget* window = shown.open();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(problemsOf(window), QStringList());
    }
}

TEST_F(AccessibilityTest, TheStatusBarIsNamedAndGivesItsWholeMessage) {
    MainWindow& main = start(true);
    const QString message = QStringLiteral(
        "无法收听：坏地址台（播放失败：不支持的格式或地址无效，请检查这个电台的直播地址）");
    for (QMainWindow* window :
         std::initializer_list<QMainWindow*>{&main, &windows->offlineWindow()}) {
        window->show();
        SCOPED_TRACE(window->objectName().toStdString());
        window->statusBar()->showMessage(message);
        QList<QAccessibleInterface*> bars;
        shownRoles(QAccessible::queryAccessibleInterface(window), bars, QAccessible::StatusBar);
        ASSERT_EQ(bars.size(), 1);
        EXPECT_EQ(bars.front()->text(QAccessible::Name), QStringLiteral("状态栏"));
        EXPECT_EQ(bars.front()->text(QAccessible::Description), message);
        window->statusBar()->clearMessage();
        EXPECT_EQ(bars.front()->text(QAccessible::Description), QString());
    }
}
