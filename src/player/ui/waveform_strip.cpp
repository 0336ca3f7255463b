// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ui/waveform_strip.h"

#include "platform/media_player.h"
#include "player/core/learning_model.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace quillora {

namespace {
// A press that moves less than this is a click, not a drag.
constexpr int kDragPixels = 4;
// Levels drawn from this far below full scale up to full scale.
constexpr float kQuietestDb = -60.0F;
} // namespace

WaveformStrip::WaveformStrip(LearningModel& model, MediaPlayer& player, QWidget* parent)
    : QWidget(parent), model_(model), player_(player) {
    setObjectName(QStringLiteral("waveformStrip"));
    setAccessibleName(QStringLiteral("波形"));
    setMinimumHeight(36);
    setFocusPolicy(Qt::StrongFocus);
    const auto redraw = [this] { update(); };
    connect(&model_, &LearningModel::soundMapChanged, this, redraw);
    connect(&model_, &LearningModel::loopChanged, this, redraw);
    connect(&player_, &MediaPlayer::positionChanged, this, redraw);
    connect(&player_, &MediaPlayer::durationChanged, this, redraw);
}

qint64 WaveformStrip::length() const {
    return std::max(player_.duration(), model_.soundMap().durationMs());
}

qint64 WaveformStrip::timeAt(int x) const {
    const int clamped = std::clamp(x, 0, std::max(1, width()));
    return length() * clamped / std::max(1, width());
}

int WaveformStrip::xOf(qint64 ms) const {
    return length() > 0 ? static_cast<int>(ms * width() / length()) : 0;
}

void WaveformStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (length() <= 0)
        return;
    drawSentences(painter);
    drawLoudness(painter);
    drawLoop(painter);
    painter.setPen(QPen(palette().highlight().color().darker(150), 2));
    const int at = xOf(player_.position());
    painter.drawLine(at, 0, at, height());
}

void WaveformStrip::drawSentences(QPainter& painter) const {
    const QColor bands[] = {palette().alternateBase().color(),
                            palette().midlight().color().lighter(105)};
    int index = 0;
    for (const Span& sentence : model_.soundMap().sentences) {
        const int left = xOf(sentence.startMs);
        painter.fillRect(QRect(left, 0, std::max(1, xOf(sentence.endMs) - left), height()),
                         bands[index++ % 2]);
    }
}

// Each column shows the loudest frame it covers, drawn from the middle outwards.
void WaveformStrip::drawLoudness(QPainter& painter) const {
    const QVector<float>& levels = model_.soundMap().levelsDb;
    if (levels.isEmpty() || width() <= 0)
        return;
    painter.setPen(palette().text().color());
    const int middle = height() / 2;
    for (int x = 0; x < width(); ++x) {
        const auto from = static_cast<qsizetype>(static_cast<qint64>(x) * levels.size() / width());
        const auto to = std::max(
            from + 1, static_cast<qsizetype>(static_cast<qint64>(x + 1) * levels.size() / width()));
        const float loudest =
            *std::max_element(levels.begin() + from, levels.begin() + std::min(to, levels.size()));
        const float share = std::clamp((loudest - kQuietestDb) / -kQuietestDb, 0.0F, 1.0F);
        const int half = static_cast<int>(share * static_cast<float>(middle));
        painter.drawLine(x, middle - half, x, middle + half);
    }
}

void WaveformStrip::drawLoop(QPainter& painter) const {
    QColor shade = palette().highlight().color();
    shade.setAlpha(80);
    if (pressedAt_ && std::abs(draggedTo_ - *pressedAt_) >= kDragPixels) {
        painter.fillRect(QRect(QPoint(*pressedAt_, 0), QPoint(draggedTo_, height())).normalized(),
                         shade);
        return;
    }
    if (!model_.looping())
        return;
    const int left = xOf(*model_.loopStart());
    painter.fillRect(QRect(left, 0, xOf(*model_.loopEnd()) - left, height()), shade);
}

void WaveformStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressedAt_ = event->position().toPoint().x();
    draggedTo_ = *pressedAt_;
}

void WaveformStrip::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_)
        return;
    draggedTo_ = event->position().toPoint().x();
    update();
}

void WaveformStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedAt_ || event->button() != Qt::LeftButton)
        return;
    const int from = *pressedAt_;
    const int to = event->position().toPoint().x();
    pressedAt_.reset();
    if (std::abs(to - from) < kDragPixels)
        player_.setPosition(timeAt(to));
    else
        model_.setLoop(timeAt(from), timeAt(to));
    update();
}

} // namespace quillora
