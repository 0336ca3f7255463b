// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "podcast/core/delays.h"

#include <QList>

namespace quillora::test {

// Notes every wait asked for and runs the action on the next turn of the event loop, so that
// back-off is checked without waiting for it.
class RecordingDelays final : public Delays {
public:
    void after(int ms, QObject* context, std::function<void()> action) override {
        waits << ms;
        QTimer::singleShot(0, context, std::move(action));
    }
    QList<int> waits;
};

} // namespace quillora::test
