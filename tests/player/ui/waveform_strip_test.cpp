// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/learning_model.h"
#include "player/ui/waveform_strip.h"
#include "support/fakes.h"
#include "support/wait.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSet>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace quillora;
using fakes::FakeMediaPlayer;

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 60;

// Speech of syllables a quarter second long (loud, then a 50 ms dip of 18 dB) in sentences,
// with pauses at the noise floor between them. Levels in 10 ms frames.
struct Speech {
    double sentenceSeconds;
    double pauseSeconds;
    double noiseDb;
    // A stretch of steady music after the sentences, in seconds (0 for none).
    double musicSeconds = 0;
};

SoundMap mapOf(const Speech& speech, qint64 totalMs) {
    QVector<float> levels;
    const auto frames = [](double seconds) { return static_cast<qsizetype>(seconds * 100); };
    const qsizetype total = totalMs / 10 - frames(speech.musicSeconds);
    while (levels.size() < total) {
        for (qsizetype i = 0; i < frames(speech.sentenceSeconds); ++i)
            levels << (i % 25 < 20 ? -12.0F : -30.0F);
        levels += QVector<float>(frames(speech.pauseSeconds), static_cast<float>(speech.noiseDb));
    }
    levels.resize(total);
    levels += QVector<float>(frames(speech.musicSeconds), -14.0F);
    return SoundMap::of(levels, PauseRules{});
}

class WaveformStripTest : public ::testing::Test {
protected:
    WaveformStripTest() {
        strip.resize(kWidth, kHeight);
        strip.show();
        strip.installEventFilter(&painted);
    }

    void load(const SoundMap& map) {
        model.setSoundMap(map);
        player.setDuration(map.durationMs());
    }
    QImage picture() { return strip.grab().toImage(); }
    // The pixels of a column drawn in the text's colour: the envelope's dark core.
    int coreOf(const QImage& image, int x) const {
        const QRgb text = strip.palette().text().color().rgb();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            count += image.pixel(x, y) == text ? 1 : 0;
        return count;
    }
    void mouse(QEvent::Type type, int x, Qt::MouseButtons buttons = Qt::LeftButton) {
        const QPointF at(x, kHeight / 2);
        QMouseEvent event(type, at, strip.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&strip, &event);
    }
    void drag(int from, int to) {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, (from + to) / 2);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void wheel(int notches) {
        const QPointF at(kWidth / 2, kHeight / 2);
        QWheelEvent event(at, strip.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&strip, &event);
    }

    // Notes the regions of the strip's paint events.
    struct PaintLog : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                regions << static_cast<QPaintEvent*>(event)->region();
            return false;
        }
        QVector<QRegion> regions;
    };

    FakeMediaPlayer player;
    LearningModel model{player};
    WaveformStrip strip{model, player};
    PaintLog painted;
};

} // namespace

