// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;

namespace quillora {

class PlayerModel;

// The words of the recording beside the sound: one line per cue, the one playing highlighted and
// kept in view, a click on a line plays from it; a note over them ("（大致对齐）", or why the file
// could not be read); 隐藏原文 hides the words for dictation. Shown only for a recording with a
// transcript file.
class TranscriptPane : public QWidget {
    Q_OBJECT
public:
    explicit TranscriptPane(PlayerModel& model, QWidget* parent = nullptr);

private:
    void showTranscript();
    void showCurrentCue(int index);
    void showTextHidden(bool hidden);

    PlayerModel& model_;
    QLabel* note_;
    QCheckBox* hideText_;
    QListWidget* lines_;
};

} // namespace quillora
