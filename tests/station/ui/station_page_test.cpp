// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/ui/station_page.h"
#include "support/loopback_server.h"
#include "support/wait.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTimer>
#include <QWebEnginePage>
#include <gtest/gtest.h>
#include <memory>

using namespace quillora;

namespace {

// Each anchor records its click in the page's log, in click order.
const QByteArray kStationsPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<a id="first" href="#" onclick="log(this); return false;">环球资讯</a>
<a id="other" href="#" onclick="log(this); return false;">北京音乐</a>
<a id="empty" href="#" onclick="log(this); return false;"></a>
<a id="later" href="#" onclick="log(this); return false;">环球资讯 晚间新闻</a>
<a id="upper" href="#" onclick="log(this); return false;">CRI新闻</a>
<a id="quoted" href="#" onclick="log(this); return false;">It's "\n" &lt;/script&gt;</a>
<a id="longer" href="#" onclick="log(this); return false;">英国BBC World Service</a>
<a id="bbc" href="#" onclick="log(this); return false;">英国BBC</a>
<div id="log"></div>
<script>
function log(a) { var d = document.getElementById('log'); d.textContent += a.id + ' '; }
</script></body></html>)";

// Every test gets a fresh loopback server already serving kStationsPage at /stations, and a fresh
// page.
class StationPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.serve("/stations", kStationsPage, "text/html; charset=utf-8");
        page.resize(800, 300);
    }

    void load(const std::string& path) {
        bool finished = false;
        // Let go once loaded: a later load must not write to this call's finished.
        const QMetaObject::Connection loaded = QObject::connect(
            &page, &QWebEngineView::loadFinished, &page, [&](bool) { finished = true; });
        page.navigate(server.url(path));
        // The connection is dropped before the assert, so even a failed wait leaves no lambda
        // pointing at the local finished.
        const bool done = test::waitUntil([&] { return finished; }, 30000);
        QObject::disconnect(loaded);
        ASSERT_TRUE(done);
    }

    // Evaluates an expression in the page's own script world.
    QVariant evaluate(const QString& expression) {
        QVariant result;
        bool done = false;
        page.page()->runJavaScript(expression, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        // If the wait times out, result stays a null QVariant.
        test::waitUntil([&] { return done; });
        return result;
    }

    int click(const QString& name) {
        int clicked = -1;
        page.clickStation(name, [&](int count) { clicked = count; });
        // On a timeout clicked stays -1, which no expectation below accepts.
        test::waitUntil([&] { return clicked >= 0; });
        return clicked;
    }

    QString clickLog() {
        return evaluate(QStringLiteral("document.getElementById('log').textContent")).toString();
    }

    test::LoopbackServer server;
    StationPage page;
};

} // namespace

// 环球资讯 exactly names "first" even though "later" holds it. 英国BBC exactly names "bbc" although
// "longer", earlier in the page, holds it. "BBC" matches only by containment and picks "longer",
// the first in document order.
TEST_F(StationPageTest, TheLinkNamedExactlyIsClickedElseTheFirstContainingTheName) {
    load("/stations");
    const struct {
        const char* name;
        const char* clicked;
    } cases[] = {
        {"环球资讯", "first "},               // exact, before a longer one
        {"英国BBC", "bbc "},                  // exact, after a longer one
        {"英国BBC World Service", "longer "}, // exact
        {"BBC", "longer "},                   // contained only: the first
        {"晚间", "later "},                   // contained only
        {"英国BBC World Service 2", ""},      // no link
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared for each case, so each case sees only its own click.
        evaluate(QStringLiteral("document.getElementById('log').textContent = ''"));
        // An empty expected log means no link is clicked, so the count must be 0; otherwise it
        // must be 1.
        EXPECT_EQ(click(QString::fromUtf8(c.name)), *c.clicked ? 1 : 0);
        EXPECT_EQ(clickLog(), QString::fromUtf8(c.clicked));
    }
}

TEST_F(StationPageTest, MatchingIsCaseSensitive) {
    load("/stations");
    // "cri新闻" matches nothing, so only the second click is logged.
    EXPECT_EQ(click(QStringLiteral("cri新闻")), 0);
    EXPECT_EQ(click(QStringLiteral("CRI新闻")), 1);
    EXPECT_EQ(clickLog(), QStringLiteral("upper "));
}

TEST_F(StationPageTest, AnEmptyNameClicksNothing) {
    load("/stations");
    // An empty name would be held by every link's text and equals the empty anchor's text, yet
    // nothing is clicked.
    EXPECT_EQ(click(QString()), 0);
    EXPECT_EQ(clickLog(), QString());
}

TEST_F(StationPageTest, NameWithQuotesAndScriptTextStaysData) {
    load("/stations");
    // The name closes quotes and a script tag. An unchanged document.title shows its text was
    // never run as script.
    const QString hostile = QStringLiteral("'); document.title='pwned'; ('\"\\\n</script>");
    EXPECT_EQ(click(hostile), 0);
    EXPECT_EQ(evaluate(QStringLiteral("document.title")).toString(), QString());
    // A name holding quotes still matches the anchor whose text holds them.
    EXPECT_EQ(click(QStringLiteral("It's \"\\n\" </script>")), 1);
    EXPECT_EQ(clickLog(), QStringLiteral("quoted "));
}

