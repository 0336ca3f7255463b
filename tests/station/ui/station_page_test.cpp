#include "station/ui/station_page.h"
#include "support/loopback_server.h"
#include "support/wait.h"

#include <QApplication>
#include <QTimer>
#include <QWebEnginePage>
#include <gtest/gtest.h>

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
<div id="log"></div>
<script>
function log(a) { var d = document.getElementById('log'); d.textContent += a.id + ' '; }
</script></body></html>)";

class StationPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.serve("/stations", kStationsPage, "text/html; charset=utf-8");
        page.resize(800, 300);
    }

    void load(const std::string& path) {
        bool finished = false;
        QObject::connect(&page, &QWebEngineView::loadFinished, &page,
                         [&](bool) { finished = true; });
        page.navigate(server.url(path));
        ASSERT_TRUE(test::waitUntil([&] { return finished; }, 30000));
    }

    // Evaluates an expression in the page's own script world.
    QVariant evaluate(const QString& expression) {
        QVariant result;
        bool done = false;
        page.page()->runJavaScript(expression, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        test::waitUntil([&] { return done; });
        return result;
    }

    int click(const QString& name) {
        int clicked = -1;
        page.clickAnchorsContaining(name, [&](int count) { clicked = count; });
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

TEST_F(StationPageTest, ClicksEveryAnchorContainingTheNameInDocumentOrder) {
    load("/stations");
    EXPECT_EQ(click(QStringLiteral("环球资讯")), 2);
    EXPECT_EQ(clickLog(), QStringLiteral("first later "));
}

TEST_F(StationPageTest, MatchingIsCaseSensitive) {
    load("/stations");
    EXPECT_EQ(click(QStringLiteral("cri新闻")), 0);
    EXPECT_EQ(click(QStringLiteral("CRI新闻")), 1);
    EXPECT_EQ(clickLog(), QStringLiteral("upper "));
}

TEST_F(StationPageTest, EmptyNameClicksEveryAnchorWithText) {
    load("/stations");
    EXPECT_EQ(click(QString()), 5);
    EXPECT_EQ(clickLog(), QStringLiteral("first other later upper quoted "));
}

TEST_F(StationPageTest, NameWithQuotesAndScriptTextStaysData) {
    load("/stations");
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
    server.serve("/alerting",
                 "<html><body><script>function go() { alert('x'); confirm('y'); "
                 "document.title = 'went on'; }</script></body></html>",
                 "text/html");
    load("/alerting");
    EXPECT_TRUE(page.isSilent());
    int boxesShown = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            ++boxesShown;
            box->close();
        }
    });
    closer.start(100);
    evaluate(QStringLiteral("setTimeout(go, 0); 1"));
    EXPECT_TRUE(test::waitUntil(
        [&] { return evaluate(QStringLiteral("document.title")).toString() == "went on"; }));
    EXPECT_EQ(boxesShown, 0);
}

TEST_F(StationPageTest, StopOnAQuietPageDoesNothingHarmful) {
    load("/stations");
    int stopped = -1;
    QObject::connect(&page, &StationPage::silenced, [&](int count) { stopped = count; });
    page.stopPlaying();
    ASSERT_TRUE(test::waitUntil([&] { return stopped >= 0; }));
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(click(QStringLiteral("北京音乐")), 1);
}
