// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ui/waveform_strip.h"

#include "platform/media_player.h"
#include "player/core/learning_model.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace quillora {

namespace {
// A press that moves less than this is a click, not a drag.
constexpr int kDragPixels = 4;
// A press this close to A or B takes that end of the range.
constexpr int kHandlePixels = 5;
// Zoomed in no further than this stretch.
constexpr qint64 kShortestViewMs = 4000;
// The envelope's top stands this far over the speech level, so that loud words are not cut.
constexpr double kHeadroomDb = 6.0;
// A zoomed view that the position leaves goes on with the position this far in.
constexpr double kLeadShare = 0.1;
// One notch of a wheel.
constexpr int kWheelNotch = 120;
// Sentence starts are marked where they lie this many pixels apart on average, in margins of
// this height at the top and the bottom.
constexpr int kSentenceSpacing = 4;
constexpr int kMarginPixels = 4;
// The position's line stands out from the envelope and the A-B shade in every palette.
const QColor kCursorColour(0xd0, 0x30, 0x30);
} // namespace

WaveformStrip::WaveformStrip(LearningModel& model, MediaPlayer& player, QWidget* parent)
    : QWidget(parent), model_(model), player_(player) {
    setObjectName(QStringLiteral("waveformStrip"));
    setAccessibleName(QStringLiteral("波形"));
    setToolTip(QStringLiteral("滚轮缩放，双击显示全部；点击播放，拖动选择复读范围，拖动 A、B "
                              "调整复读范围"));
    setMinimumHeight(36);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The strip paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&model_, &LearningModel::soundMapChanged, this, &WaveformStrip::takeSoundMap);
    connect(&model_, &LearningModel::loopChanged, this, [this] { update(); });
    connect(&player_, &MediaPlayer::positionChanged, this, &WaveformStrip::followPosition);
    connect(&player_, &MediaPlayer::durationChanged, this, [this] { setZoom(zoomLevel_); });
    takeSoundMap();
}

qint64 WaveformStrip::length() const {
    return std::max(player_.duration(), model_.soundMap().durationMs());
}

qint64 WaveformStrip::viewLengthMs() const {
    return std::min(length(), std::max(kShortestViewMs, length() >> zoomLevel_));
}

int WaveformStrip::xOf(qint64 ms) const {
    const qint64 shown = viewLengthMs();
    return shown > 0 ? static_cast<int>((ms - viewStart_) * width() / shown) : 0;
}

qint64 WaveformStrip::timeAt(int x) const {
    const int clamped = std::clamp(x, 0, std::max(1, width()));
    return std::min(length(), viewStart_ + viewLengthMs() * clamped / std::max(1, width()));
}

void WaveformStrip::takeSoundMap() {
    levels_ = levelRangeOf(model_.soundMap().levelsDb, PauseRules{});
    // Another recording is shown whole; the same one found anew keeps its zoom.
    if (model_.soundMap().levelsDb.isEmpty())
        zoomLevel_ = 0;
    setZoom(zoomLevel_);
}

void WaveformStrip::redrawAll() {
    backgroundValid_ = false;
    cursorX_ = xOf(player_.position());
    update();
}

// The stretch keeps the position at the same place on the strip, as far as the recording's
// ends allow; a position outside the stretch goes to its middle.
void WaveformStrip::setZoom(int level) {
    const qint64 before = viewLengthMs();
    const qint64 at = player_.position();
    const bool inView = before > 0 && at >= viewStart_ && at <= viewStart_ + before;
    const double share =
        inView ? static_cast<double>(at - viewStart_) / static_cast<double>(before) : 0.5;
    int deepest = 0;
    while ((length() >> (deepest + 1)) >= kShortestViewMs)
        ++deepest;
    zoomLevel_ = std::clamp(level, 0, deepest);
    showAround(at, share);
}

void WaveformStrip::showAround(qint64 ms, double share) {
    const qint64 shown = viewLengthMs();
    const auto before = static_cast<qint64>(share * static_cast<double>(shown));
    viewStart_ = std::clamp<qint64>(ms - before, 0, std::max<qint64>(0, length() - shown));
    redrawAll();
}

void WaveformStrip::zoomIn() {
    setZoom(zoomLevel_ + 1);
}

void WaveformStrip::zoomOut() {
    setZoom(zoomLevel_ - 1);
}

void WaveformStrip::showWholeRecording() {
    setZoom(0);
}

QRect WaveformStrip::cursorRect(int x) const {
    return {x - 2, 0, 4, height()};
}

// Only the columns the line leaves and enters are painted again; a zoomed view that the
// position leaves turns to the next stretch.
void WaveformStrip::followPosition(qint64 ms) {
    const qint64 shown = viewLengthMs();
    if (shown < length() && (ms < viewStart_ || ms >= viewStart_ + shown)) {
        showAround(ms, kLeadShare);
        return;
    }
    const int x = xOf(ms);
    if (x == cursorX_)
        return;
    update(cursorRect(cursorX_));
    update(cursorRect(x));
    cursorX_ = x;
}

void WaveformStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    redrawAll();
}

void WaveformStrip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        redrawAll();
}

void WaveformStrip::paintEvent(QPaintEvent* event) {
    if (!backgroundValid_)
        renderBackground();
    QPainter painter(this);
    const QRect dirty = event->rect();
    const qreal ratio = background_.devicePixelRatio();
    painter.drawPixmap(dirty.topLeft(), background_,
                       QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio));
    if (length() <= 0)
        return;
    drawLoop(painter);
    painter.fillRect(cursorRect(cursorX_).adjusted(1, 0, -1, 0), kCursorColour);
}

void WaveformStrip::renderBackground() {
    const qreal ratio = devicePixelRatioF();
    background_ = QPixmap(size() * ratio);
    background_.setDevicePixelRatio(ratio);
    background_.fill(palette().base().color());
    backgroundValid_ = true;
    if (length() <= 0 || width() <= 0)
        return;
    QPainter painter(&background_);
    drawSentences(painter);
    drawMusic(painter);
    drawEnvelope(painter);
    drawSentenceStarts(painter);
}

// The sentences as alternating bands.
void WaveformStrip::drawSentences(QPainter& painter) const {
    const QColor bands[] = {palette().alternateBase().color(),
                            palette().midlight().color().lighter(105)};
    const qint64 viewEnd = viewStart_ + viewLengthMs();
    const QVector<Span>& sentences = model_.soundMap().sentences;
    for (int i = 0; i < sentences.size(); ++i) {
        const Span& sentence = sentences[i];
        if (sentence.endMs < viewStart_ || sentence.startMs > viewEnd)
            continue;
        const int left = xOf(sentence.startMs);
        painter.fillRect(QRect(left, 0, std::max(1, xOf(sentence.endMs) - left), height()),
                         bands[i % 2]);
    }
}

// A mark at the top and the bottom where each sentence starts, in the margins the envelope
// leaves, where the starts stand far enough apart to be told from one another.
void WaveformStrip::drawSentenceStarts(QPainter& painter) const {
    const qint64 viewEnd = viewStart_ + viewLengthMs();
    QVector<int> starts;
    for (const Span& sentence : model_.soundMap().sentences)
        if (sentence.startMs >= viewStart_ && sentence.startMs <= viewEnd)
            starts << xOf(sentence.startMs);
    if (starts.isEmpty() || starts.size() * kSentenceSpacing > width())
        return;
    QColor mark = palette().highlight().color();
    mark.setAlpha(170);
    for (const int x : starts) {
        painter.fillRect(QRect(x, 0, 1, kMarginPixels), mark);
        painter.fillRect(QRect(x, height() - kMarginPixels, 1, kMarginPixels), mark);
    }
}

void WaveformStrip::drawMusic(QPainter& painter) const {
    const qint64 viewEnd = viewStart_ + viewLengthMs();
    for (const Span& music : model_.soundMap().music) {
        if (music.endMs < viewStart_ || music.startMs > viewEnd)
            continue;
        const QRect band(QPoint(xOf(music.startMs), 0), QPoint(xOf(music.endMs), height()));
        painter.fillRect(band, palette().window());
        painter.fillRect(band, QBrush(palette().mid().color(), Qt::BDiagPattern));
    }
}

// Each column shows the frames it covers from the recording's noise floor (a pause is a flat
// line) to a little over its speech level, drawn from the middle outwards: pale as far as their
// RMS reaches, dark as far as their quietest frame does, so that a column holding a pause shows
// as a notch even where a column covers seconds. Music is drawn in paler colours.
void WaveformStrip::drawEnvelope(QPainter& painter) const {
    const SoundMap& map = model_.soundMap();
    const QVector<float>& levels = map.levelsDb;
    if (levels.isEmpty())
        return;
    const double floor = levels_.floorDb;
    const double range = std::max(1.0, levels_.speechDb + kHeadroomDb - floor);
    const int middle = height() / 2;
    const auto halfOf = [&](double db) {
        return static_cast<int>(std::clamp((db - floor) / range, 0.0, 1.0) *
                                (middle - kMarginPixels - 1));
    };
    const auto frameAt = [&](qint64 ms) {
        return static_cast<qsizetype>(std::clamp<qint64>(ms / map.frameMs, 0, levels.size()));
    };
    QColor speech = palette().text().color();
    QColor speechHalo = speech;
    speechHalo.setAlpha(80);
    QColor music = palette().dark().color();
    QColor musicHalo = music;
    musicHalo.setAlpha(80);
    qsizetype musicIndex = 0;
    for (int x = 0; x < width(); ++x) {
        const qint64 from = timeAt(x);
        const qsizetype first = frameAt(from);
        const qsizetype last = std::min(levels.size(), std::max(first + 1, frameAt(timeAt(x + 1))));
        if (first >= levels.size())
            break;
        double power = 0;
        float quietest = levels[first];
        for (qsizetype frame = first; frame < last; ++frame) {
            power += std::pow(10.0, static_cast<double>(levels[frame]) / 10.0);
            quietest = std::min(quietest, levels[frame]);
        }
        const double rms =
            10.0 * std::log10(std::max(power / static_cast<double>(last - first), 1e-12));
        while (musicIndex < map.music.size() && map.music[musicIndex].endMs <= from)
            ++musicIndex;
        const bool inMusic = musicIndex < map.music.size() && map.music[musicIndex].startMs <= from;
        const int halo = halfOf(rms);
        const int core = halfOf(quietest);
        painter.setPen(inMusic ? musicHalo : speechHalo);
        painter.drawLine(x, middle - halo, x, middle + halo);
        painter.setPen(inMusic ? music : speech);
        painter.drawLine(x, middle - core, x, middle + core);
    }
}

