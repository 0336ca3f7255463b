// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/ui/recorder_window.h"

#include "recording/core/exit_sequence.h"
#include "recording/ui/press_time.h"

#include <QStyle>

namespace quillora {

// Each lambda captures session, dialogs and exit by reference, so all three must outlive the
// returned services.
ProgramExitServices programExitServices(const DesktopSession& session, Dialogs& dialogs,
                                        ExitSequence& exit, std::function<void()> closeRefused) {
    ProgramExitServices services;
    // The close question is delegated to the free closeMayGoOn, which receives the window's
    // recording and waiting states together with the session and dialogs.
    services.closeMayGoOn = [&session, &dialogs](bool recording, bool waiting) {
        return closeMayGoOn(recording, waiting, session, dialogs);
    };
    services.exiting = [&exit] { return exit.running(); };
    // closeOthers is passed on unchanged to the exit sequence's run.
    services.exit = [&exit](const std::function<void()>& closeOthers) { exit.run(closeOthers); };
    // When the caller omits closeRefused, the default empty function is stored.
    services.closeRefused = std::move(closeRefused);
    return services;
}

void bindRecorder(RecorderModel& model, const RecorderButtons& buttons, QSlider* slider,
                  QLabel* statisticsLabel, const StatusPanels& panels) {
    // Each control is first set to the model's current state and then connected. Without the first
    // step, a control would keep its made-with state until the model next changed that property.
    const auto follow = [&model](QWidget* control, bool enabled, auto changed) {
        control->setEnabled(enabled);
        QObject::connect(&model, changed, control, &QWidget::setEnabled);
    };
    follow(buttons.record, model.recordEnabled(), &RecorderModel::recordEnabledChanged);
    follow(buttons.stop, model.stopEnabled(), &RecorderModel::stopEnabledChanged);
    follow(buttons.play, model.playEnabled(), &RecorderModel::playEnabledChanged);
    follow(buttons.save, model.saveEnabled(), &RecorderModel::saveEnabledChanged);
    // 录音 and 停止 act at the moment they were pressed, however late the click is handled.
    const auto* recordPress = new ButtonPressTime(buttons.record);
    const auto* stopPress = new ButtonPressTime(buttons.stop);
    QObject::connect(buttons.record, &QToolButton::clicked, &model,
                     [&model, recordPress] { model.record(recordPress->pressedAt()); });
    QObject::connect(buttons.stop, &QToolButton::clicked, &model,
                     [&model, stopPress] { model.stop(stopPress->pressedAt()); });
    // Reset and settings are not tied to any enabled property of the model.
    QObject::connect(buttons.reset, &QToolButton::clicked, &model, &RecorderModel::reset);
    QObject::connect(buttons.settings, &QToolButton::clicked, &model, &RecorderModel::openSettings);
    // On the main window, this function connects neither play nor save to the model.
    if (model.kind() == RecorderWindowKind::Offline) {
        QObject::connect(buttons.play, &QToolButton::clicked, &model, &RecorderModel::play);
        QObject::connect(buttons.save, &QToolButton::clicked, &model,
                         &RecorderModel::saveRecording);
    }

    // The range is set before the value. Otherwise a value above the old maximum would be clamped;
    // for example, a maximum of 99 would turn 500 into 99.
    slider->setRange(0, model.sliderMaximum());
    slider->setValue(model.sliderValue());
    QObject::connect(&model, &RecorderModel::sliderMaximumChanged, slider, &QSlider::setMaximum);
    QObject::connect(&model, &RecorderModel::sliderValueChanged, slider, &QSlider::setValue);
    QObject::connect(&model, &RecorderModel::sliderRedrawn, slider, qOverload<>(&QWidget::update));
    // Slider moves reach the model. A setValue coming from the model also emits valueChanged, but
    // only when the value actually differs.
    QObject::connect(slider, &QSlider::valueChanged, &model, &RecorderModel::setSliderValue);

    statisticsLabel->setText(model.statisticsText());
    // The label gets a black background with green text; auto-fill makes the background paint.
    statisticsLabel->setToolTip(QStringLiteral("Information about the recording"));
    statisticsLabel->setAutoFillBackground(true);
    statisticsLabel->setStyleSheet(
        QStringLiteral("QLabel { background: #000000; color: #00ff00; }"));
    QObject::connect(&model, &RecorderModel::statisticsTextChanged, statisticsLabel,
                     &QLabel::setText);
    // The device's mode is shown in words the user reads.
    QObject::connect(
        &model, &RecorderModel::deviceWordChanged, panels[1],
        [label = panels[1]](const QString& word) { label->setText(deviceModeText(word)); });
    // This is a single-shot connection: only the first device word puts the caption on panel 0,
    // and later words leave that panel to showFirstPanel.
    QObject::connect(
        &model, &RecorderModel::deviceWordChanged, panels[0],
        [label = panels[0]] { label->setText(kRecorderCaption); }, Qt::SingleShotConnection);
    // Panel 2 repeats the statistics label's text.
    QObject::connect(&model, &RecorderModel::statisticsTextChanged, panels[2], &QLabel::setText);
    // The first panel shows, in place of the caption, how far an encoding into the file got
    // while one runs, else sound dropped during the recording.
    const auto showFirstPanel = [&model, label = panels[0]] {
        // Saving text takes precedence. For example, saving "40%" with notice "dropped" shows
        // "40%"; empty saving text with "dropped" shows "dropped"; both empty show
        // kRecorderCaption.
        const QString text =
            !model.savingText().isEmpty() ? model.savingText() : model.captureNotice();
        label->setText(text.isEmpty() ? kRecorderCaption : text);
    };
    // Both sources recompute the whole choice, so whichever changed last cannot hide the other's
    // precedence.
    QObject::connect(&model, &RecorderModel::captureNoticeChanged, panels[0], showFirstPanel);
    QObject::connect(&model, &RecorderModel::savingTextChanged, panels[0], showFirstPanel);
}

// The model is parented to the window, so Qt deletes it with the window; it is made in the
// initializer list, before the body connects to it.
RecorderWindow::RecorderWindow(RecorderWindowServices services, RecorderWindowKind kind,
                               const QString& shutdownCaption, QWidget* parent)
    : ProgramWindow(std::move(services.exit), parent),
      model_(new RecorderModel(std::move(services.recorder), kind, this)) {
    // The settings function is moved into the lambda, so the window owns it for the lifetime of
    // the connection.
    connect(model_, &RecorderModel::settingsWindowRequested, this,
            [show = std::move(services.showSettingsModal)] { show(); });
    // The buttons are made on client(). Their enabled states are only the initial ones until
    // bindRecorderControls ties them to the model.
    buttons_ = makeRecorderButtons(client(), kind);
    shutdownButton_ = makeToolButton(client(), QStringLiteral("cmdShijian"), shutdownCaption,
                                     QStringLiteral("定时关机"),
                                     style()->standardIcon(QStyle::SP_BrowserStop), 3600);
}

// Each call adds another full set of connections, so this is meant to run once per window.
void RecorderWindow::bindRecorderControls(QSlider* slider, QLabel* statisticsLabel) {
    slider->setObjectName(QStringLiteral("Slider1"));
    statisticsLabel->setObjectName(QStringLiteral("StatisticsLabel"));
    bindRecorder(*model_, buttons_, slider, statisticsLabel, statusPanels());
}

void RecorderWindow::startKeyboardAtRecord(const std::vector<QWidget*>& order) {
    // Consecutive pairs are chained: for example, {a, b, c} gives a→b and b→c. An order of zero or
    // one widget sets nothing, yet record still takes focus.
    for (std::size_t next = 1; next < order.size(); ++next)
        setTabOrder(order[next - 1], order[next]);
    buttons_.record->setFocus();
}

} // namespace quillora
