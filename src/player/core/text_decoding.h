// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace quillora {

// A text file's characters, or why there are none.
struct DecodedText {
    QString text;
    // "UTF-8", "UTF-16LE", "UTF-16BE" or "GB18030": what the bytes were read as.
    QString encoding;
    // Empty when the bytes were read; otherwise why not, in words for the listener.
    QString problem;
};

// Reads the bytes of a text file: by its byte order mark (UTF-8, UTF-16 LE/BE), else as UTF-8
// when they are valid UTF-8, else as GB18030 (the encoding of Chinese learning material), the
// first valid reading winning. Bytes with zero bytes or many control characters are no text.
DecodedText decodeText(const QByteArray& bytes);

} // namespace quillora
