// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/core/safe_xml.h"

namespace quillora {

// entityDeclarations() is filled while the reader stands on the DTD token, so checking each DTD
// here refuses declared entities before the first element, where any of them could be expanded.
bool enterRootElement(QXmlStreamReader& xml, QString& error) {
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD && !xml.entityDeclarations().isEmpty()) {
            error = QStringLiteral("文件中声明了实体（可能是恶意内容），已拒绝读取");
            return false;
        }
        if (token == QXmlStreamReader::StartElement)
            return true;
    }
    // The loop ended without an element: a parse error is given with its line and reason;
    // otherwise the document held no element at all.
    error = xml.hasError() ? xmlErrorText(xml) : QStringLiteral("文件是空的");
    return false;
}

QString xmlErrorText(const QXmlStreamReader& xml) {
    return QStringLiteral("格式有误（第 %1 行）：%2").arg(xml.lineNumber()).arg(xml.errorString());
}

} // namespace quillora
