/*
 * Builds one recorder window's widgets and a RecorderController over fake platform services, with
 * the fake clock fixed and a programmed start and stop a quarter hour apart after it. The settings
 * window is made last, as the first monitor tick makes it. settingsServices gives that window the
 * same engine, settings, clock and dialogs, and records its Record-button requests in
 * mainRecordEnabled.
 */
#include "recorder_fixture.h"

namespace quillora::test {

RecorderFixture::RecorderFixture(RecorderWindowKind kind) {
    widgets = RecorderWidgets{
        kind, makeRecorderButtons(&window, kind), new QSlider(&window), new QLabel(&window), {}};
    for (auto& panel : widgets.panels)
        panel = new QLabel(&window);
    // With the clock at 14:05:00, StartTime is 14:20:00 and StopTime 14:35:00, the values the
    // tests' expected prompts rely on.
    fake.clock->set(QDateTime(QDate(2009, 3, 15), QTime(14, 5, 0)));
    settings.StartTime = fake.clock->now().addSecs(900);
    settings.StopTime = settings.StartTime.addSecs(900);
    controller_ = std::make_unique<RecorderController>(
        RecorderServices{engine, settings, *fake.settings, *fake.clock, *fake.dialogs, form,
                         QStringLiteral("/program/录音文件"), settingsWindow, monitorBusy},
        widgets, nullptr);
    deviceMode(QStringLiteral("stopped"));
    // In the program the first monitor tick makes the settings window, in manual mode.
    settingsWindow.window();
}

SettingsWindowServices RecorderFixture::settingsServices() {
    return SettingsWindowServices{
        engine,        settings, *fake.clock,
        *fake.dialogs, form,     [this](bool enabled) { mainRecordEnabled = enabled; }};
}

QString RecorderFixture::enabledStates() const {
    QString states;
    for (const QToolButton* b :
         {buttons().cmdRecord, buttons().cmdStop, buttons().cmdPlay, buttons().cmdSave})
        states += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return states;
}

} // namespace quillora::test
