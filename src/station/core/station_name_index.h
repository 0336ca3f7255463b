// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/core/station_list.h"

#include <QStringList>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillora {

inline const QString kNoSuchStation = QStringLiteral("网站上没有这个名称的电台");
inline const QString kNoStreamAddress = QStringLiteral("该电台没有直播地址");

// Answers, for any name, what the stations whose names contain it (case-sensitive) say about
// playing it, without looking at every station: the suffixes of all station names are sorted
// once, so the stations containing a name are one range found by binary search.
class StationNameIndex {
public:
    // The stations in the order the page lists them: first, then after (kept as they are, never
    // copied station by station).
    explicit StationNameIndex(QList<StationEntry> first, QList<StationEntry> after = {});

    // Empty when a station containing the name has a stream; otherwise the reason of the last
    // station containing it, or kNoSuchStation when none does.
    QString unavailableReason(const QString& name) const;

private:
    struct Suffix {
        std::int32_t station;
        std::int32_t offset;
    };
    const StationEntry& station(std::int32_t index) const;
    std::u16string_view textOf(Suffix suffix) const;
    QString reasonOf(std::int32_t station) const;

    const QList<StationEntry> first_;
    const QList<StationEntry> after_;
    std::vector<Suffix> suffixes_; // in code-unit order of their texts
    // How many suffixes of stations with a stream come before each position of suffixes_.
    std::vector<std::int32_t> streamedBefore_;
    QString emptyNameReason_; // every station contains the empty name
};

} // namespace quillora
