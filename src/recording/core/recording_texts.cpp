// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/core/recording_texts.h"

namespace quillora {

// "recording" must match exactly, while "stopped" may be part of a longer word; anything else,
// such as "paused", is Other.
DeviceMode deviceModeOf(const QString& deviceWord) {
    if (deviceWord == QStringLiteral("recording"))
        return DeviceMode::Recording;
    if (deviceWord.contains(QStringLiteral("stopped")))
        return DeviceMode::Stopped;
    if (deviceWord == QStringLiteral("playing"))
        return DeviceMode::PlayingBack;
    return DeviceMode::Other;
}

// Each known word is replaced wherever it occurs, and other text passes through unchanged, so
// "paused" is shown as it is.
QString deviceModeText(const QString& deviceWord) {
    QString text = deviceWord;
    text.replace(QStringLiteral("stopped"), QStringLiteral("停止"));
    text.replace(QStringLiteral("recording"), QStringLiteral("正在录音"));
    text.replace(QStringLiteral("playing"), QStringLiteral("正在回放"));
    return text;
}

} // namespace quillora
