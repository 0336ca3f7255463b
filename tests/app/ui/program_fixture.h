// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/core/program_context.h"
#include "app/ui/main_window.h"
#include "app/ui/window_registry.h"
#include "support/fakes.h"
#include "support/loopback_server.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace quillora::test {

// The program's windows on fake platform services, a temporary program folder and desktop, and
// a station site on loopback.
class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture();
    ~ProgramFixture() override;

    // Creates the main window, as the program's start does, and waits until its load is done.
    MainWindow& start(bool online);
    QString desktopFile(const QString& name) const;
    // Replaces the fake media control layer by the real one on the private sound server.
    void useRealSoundDevices();
    // Replaces the fake encoder by the one that encodes on threads of its own.
    void useRealEncoder();
    // Replaces the fake media player by the one on libmpv.
    void useRealMediaPlayer();
    // The page's own log of clicked anchors.
    QString pageClickLog();
    // Serves a start page whose one station plays a looping tone, starts the program online and
    // waits for the page.
    MainWindow& startWithToneStation(const QString& stationText, double frequency);
    // The context and the windows' registry, made anew on the platform as it stands.
    void makeProgram();

    fakes::FakePlatform fake;
    QTemporaryDir programFolder;
    QTemporaryDir home;
    LoopbackServer site;
    std::unique_ptr<ProgramContext> context;
    std::unique_ptr<WindowRegistry> windows;
};

} // namespace quillora::test
