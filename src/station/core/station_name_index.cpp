// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/station_name_index.h"

#include <algorithm>
#include <type_traits>

namespace quillora {

namespace {

std::u16string_view viewOf(const QString& text) {
    // A view into the QString's storage. It stays good while the station lists hold the string
    // unchanged.
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

// The first four code units of a text as one number, in the order of the texts: a text that
// ends sorts before one that goes on.
std::uint64_t leadOf(std::u16string_view text) {
    // Packing high to low keeps numeric order equal to text order. "ab" gives 0x0061006200000000,
    // below 0x0061006200630000 for "abc". Ties, including those from a real zero unit, fall to the
    // full comparison.
    std::uint64_t lead = 0;
    for (size_t i = 0; i < 4; ++i)
        lead = (lead << 16) | (i < text.size() ? text[i] : 0u);
    return lead;
}

} // namespace

StationNameIndex::StationNameIndex(QList<StationEntry> first, QList<StationEntry> after)
    : first_(std::move(first)), after_(std::move(after)) {
    // Stations are numbered across both lists, first_ before after_. The index holds one suffix
    // for each code unit of each name.
    const auto count = static_cast<std::int32_t>(first_.size() + after_.size());
    size_t letters = 0;
    for (std::int32_t i = 0; i < count; ++i)
        letters += station(i).name.size();
    // Sorted by their first eight code units as two numbers first: most comparisons end there,
    // and only ties compare the texts.
    struct Keyed {
        std::uint64_t lead[2];
        Suffix suffix;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(letters);
    for (std::int32_t index = 0; index < count; ++index)
        for (qsizetype offset = 0; offset < station(index).name.size(); ++offset) {
            const Suffix suffix{index, static_cast<std::int32_t>(offset)};
            const std::u16string_view text = textOf(suffix);
            // The second number covers units four to seven, and the min keeps substr within a name
            // shorter than four units.
            keyed.push_back(
                {{leadOf(text), leadOf(text.substr(std::min<size_t>(4, text.size())))}, suffix});
        }
    std::sort(keyed.begin(), keyed.end(), [this](const Keyed& a, const Keyed& b) {
        if (a.lead[0] != b.lead[0])
            return a.lead[0] < b.lead[0];
        if (a.lead[1] != b.lead[1])
            return a.lead[1] < b.lead[1];
        return textOf(a.suffix) < textOf(b.suffix);
    });
    suffixes_.reserve(keyed.size());
    for (const Keyed& entry : keyed)
        suffixes_.push_back(entry.suffix);
    // streamedBefore_[k] counts how many of the first k suffixes belong to a station with a
    // stream. Any range of suffixes therefore has a streamed station exactly when its two ends
    // differ.
    streamedBefore_.reserve(suffixes_.size() + 1);
    streamedBefore_.push_back(0);
    for (const Suffix suffix : suffixes_)
        streamedBefore_.push_back(streamedBefore_.back() +
                                  (station(suffix.station).stream.isEmpty() ? 0 : 1));

    bool anyStreamed = false;
    for (std::int32_t i = 0; i < count && !anyStreamed; ++i)
        anyStreamed = !station(i).stream.isEmpty();
    // Only when no station has a stream does an empty name get a reason: the last station's, or
    // kNoSuchStation when there are no stations.
    if (!anyStreamed)
        emptyNameReason_ = count == 0 ? kNoSuchStation : reasonOf(count - 1);
}

const StationEntry& StationNameIndex::station(std::int32_t index) const {
    // index runs below first_.size() + after_.size(), as the constructor numbers the stations.
    return index < first_.size() ? first_[index] : after_[index - first_.size()];
}

std::u16string_view StationNameIndex::textOf(Suffix suffix) const {
    return viewOf(station(suffix.station).name).substr(suffix.offset);
}

QString StationNameIndex::reasonOf(std::int32_t index) const {
    const QString& reason = station(index).reason;
    return reason.isEmpty() ? kNoStreamAddress : reason;
}

// Empty when some station whose name contains the name has a stream; "FM" is found in "Jazz FM" by
// that name's suffix "FM". Otherwise the result is the reason of the last matching station, or
// kNoSuchStation when none matches.
QString StationNameIndex::unavailableReason(const QString& name) const {
    if (name.isEmpty())
        return emptyNameReason_;
    const std::u16string_view wanted = viewOf(name);
    // The suffixes that begin with the name, compared on its length only, form one range.
    const auto [first, last] =
        std::equal_range(suffixes_.cbegin(), suffixes_.cend(), wanted,
                         [this, length = wanted.size()](const auto& a, const auto& b) {
                             // equal_range calls the comparison both ways round, and if constexpr
                             // tells a suffix from the wanted text. Each suffix is cut to the
                             // name's length, so every suffix that begins with the name compares
                             // equal.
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
    // The highest index is the last listed, with after_ counted after first_.
    const auto lastListed =
        std::max_element(first, last, [](Suffix a, Suffix b) { return a.station < b.station; });
    return reasonOf(lastListed->station);
}

} // namespace quillora
