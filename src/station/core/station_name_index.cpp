// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/station_name_index.h"

#include <algorithm>
#include <type_traits>

namespace quillora {

namespace {

std::u16string_view viewOf(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

} // namespace

StationNameIndex::StationNameIndex(const QList<StationEntry>& stations) {
    names_.reserve(stations.size());
    reasons_.reserve(stations.size());
    streamed_.reserve(stations.size());
    size_t letters = 0;
    for (const StationEntry& station : stations) {
        names_.append(station.name);
        reasons_.append(station.reason);
        streamed_.push_back(!station.stream.isEmpty());
        letters += station.name.size();
    }
    suffixes_.reserve(letters);
    for (qsizetype station = 0; station < names_.size(); ++station)
        for (qsizetype offset = 0; offset < names_[station].size(); ++offset)
            suffixes_.push_back(
                {static_cast<std::int32_t>(station), static_cast<std::int32_t>(offset)});
    std::sort(suffixes_.begin(), suffixes_.end(),
              [this](Suffix a, Suffix b) { return textOf(a) < textOf(b); });
    streamedBefore_.reserve(suffixes_.size() + 1);
    streamedBefore_.push_back(0);
    for (const Suffix suffix : suffixes_)
        streamedBefore_.push_back(streamedBefore_.back() + (streamed_[suffix.station] ? 1 : 0));

    const auto anyStreamed = std::find(streamed_.cbegin(), streamed_.cend(), true);
    if (anyStreamed == streamed_.cend())
        emptyNameReason_ = names_.isEmpty()
                               ? kNoSuchStation
                               : reasonOf(static_cast<std::int32_t>(names_.size() - 1));
}

std::u16string_view StationNameIndex::textOf(Suffix suffix) const {
    return viewOf(names_[suffix.station]).substr(suffix.offset);
}

QString StationNameIndex::reasonOf(std::int32_t station) const {
    return reasons_[station].isEmpty() ? kNoStreamAddress : reasons_[station];
}

QString StationNameIndex::unavailableReason(const QString& name) const {
    if (name.isEmpty())
        return emptyNameReason_;
    const std::u16string_view wanted = viewOf(name);
    // The suffixes that begin with the name, compared on its length only, form one range.
    const auto [first, last] =
        std::equal_range(suffixes_.cbegin(), suffixes_.cend(), wanted,
                         [this, length = wanted.size()](const auto& a, const auto& b) {
                             if constexpr (std::is_same_v<std::decay_t<decltype(a)>, Suffix>)
                                 return textOf(a).substr(0, length) < b;
                             else
                                 return a < textOf(b).substr(0, length);
                         });
    const auto from = first - suffixes_.cbegin();
    const auto to = last - suffixes_.cbegin();
    if (streamedBefore_[to] > streamedBefore_[from])
        return {};
    if (from == to)
        return kNoSuchStation;
    const auto lastListed =
        std::max_element(first, last, [](Suffix a, Suffix b) { return a.station < b.station; });
    return reasonOf(lastListed->station);
}

} // namespace quillora
