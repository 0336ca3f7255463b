// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "product/titles.h"

namespace quillora {

// What the capture device is doing, read from its own word for it.
enum class DeviceMode { Stopped, Recording, PlayingBack, Other };

// The device counts as recording only when its word is exactly "recording", and as stopped
// whenever its word contains "stopped".
DeviceMode deviceModeOf(const QString& deviceWord);

// The device's word as the recorder's status panel shows it, in Chinese.
QString deviceModeText(const QString& deviceWord);

// The recorder's caption in its status panel and the title of its questions.
inline const QString kRecorderCaption = QStringLiteral("录音机:");
// The sound server dropped sound because the capture fell behind: the gap is silence in the file.
inline const QString kDroppedSoundNotice =
    QStringLiteral("录音跟不上，声音服务器丢掉了一段声音（录音里这一段是静音）");
// A programmed recording whose start and stop fell in one tick holds no sound.
inline const QString kEmptyProgrammedRecordingMessage =
    QStringLiteral("计划录音的开始和结束时间都已过去，没有录下声音，未保存。");
inline const QString& kRecorderQuestionTitle = kShortTitle;

} // namespace quillora