TEST_F(StationPageTest, NothingHappensBeforeAnyPageIsLoaded) {
    EXPECT_FALSE(page.isSilent());
    EXPECT_EQ(click(QStringLiteral("环球资讯")), 0);
    // Starting from "unset" tells an answer of no text apart from no answer at all.
    std::optional<QString> text = QStringLiteral("unset");
    bool answered = false;
    page.documentText([&](std::optional<QString> t) {
        text = t;
        answered = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return answered; }));
    EXPECT_TRUE(!text || text->isEmpty());
}

TEST_F(StationPageTest, DocumentTextIsThePagesVisibleText) {
    load("/stations");
    std::optional<QString> text;
    page.documentText([&](std::optional<QString> t) { text = t; });
    ASSERT_TRUE(test::waitUntil([&] { return text.has_value(); }));
    EXPECT_TRUE(text->contains(QStringLiteral("北京音乐")));
}

TEST_F(StationPageTest, PageDialogsAreSuppressedOnceSilent) {
    // alert and confirm would stop go() until closed. The title set afterwards shows the script
    // went on past them.
    server.serve("/alerting",
                 "<html><body><script>function go() { alert('x'); confirm('y'); "
                 "document.title = 'went on'; }</script></body></html>",
                 "text/html");
    load("/alerting");
    EXPECT_TRUE(page.isSilent());
    int boxesShown = 0;
    // Every 100 ms the timer closes and counts any modal box, so a count of 0 means no dialog was
    // ever shown.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            ++boxesShown;
            box->close();
        }
    });
    closer.start(100);
    // setTimeout lets evaluate return before go() runs, and the trailing 1 gives the expression a
    // value.
    evaluate(QStringLiteral("setTimeout(go, 0); 1"));
    EXPECT_TRUE(test::waitUntil(
        [&] { return evaluate(QStringLiteral("document.title")).toString() == "went on"; }));
    EXPECT_EQ(boxesShown, 0);
}

// With nothing playing, stopPlaying still sends silenced with a count of 0, and the page can still
// be clicked afterwards.
TEST_F(StationPageTest, StopOnAQuietPageDoesNothingHarmful) {
    load("/stations");
    int stopped = -1;
    QObject::connect(&page, &StationPage::silenced, [&](int count) { stopped = count; });
    page.stopPlaying();
    ASSERT_TRUE(test::waitUntil([&] { return stopped >= 0; }));
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(click(QStringLiteral("北京音乐")), 1);
}

namespace {

QStringList actionTexts(const QMenu& menu) {
    // Separators are skipped so the list holds only the texts of real actions.
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

QAction* actionNamed(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    // Returns nullptr when no action has that text.
    return nullptr;
}

} // namespace

// Loading two pages gives a history, so back is enabled and forward is not. Only the menu over a
// link offers to copy its address. Opening in the browser uses the link, or the current page when
// the menu is not over a link.
TEST_F(StationPageTest, RightClickMenuIsChineseAndOffersOnlyWhatWorks) {
    server.serve("/second", "<html><body>second</body></html>", "text/html");
    load("/stations");
    load("/second");
    const QUrl link(server.url("/stations"));
    const std::unique_ptr<QMenu> overLink(page.makeContextMenu(link));
    EXPECT_EQ(actionTexts(*overLink),
              (QStringList{"后退", "前进", "刷新", "复制", "复制链接地址", "在浏览器中打开"}));
    const std::unique_ptr<QMenu> elsewhere(page.makeContextMenu(QUrl()));
    EXPECT_EQ(actionTexts(*elsewhere),
              (QStringList{"后退", "前进", "刷新", "复制", "在浏览器中打开"}));
    EXPECT_TRUE(actionNamed(*elsewhere, "后退")->isEnabled());
    EXPECT_FALSE(actionNamed(*elsewhere, "前进")->isEnabled());
    EXPECT_FALSE(actionNamed(*elsewhere, "复制")->isEnabled()); // nothing selected

    actionNamed(*overLink, "复制链接地址")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link.toString());
    QList<QUrl> opened;
    QObject::connect(&page, &StationPage::openInBrowserRequested,
                     [&](const QUrl& url) { opened << url; });
    actionNamed(*overLink, "在浏览器中打开")->trigger();
    actionNamed(*elsewhere, "在浏览器中打开")->trigger();
    EXPECT_EQ(opened, (QList<QUrl>{link, QUrl(server.url("/second"))}));

    bool backAgain = false;
    // This connection stays, so the flag is set by the next load, the one that back starts.
    QObject::connect(&page, &QWebEngineView::loadFinished, &page, [&] { backAgain = true; });
    actionNamed(*elsewhere, "后退")->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return backAgain; }, 30000));
    EXPECT_EQ(page.url(), link);
}

TEST_F(StationPageTest, LinksThatAreNoWebPagesAreNotOpenedInTheBrowser) {
    load("/stations");
    // Neither file: nor javascript: addresses are offered to the browser.
    for (const QUrl& link : {QUrl("file:///etc/passwd"), QUrl("javascript:alert(1)")}) {
        const std::unique_ptr<QMenu> menu(page.makeContextMenu(link));
        EXPECT_FALSE(actionTexts(*menu).contains("在浏览器中打开"))
            << link.toString().toStdString();
    }
}

TEST_F(StationPageTest, PagesAreAskedForAndShownInChinese) {
    load("/stations");
    EXPECT_EQ(evaluate(QStringLiteral("navigator.language")).toString(), QStringLiteral("zh-CN"));
}