// The old strip drew each column's loudest frame on a fixed -60 dB floor: a solid bar, pauses
// and all. Now a column that holds a pause shows a notch in the dark core, whatever the
// recording's noise floor and however much of it a column covers.
TEST_F(WaveformStripTest, PausesShowAsNotchesOverTheRecordingsOwnFloor) {
    const struct {
        const char* what;
        Speech speech;
        qint64 totalMs;
    } cases[] = {{"seven minutes, a quiet floor", {3.0, 0.4, -60}, 7 * 60000},
                 {"one minute, a noisy floor", {2.0, 1.0, -40}, 60000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SoundMap map = mapOf(c.speech, c.totalMs);
        load(map);
        const QImage image = picture();
        for (int i = 0; i + 1 < map.sentences.size(); ++i) {
            const qint64 pauseStart = map.sentences[i].endMs;
            const qint64 pauseEnd = map.sentences[i + 1].startMs;
            int thinnest = kHeight;
            for (int x = strip.xOf(pauseStart); x <= strip.xOf(pauseEnd); ++x)
                thinnest = std::min(thinnest, coreOf(image, x));
            EXPECT_LE(thinnest, 1) << "no notch for the pause at " << pauseStart;
            const int middle = strip.xOf((map.sentences[i].startMs + pauseStart) / 2);
            EXPECT_GE(coreOf(image, middle), kHeight / 3) << "sentence " << i;
        }
    }
}

TEST_F(WaveformStripTest, SentenceStartsAndMusicAreDrawnApartFromTheSpeech) {
    const SoundMap map = mapOf({2.0, 1.0, -60, 8.0}, 30000);
    ASSERT_EQ(map.music.size(), 1);
    load(map);
    player.reachPosition(1000);
    const QImage image = picture();
    // The marks are the highlight's blue laid over the band.
    ASSERT_GT(strip.palette().highlight().color().blue(),
              strip.palette().highlight().color().red());
    const auto marked = [&](int x, int y) {
        const QRgb colour = image.pixel(x, y);
        return qBlue(colour) > qRed(colour) + 40;
    };
    for (const Span& sentence : map.sentences) {
        const int x = strip.xOf(sentence.startMs);
        EXPECT_TRUE(marked(x, 1) && marked(x, kHeight - 2)) << "no mark at " << sentence.startMs;
        EXPECT_FALSE(marked(x + 5, 1) || marked(x + 5, kHeight - 2));
    }
    // Music: the envelope in the palette's dark colour, not the text's, over a hatched band.
    const int inMusic = strip.xOf((map.music[0].startMs + map.music[0].endMs) / 2);
    const int inSpeech = strip.xOf(map.sentences[0].startMs + 100);
    EXPECT_EQ(image.pixel(inMusic, kHeight / 2), strip.palette().dark().color().rgb());
    EXPECT_EQ(image.pixel(inSpeech, kHeight / 2), strip.palette().text().color().rgb());
    QSet<QRgb> musicTop;
    QSet<QRgb> speechTop;
    for (int dx = 0; dx < 12; ++dx)
        for (int y = 0; y < 3; ++y) {
            musicTop << image.pixel(inMusic + dx, y);
            speechTop << image.pixel(inSpeech + dx, y);
        }
    EXPECT_FALSE(musicTop.intersects(speechTop));
}

TEST_F(WaveformStripTest, TheLoopIsShadedAndADragOverItsEndsMovesThem) {
    load(mapOf({2.0, 0.5, -60}, 60000));
    QVector<std::pair<qint64, qint64>> loops;
    QVector<qint64> seeks;
    QObject::connect(&strip, &WaveformStrip::loopRequested, [&](qint64 a, qint64 b) {
        loops.push_back({a, b});
    });
    QObject::connect(&strip, &WaveformStrip::seekRequested, [&](qint64 ms) { seeks << ms; });
    const QImage before = picture();
    model.setLoop(20000, 30000);
    player.reachPosition(0);
    const QImage shaded = picture();
    const int inside = strip.xOf(25000);
    EXPECT_NE(shaded.pixel(inside, 2), before.pixel(inside, 2));
    EXPECT_EQ(shaded.pixel(strip.xOf(45000), 2), before.pixel(strip.xOf(45000), 2));

    const int a = strip.xOf(20000);
    const int b = strip.xOf(30000);
    const struct {
        const char* what;
        int from;
        int to;
        qint64 start;
        qint64 end;
    } drags[] = {
        {"B later", b + 2, b + 60, 20000, strip.timeAt(b + 60)},
        {"A earlier", a - 1, a - 50, strip.timeAt(a - 50), 30000},
        {"A past B", a, b + 30, 30000, strip.timeAt(b + 30)},
        {"a new range", 400, 500, strip.timeAt(400), strip.timeAt(500)},
        {"a new range leftwards", 500, 400, strip.timeAt(400), strip.timeAt(500)},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.what);
        loops.clear();
        drag(d.from, d.to);
        ASSERT_EQ(loops.size(), 1);
        EXPECT_EQ(loops.front(), std::pair(d.start, d.end));
    }
    EXPECT_TRUE(seeks.isEmpty());

    // The loop cleared while B is dragged: the drag goes on as a plain range.
    loops.clear();
    mouse(QEvent::MouseButtonPress, b);
    mouse(QEvent::MouseMove, b + 20);
    model.clearLoop();
    mouse(QEvent::MouseMove, b + 40);
    mouse(QEvent::MouseButtonRelease, b + 40, Qt::NoButton);
    EXPECT_EQ(loops, (QVector<std::pair<qint64, qint64>>{{strip.timeAt(b), strip.timeAt(b + 40)}}));
    model.setLoop(20000, 30000);

    // A click plays from there; a click on A or B asks for nothing.
    loops.clear();
    mouse(QEvent::MouseButtonPress, 450);
    mouse(QEvent::MouseButtonRelease, 451, Qt::NoButton);
    EXPECT_EQ(seeks, QVector<qint64>{strip.timeAt(451)});
    mouse(QEvent::MouseButtonPress, b);
    mouse(QEvent::MouseButtonRelease, b + 1, Qt::NoButton);
    EXPECT_EQ(seeks.size(), 1);
    EXPECT_TRUE(loops.isEmpty());
}

