// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/core/sound_map.h"

#include <QPixmap>
#include <QWidget>
#include <optional>

namespace quillora {

class LearningModel;
class MediaPlayer;

// The recording's loudness as the speech's envelope over its own noise floor, its sentences as
// alternating bands with a line where each starts, its music hatched, the A-B range shaded and
// the position as a line. The wheel zooms in and out around the position (a double click shows
// the whole recording again); a click asks to play from there, a drag to repeat the range, and
// A or B dragged to move that end of the range.
//
// What stays put is drawn once into a picture for the size and stretch shown; as the position
// moves, only the columns the line leaves and enters are painted again.
class WaveformStrip : public QWidget {
    Q_OBJECT
public:
    WaveformStrip(LearningModel& model, MediaPlayer& player, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 48}; }

    // The stretch shown: the whole recording, or, zoomed in, a part of it that follows the
    // position.
    qint64 viewStartMs() const { return viewStart_; }
    qint64 viewLengthMs() const;
    int zoomLevel() const { return zoomLevel_; }
    // The column a moment is drawn at, and the moment a column stands for.
    int xOf(qint64 ms) const;
    qint64 timeAt(int x) const;

    // Each halves or doubles the stretch shown, keeping the position where it is on the strip.
    void zoomIn();
    void zoomOut();
    void showWholeRecording();

Q_SIGNALS:
    void seekRequested(qint64 ms);
    void loopRequested(qint64 startMs, qint64 endMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Handle { None, LoopStart, LoopEnd };

    qint64 length() const;
    void takeSoundMap();
    void redrawAll();
    void setZoom(int level);
    void showAround(qint64 ms, double share);
    void followPosition(qint64 ms);
    QRect cursorRect(int x) const;
    Handle handleAt(int x) const;
    std::optional<std::pair<qint64, qint64>> shownLoop() const;

    void renderBackground();
    void drawSentences(QPainter& painter) const;
    void drawSentenceStarts(QPainter& painter) const;
    void drawMusic(QPainter& painter) const;
    void drawEnvelope(QPainter& painter) const;
    void drawLoop(QPainter& painter) const;

    LearningModel& model_;
    MediaPlayer& player_;
    LevelRange levels_;
    int zoomLevel_ = 0;
    qint64 viewStart_ = 0;
    int wheelSteps_ = 0;
    // The picture of what stays put, and whether it shows the present map, size and stretch.
    QPixmap background_;
    bool backgroundValid_ = false;
    // Where the position line is drawn.
    int cursorX_ = -1;
    // A press and where the mouse is now; the end of the range it took, when it took one.
    std::optional<int> pressedAt_;
    int draggedTo_ = 0;
    Handle dragged_ = Handle::None;
};

} // namespace quillora
