// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <optional>

namespace quillora {

class LearningModel;
class MediaPlayer;

// The whole recording's loudness, its sentences as alternating bands, the A-B range shaded and
// the position as a line. A click seeks; a drag selects a range to repeat.
class WaveformStrip : public QWidget {
    Q_OBJECT
public:
    WaveformStrip(LearningModel& model, MediaPlayer& player, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qint64 length() const;
    qint64 timeAt(int x) const;
    int xOf(qint64 ms) const;
    void drawSentences(QPainter& painter) const;
    void drawLoudness(QPainter& painter) const;
    void drawLoop(QPainter& painter) const;

    LearningModel& model_;
    MediaPlayer& player_;
    std::optional<int> pressedAt_;
    int draggedTo_ = 0;
};

} // namespace quillora
