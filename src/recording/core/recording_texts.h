#pragma once

#include "product/titles.h"

namespace quillora {

// The recorder's words in its status panels and the title of its questions.
inline const QString kRecorderCaption = QStringLiteral("录音机:");
inline const QString kRecordingWord = QStringLiteral("正在录音");
inline const QString kStoppedWord = QStringLiteral("停止");
inline const QString kPlayingBackWord = QStringLiteral("正在回放");
// A programmed recording whose start and stop fell in one tick holds no sound.
inline const QString kEmptyProgrammedRecordingMessage =
    QStringLiteral("计划录音的开始和结束时间都已过去，没有录下声音，未保存。");
inline const QString& kRecorderQuestionTitle = kShortTitle;

} // namespace quillora
