#pragma once

#include "product/titles.h"

namespace quillora {

// The recorder's words in its status panels and the title of its questions.
inline const QString kRecorderCaption = QStringLiteral("录音机:");
inline const QString kRecordingWord = QStringLiteral("正在录音");
inline const QString kStoppedWord = QStringLiteral("停止");
inline const QString kPlayingBackWord = QStringLiteral("正在回放");
inline const QString& kRecorderQuestionTitle = kShortTitle;

} // namespace quillora
