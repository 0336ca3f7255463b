// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/core/station_list.h"

#include <QByteArray>

namespace quillora {

// The stations of a JSON text {"stations": [{...}, ...]}, the way the listener's file and its
// exported lists hold them.
struct StationsReading {
    bool valid = false;           // the text is JSON (RFC 8259) and an object
    bool hasList = false;         // its "stations" is an array
    QList<StationEntry> stations; // its objects in order; fields that are not text are empty
};

// Reads the stations one at a time as the text goes, without building the document's tree: a
// list of 100 000 stations takes a fraction of the time and memory QJsonDocument needs. The
// whole text is checked all the same; what is not a station is passed over.
StationsReading readStationsJson(const QByteArray& text);

} // namespace quillora
