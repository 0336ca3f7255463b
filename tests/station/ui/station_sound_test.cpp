// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/ui/station_page.h"
#include "support/loopback_server.h"
#include "support/sound.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace quillora;

// A station page whose player plays a looping tone; the page itself plays into the private sound
// server, and its null sink's monitor tells whether anything is heard.
TEST(StationPageSound, StartPlaysTheStationAndStopSilencesIt) {
    test::LoopbackServer server;
    server.serve("/tone.wav", test::toneWav(440, 30), "audio/wav");
    server.serve("/station",
                 R"(<html><body><audio id="player" preload="none"></audio>
<a href="#" onclick="var p = document.getElementById('player'); p.src = '/tone.wav'; p.play();
return false;">英国BBC World Service</a></body></html>)",
                 "text/html; charset=utf-8");
    StationPage page;
    page.resize(800, 300);
    bool loaded = false;
    QObject::connect(&page, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
    page.navigate(server.url("/station"));
    ASSERT_TRUE(test::waitUntil([&] { return loaded; }, 30000));

    const double before = test::sourceLevel(test::kTestMonitor, 500);
    ASSERT_GE(before, 0) << "the private sound server cannot be read";
    EXPECT_LT(before, 0.001);

    page.clickStation(QStringLiteral("英国BBC"), {});
    double playing = 0;
    test::waitUntil([&] { return (playing = test::sourceLevel(test::kTestMonitor, 300)) > 0.05; },
                    15000);
    EXPECT_GT(playing, 0.05) << "the station's tone never reached the sound server";

    page.stopPlaying();
    test::spin(500); // what was already buffered drains
    EXPECT_LT(test::sourceLevel(test::kTestMonitor, 700), 0.001);
}
