// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QXmlStreamReader>

namespace quillora {

// Moves the reader onto the document's first element. False, with the reason in words, when the
// document is not well-formed before it or its document type declares entities: those are
// refused before any is expanded (a few lines can expand to gigabytes, or name a file of this
// machine). QXmlStreamReader itself never fetches a DTD or an external entity.
bool enterRootElement(QXmlStreamReader& xml, QString& error);

// The reader's error with the line it happened on, in words for the listener.
QString xmlErrorText(const QXmlStreamReader& xml);

} // namespace quillora
