// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>

namespace quillora {

// Ends the program. Only this process ends: other running copies of the program are left alone.
class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    virtual void endProcess() = 0;
};

class QtProcessControl final : public ProcessControl {
public:
    // Leaves the event loop: no further window events run, and main() returns.
    void endProcess() override { QCoreApplication::exit(0); }
};

} // namespace quillora