TEST_F(WaveformStripTest, TheWheelZoomsAroundThePositionWhichTheViewFollows) {
    load(mapOf({2.0, 0.5, -60}, 600000));
    player.reachPosition(150000);
    const int at = strip.xOf(150000);
    const struct {
        int notches;
        qint64 shownMs;
    } steps[] = {{1, 300000}, {2, 75000}, {-1, 150000}, {20, 600000 >> 7}, {-30, 600000}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.notches);
        wheel(s.notches);
        EXPECT_EQ(strip.viewLengthMs(), s.shownMs);
        EXPECT_NEAR(strip.xOf(150000), at, 1) << "the position keeps its place";
    }

    // Zoomed in, the view goes on with the position when it leaves, and a seek far away takes
    // the view there.
    wheel(3);
    ASSERT_EQ(strip.viewLengthMs(), 75000);
    const qint64 end = strip.viewStartMs() + 75000;
    for (const qint64 ms : {end - 100, end + 500})
        player.reachPosition(ms);
    EXPECT_EQ(strip.viewStartMs(), end + 500 - 7500);
    player.setPosition(500000);
    EXPECT_LE(strip.viewStartMs(), 500000);
    EXPECT_GT(strip.viewStartMs() + 75000, 500000);

    // The way back: a double click, or the keys.
    const QPointF middle(kWidth / 2, kHeight / 2);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, middle, strip.mapToGlobal(middle),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&strip, &doubleClick);
    EXPECT_EQ(strip.viewLengthMs(), 600000);
    const struct {
        int key;
        qint64 shownMs;
    } keys[] = {{Qt::Key_Plus, 300000},
                {Qt::Key_Plus, 150000},
                {Qt::Key_Minus, 300000},
                {Qt::Key_0, 600000}};
    for (const auto& k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier);
        QCoreApplication::sendEvent(&strip, &press);
        EXPECT_EQ(strip.viewLengthMs(), k.shownMs) << k.key;
    }
}

// Playing a long recording moves the position many times a second: only the columns the line
// leaves and enters are painted, and nothing while it stays in its column.
TEST_F(WaveformStripTest, PositionUpdatesRepaintOnlyTheColumnsTheLineLeavesAndEnters) {
    load(mapOf({3.0, 0.5, -60}, 2 * 3600000));
    player.reachPosition(600000);
    test::spin(50);
    painted.regions.clear();
    // Two hours over 600 columns: 12 s a column.
    for (qint64 ms = 600000; ms < 611000; ms += 50)
        player.reachPosition(ms);
    test::spin(50);
    EXPECT_TRUE(painted.regions.isEmpty()) << painted.regions.size();

    for (const qint64 ms : {612500, 650000}) {
        SCOPED_TRACE(ms);
        painted.regions.clear();
        player.reachPosition(ms);
        test::spin(50);
        ASSERT_FALSE(painted.regions.isEmpty());
        QRegion all;
        for (const QRegion& region : painted.regions)
            all += region;
        for (const QRect& rect : all)
            EXPECT_LE(rect.width(), 8) << rect.x();
        EXPECT_LE(all.boundingRect().width(), ms == 612500 ? 8 : 16);
    }
}
