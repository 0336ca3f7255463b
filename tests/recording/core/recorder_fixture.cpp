// SPDX-License-Identifier: GPL-3.0-or-later
#include "recorder_fixture.h"

#include "recording/core/recorder_startup.h"

#include <QCoreApplication>

namespace quillora::test {

// Four event-loop turns let a box whose answer asks again open and be answered in turn.
void RecorderFixture::settle() {
    // An answer may ask again: a few turns let every chained box through.
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
}

// The clock is fixed at 2009-03-15 14:05:00, so a programmed start falls at 14:20:00 and a stop at
// 14:35:00. Dates read as yyyy-M-d, and the device starts in the stopped mode.
RecorderFixture::RecorderFixture(RecorderWindowKind kind) : kind_(kind) {
    QObject::connect(&settingsModel, &RecordingSettingsModel::recordButtonRequested,
                     [this](bool on) { mainRecordEnabled = on; });
    fake.clock->set(QDateTime(QDate(2009, 3, 15), QTime(14, 5, 0)));
    settings.startTime = fake.clock->now().addSecs(900);
    settings.stopTime = settings.startTime.addSecs(900);
    remake(DateTimeText{QStringLiteral("yyyy-M-d")});
    deviceMode(QStringLiteral("stopped"));
}

// The old model is destroyed and a new one is built on the same fakes. The settings-window counter
// is connected again because the connection belonged to the old model.
void RecorderFixture::remake(const DateTimeText& form) {
    model_ = std::make_unique<RecorderModel>(
        RecorderServices{.captureControl = captureControl,
                         .settings = settings,
                         .settingsModel = settingsModel,
                         .store = *fake.settings,
                         .clock = *fake.clock,
                         .asker = asker,
                         .dateTimeText = form,
                         .recordingsFolder = QStringLiteral("/program/录音文件"),
                         .spoolFolder = spoolFolder,
                         .encoder = *fake.encoder,
                         .stationName = [this] { return stationName; }},
        kind_);
    QObject::connect(model_.get(), &RecorderModel::settingsWindowRequested,
                     [this] { ++settingsWindowRequests; });
}

// The letters are in the order Record, Stop, Play, Save. For example, a stopped recording on the
// main window gives "1010".
QString RecorderFixture::enabledStates() const {
    QString states;
    for (bool on : {model_->recordEnabled(), model_->stopEnabled(), model_->playEnabled(),
                    model_->saveEnabled()})
        states += on ? QLatin1Char('1') : QLatin1Char('0');
    return states;
}

} // namespace quillora::test
