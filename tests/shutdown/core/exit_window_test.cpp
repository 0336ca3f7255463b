// SPDX-License-Identifier: GPL-3.0-or-later
#include "shutdown/core/exit_window.h"
#include "shutdown/core/shutdown_timer.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

using namespace quillora;

// Each case runs one action on a fresh fake power control and compares the whole recorded call
// list. For example, a forced shutdown where privilegePlatform is set expects "privilege check",
// "privilege 5", "exit 5", while the unforced one uses 1 in both places. Without
// privilegePlatform, the privilege step is dropped after the check. Log off expects no privilege
// check at all, only "exit 4" forced or "exit 0" not.
TEST(ExitWindow, FlagsAndThePrivilegeStepOfEachActionForceAndPlatform) {
    const struct {
        const char* action;
        void (*run)(PowerControl&, bool);
        bool force;
        bool privilegePlatform;
        QStringList calls;
    } cases[] = {
        {"shutdown", shutdownComputer, true, true, {"privilege check", "privilege 5", "exit 5"}},
        {"shutdown", shutdownComputer, false, true, {"privilege check", "privilege 1", "exit 1"}},
        {"shutdown", shutdownComputer, true, false, {"privilege check", "exit 5"}},
        {"restart", restartComputer, true, true, {"privilege check", "privilege 6", "exit 6"}},
        {"restart", restartComputer, false, false, {"privilege check", "exit 2"}},
        {"log off", logOffUser, true, true, {"exit 4"}},
        {"log off", logOffUser, false, false, {"exit 0"}},
    };
    for (const auto& c : cases) {
        // Labels any failure with the action, force and platform of the case, because all seven
        // cases share one loop.
        SCOPED_TRACE(::testing::Message()
                     << c.action << " force " << c.force << " platform " << c.privilegePlatform);
        fakes::FakePowerControl power;
        power.privilegePlatform = c.privilegePlatform;
        c.run(power, c.force);
        EXPECT_EQ(power.calls, c.calls);
    }
}

// Each case sends one list text to performPowerAction and checks only the last recorded call; for
// an empty list, value(size - 1) returns an empty QString, so the unknown text "别的" expects no
// call at all.
TEST(ExitWindow, ListTextsNameTheForcedActions) {
    const struct {
        const char* text;
        QString last;
    } cases[] = {{"关机", "exit 5"}, {"重启", "exit 6"}, {"注销", "exit 4"}, {"别的", ""}};
    for (const auto& c : cases) {
        fakes::FakePowerControl power;
        performPowerAction(power, QString::fromUtf8(c.text));
        // An empty call list yields an empty string here rather than an out-of-range access.
        EXPECT_EQ(power.calls.value(power.calls.size() - 1), c.last) << c.text;
    }
}
