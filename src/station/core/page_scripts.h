// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonArray>
#include <QString>

namespace quillora {

// Script text that calls a fixed function with arguments. The arguments travel as a JSON document
// in base64, whose letters can never end a string or start code: whatever a station name holds,
// it stays data.
QString scriptCalling(const QString& functionSource, const QJsonArray& arguments);

// function(): the visible text of every anchor of the page, in document order ("" for one
// without text).
extern const QString kAnchorTexts;
// function(index, text): clicks the anchor at index of kAnchorTexts' list when its text is still
// text (the page may have changed in between); returns how many it clicked, 1 or 0.
extern const QString kClickAnchor;
// function(): pauses every audio and video element of the page and its same-site frames and drops
// its source, so that the stream's connection closes; returns how many it stopped.
extern const QString kSilenceMedia;
// function(): the document element's visible text, or null when there is no document element.
extern const QString kDocumentText;
// function(): what the page's player says of the station it was last asked to play, from the
// page's marks (data-playback and data-playback-reason on the document element), or, on a page
// without them, from its audio and video elements: {state, reason}. The state is "unknown" on a
// page that has neither.
extern const QString kReadPlayback;

} // namespace quillora
