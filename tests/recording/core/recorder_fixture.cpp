#include "recorder_fixture.h"

#include "recording/core/recorder_startup.h"

namespace quillora::test {

void SettingsWindowStandIn::selectRecordImmediate() {
    if (!programmedSelected)
        return; // already selected: nothing runs
    programmedSelected = false;
    settings_.recordImmediate = true;
    timesLabelShown = false;
    setMainRecord_(true);
}

void SettingsWindowStandIn::selectRecordProgrammed(const QDateTime& now) {
    if (programmedSelected)
        return;
    programmedSelected = true;
    chooseProgrammedRecording(settings_, now);
    timesLabelShown = true;
    setMainRecord_(false);
}

RecorderFixture::RecorderFixture(RecorderWindowKind kind) : kind_(kind) {
    fake.clock->set(QDateTime(QDate(2009, 3, 15), QTime(14, 5, 0)));
    settings.startTime = fake.clock->now().addSecs(900);
    settings.stopTime = settings.startTime.addSecs(900);
    remake(DateTimeText{QStringLiteral("yyyy-M-d")});
    deviceMode(QStringLiteral("stopped"));
}

void RecorderFixture::remake(const DateTimeText& form) {
    model_ = std::make_unique<RecorderModel>(
        RecorderServices{engine, settings, *fake.settings, *fake.clock, *fake.dialogs, form,
                         QStringLiteral("/program/录音文件"), QStringLiteral("/program"),
                         QStringLiteral("/cache/capture"), settingsWindow, programmedStepBusy},
        kind_);
}

QString RecorderFixture::enabledStates() const {
    QString states;
    for (bool on : {model_->recordEnabled(), model_->stopEnabled(), model_->thirdEnabled(),
                    model_->saveEnabled()})
        states += on ? QLatin1Char('1') : QLatin1Char('0');
    return states;
}

} // namespace quillora::test
