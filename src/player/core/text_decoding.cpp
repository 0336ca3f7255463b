// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/text_decoding.h"

#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace quillora {

namespace {

const QString kNotText = QStringLiteral("不是文本文件");
const QString kUnknownEncoding =
    QStringLiteral("无法识别文字编码（可用 UTF-8、UTF-16 或 GB18030）");

// The decoded text, or nothing when the bytes are not valid in that encoding.
std::optional<QString> decodeStrictly(const QByteArray& bytes, QStringDecoder decoder) {
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A text file has a control character now and then (a form feed, an old end-of-file mark), a
// program or a picture has them everywhere.
bool looksBinary(const QString& text) {
    const auto controls = std::count_if(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t' && c != u'\f';
    });
    return controls > 0 && controls * 100 > text.size();
}

DecodedText finished(std::optional<QString> text, const QString& encoding) {
    if (!text)
        return DecodedText{{}, {}, kUnknownEncoding};
    if (looksBinary(*text))
        return DecodedText{{}, {}, kNotText};
    return DecodedText{std::move(*text), encoding, {}};
}

struct ByteOrderMark {
    QByteArray bytes;
    QStringConverter::Encoding encoding;
    QString name;
};

} // namespace

DecodedText decodeText(const QByteArray& bytes) {
    const ByteOrderMark marks[] = {
        {QByteArrayLiteral("\xEF\xBB\xBF"), QStringConverter::Utf8, QStringLiteral("UTF-8")},
        {QByteArrayLiteral("\xFF\xFE"), QStringConverter::Utf16LE, QStringLiteral("UTF-16LE")},
        {QByteArrayLiteral("\xFE\xFF"), QStringConverter::Utf16BE, QStringLiteral("UTF-16BE")},
    };
    for (const ByteOrderMark& mark : marks) {
        if (bytes.startsWith(mark.bytes)) {
            const QByteArray body = bytes.mid(mark.bytes.size());
            return finished(decodeStrictly(body, QStringDecoder(mark.encoding)), mark.name);
        }
    }
    if (bytes.contains('\0'))
        return DecodedText{{}, {}, kNotText};
    if (auto text = decodeStrictly(bytes, QStringDecoder(QStringConverter::Utf8)))
        return finished(std::move(text), QStringLiteral("UTF-8"));
    // Through ICU: Qt's own converters know only the Unicode encodings and Latin-1.
    return finished(decodeStrictly(bytes, QStringDecoder("GB18030")), QStringLiteral("GB18030"));
}

} // namespace quillora
