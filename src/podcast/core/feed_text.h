// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

namespace quillora {

// The plain text of a feed's description, which may be HTML: tags dropped (scripts and styles
// with their content), paragraphs and line breaks kept as line ends, character references
// decoded, blanks collapsed. Nothing of the markup survives, so no remote image is ever loaded.
QString plainTextOf(const QString& html);

// A feed's date: RFC 822 as RSS writes it ("Tue, 10 Jun 2003 04:00:00 GMT", two- or four-digit
// years, numeric or named zones, no seconds) or ISO 8601 as Atom writes it. Invalid when it is
// neither.
QDateTime feedDate(const QString& text);

// An episode's length as iTunes writes it: "H:MM:SS", "MM:SS" or seconds. 0 when unreadable.
int durationSecondsOf(const QString& text);

// An address of the feed resolved against the feed's own address; empty when it is not an http or
// https address with a host.
QString webAddressOf(const QString& text, const QUrl& base);

} // namespace quillora