// The range to repeat as the model has it, or as a drag is making it.
std::optional<std::pair<qint64, qint64>> WaveformStrip::shownLoop() const {
    // A loop cleared while one of its ends is dragged leaves a plain range being dragged.
    if (pressedAt_ && dragged_ != Handle::None && model_.looping()) {
        const qint64 moved = timeAt(draggedTo_);
        const qint64 other =
            dragged_ == Handle::LoopStart ? *model_.loopEnd() : *model_.loopStart();
        return std::pair{std::min(moved, other), std::max(moved, other)};
    }
    if (pressedAt_ && std::abs(draggedTo_ - *pressedAt_) >= kDragPixels)
        return std::pair{timeAt(std::min(*pressedAt_, draggedTo_)),
                         timeAt(std::max(*pressedAt_, draggedTo_))};
    if (model_.looping())
        return std::pair{*model_.loopStart(), *model_.loopEnd()};
    return std::nullopt;
}

void WaveformStrip::drawLoop(QPainter& painter) const {
    const QColor edge = palette().highlight().color();
    const auto mark = [&](qint64 ms, const QString& name) {
        const int x = xOf(ms);
        painter.fillRect(QRect(x - 1, 0, 2, height()), edge);
        painter.setPen(palette().highlightedText().color());
        const QRect label(x + 1, 0, painter.fontMetrics().horizontalAdvance(name) + 4,
                          painter.fontMetrics().height());
        painter.fillRect(label, edge);
        painter.drawText(label, Qt::AlignCenter, name);
    };
    const auto loop = shownLoop();
    if (!loop) {
        if (model_.loopStart())
            mark(*model_.loopStart(), QStringLiteral("A"));
        return;
    }
    QColor shade = edge;
    shade.setAlpha(80);
    const int left = xOf(loop->first);
    painter.fillRect(QRect(left, 0, xOf(loop->second) - left, height()), shade);
    mark(loop->first, QStringLiteral("A"));
    mark(loop->second, QStringLiteral("B"));
}

WaveformStrip::Handle WaveformStrip::handleAt(int x) const {
    if (!model_.looping())
        return Handle::None;
    const int start = std::abs(x - xOf(*model_.loopStart()));
    const int end = std::abs(x - xOf(*model_.loopEnd()));
    if (std::min(start, end) > kHandlePixels)
        return Handle::None;
    return start <= end ? Handle::LoopStart : Handle::LoopEnd;
}

void WaveformStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressedAt_ = event->position().toPoint().x();
    draggedTo_ = *pressedAt_;
    dragged_ = handleAt(*pressedAt_);
}

void WaveformStrip::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (!pressedAt_) {
        // A and B can be taken: the pointer says so.
        if (handleAt(x) != Handle::None)
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
        return;
    }
    draggedTo_ = x;
    update();
}

void WaveformStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedAt_ || event->button() != Qt::LeftButton)
        return;
    draggedTo_ = event->position().toPoint().x();
    const bool moved = std::abs(draggedTo_ - *pressedAt_) >= kDragPixels;
    const auto loop = shownLoop();
    const bool handle = dragged_ != Handle::None;
    pressedAt_.reset();
    dragged_ = Handle::None;
    update();
    if (!moved) {
        if (!handle)
            Q_EMIT seekRequested(timeAt(draggedTo_));
        return;
    }
    if (loop)
        Q_EMIT loopRequested(loop->first, loop->second);
}

void WaveformStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        showWholeRecording();
}

void WaveformStrip::wheelEvent(QWheelEvent* event) {
    // Fine-grained wheels send parts of a notch: a step is taken at each whole one.
    wheelSteps_ += event->angleDelta().y();
    for (; wheelSteps_ >= kWheelNotch; wheelSteps_ -= kWheelNotch)
        zoomIn();
    for (; wheelSteps_ <= -kWheelNotch; wheelSteps_ += kWheelNotch)
        zoomOut();
    event->accept();
}

void WaveformStrip::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        break;
    case Qt::Key_Minus:
        zoomOut();
        break;
    case Qt::Key_0:
        showWholeRecording();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace quillora
