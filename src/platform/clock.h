#pragma once

#include <QDateTime>

namespace quillora {

// Gives the current local date and time. Tests pass a fake so that time-dependent logic runs on
// a clock they control.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace quillora
