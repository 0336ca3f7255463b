// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "schedule/core/listening_schedule.h"

#include <vector>

namespace quillora::test {

// A schedule held in a vector, for the logic that reads one.
class Plans final : public ListeningSchedule {
public:
    Plans(std::initializer_list<ListeningPlan> plans) : plans_(plans) {}
    int planCount() const override { return static_cast<int>(plans_.size()); }
    ListeningPlan plan(int row) const override { return plans_.at(static_cast<size_t>(row)); }

private:
    std::vector<ListeningPlan> plans_;
};

} // namespace quillora::test
