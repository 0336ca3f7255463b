// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_fixture.h"

#include "platform/mci/sound_server_mci.h"
#include "platform/mpv_media_player.h"
#include "station/ui/station_page.h"
#include "support/sound.h"
#include "support/wait.h"

#include <QDir>
#include <QWebEnginePage>

namespace quillora::test {

namespace {
// Clicking an anchor appends its id to #log instead of navigating; pageClickLog reads that text
// back.
const QByteArray kStartPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<a id="bbc" href="#" onclick="log(this); return false;">英国BBC World Service</a>
<a id="voa" href="#" onclick="log(this); return false;">美国之音 Voice of America</a>
<div id="log"></div>
<script>function log(a) { document.getElementById('log').textContent += a.id + ' '; }</script>
</body></html>)";
} // namespace

ProgramFixture::ProgramFixture() {
    // startWithToneStation serves this same path again, replacing this page with one whose station
    // plays a tone.
    site.serve("/radio/english", kStartPage, "text/html; charset=utf-8");
    fake.shell->desktop = home.filePath(QStringLiteral("Desktop"));
    QDir().mkpath(fake.shell->desktop);
    // A blank and a hash in the path: the folder is opened by a file address.
    fake.platform.logFolder = home.filePath(QStringLiteral("state #1/Quillora"));
    makeProgram();
}

// The registry is made on *context, so it is dropped before the context is replaced; the program
// folder serves as both paths of ProgramFolder::of.
void ProgramFixture::makeProgram() {
    windows.reset();
    context = std::make_unique<ProgramContext>(
        fake.platform, ProgramFolder::of(programFolder.path(), programFolder.path()),
        InstallationSettings{}, stationSiteFrom(site.url("")));
    windows = std::make_unique<WindowRegistry>(*context);
}

// The windows and context were made on the platform's current members, so both go before a member
// is swapped, and makeProgram rebuilds them on the new one.
void ProgramFixture::useRealSoundDevices() {
    windows.reset();
    context.reset();
    // The device and the recorders keep captures in the same folder, as in the program.
    fake.platform.spoolFolder = programFolder.filePath(QStringLiteral("spool"));
    fake.platform.mci = std::make_unique<SoundServerMci>(QStringLiteral("@DEFAULT_MONITOR@"),
                                                         fake.platform.spoolFolder);
    // Cleared, so the fixture no longer holds a fake media control layer once the real one has
    // replaced it.
    fake.mci = nullptr;
    makeProgram();
}

void ProgramFixture::useRealEncoder() {
    windows.reset();
    context.reset();
    fake.platform.encoder = std::make_unique<ThreadedRecordingEncoder>();
    fake.encoder = nullptr;
    makeProgram();
}

void ProgramFixture::useRealMediaPlayer() {
    windows.reset();
    context.reset();
    fake.platform.mediaPlayer = std::make_unique<MpvMediaPlayer>();
    fake.mediaPlayer = nullptr;
    makeProgram();
}

// Destroying the windows first and spinning for 50 ms lets queued events run while the context,
// site and folders still exist; those members are then destroyed in reverse declaration order.
ProgramFixture::~ProgramFixture() {
    windows.reset();
    spin(50);
}

MainWindow& ProgramFixture::start(bool online) {
    // The connection state is set before the main window is made, so its start sees it; false
    // leads to the offline window in other tests.
    if (fake.probe) // a test with a probe of its own answers through it instead
        fake.probe->connected = online;
    MainWindow& main = windows->mainWindow();
    // This is EXPECT, not ASSERT, so the window is returned even if the load wait timed out.
    EXPECT_TRUE(waitForSignal(&main, &MainWindow::loadFinished));
    return main;
}

MainWindow& ProgramFixture::startWithToneStation(const QString& stationText, double frequency) {
    site.serve("/tone.wav", toneWav(frequency, 30), "audio/wav");
    site.serve("/radio/english",
               QStringLiteral("<html><body><audio id=\"p\" preload=\"none\"></audio>"
                              "<a href=\"#\" onclick=\"var p = document.getElementById('p'); "
                              "p.src = '/tone.wav'; p.play(); return false;\">%1</a></body></html>")
                   .arg(stationText)
                   .toUtf8(),
               "text/html; charset=utf-8");
    MainWindow& main = start(true);
    // Loading the station page can be slow, so it is given 30 seconds beyond the main window's
    // load.
    EXPECT_TRUE(waitForSignal(&main.stationPage(), &QWebEngineView::loadFinished, 30000));
    return main;
}

QString ProgramFixture::desktopFile(const QString& name) const {
    return QDir(fake.shell->desktop).filePath(name);
}

QString ProgramFixture::pageClickLog() {
    QString log;
    bool done = false;
    // runJavaScript answers asynchronously; the callback stores the text and sets done, and
    // waitUntil spins the event loop until it has run. A page without #log yields an empty string.
    windows->mainWindow().stationPage().page()->runJavaScript(
        QStringLiteral("document.getElementById('log') ? "
                       "document.getElementById('log').textContent : ''"),
        [&](const QVariant& value) {
            log = value.toString();
            done = true;
        });
    waitUntil([&] { return done; });
    return log;
}

} // namespace quillora::test
