#include "recording/ui/settings_window.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "recording/core/engine.h"
#include "recording/core/recorder_startup.h"
#include "recording/core/recording_settings.h"
#include "ui/placed.h"

#include <QHash>

namespace quillora {

namespace {

const QString kInvalidTime = QStringLiteral("你输入的时间无效!");

} // namespace

QRadioButton* SettingsWindow::option(QWidget* parent, const QString& name, const QString& caption,
                                     double left, double top, std::function<void()> onSelected) {
    auto* radio = new QRadioButton(caption, parent);
    radio->setObjectName(name);
    radio->move(px(left), px(top));
    radio->adjustSize();
    // The behaviour runs when the option becomes selected, however that happens: a click, the
    // keyboard, a screen reader's toggle or code.
    connect(radio, &QRadioButton::toggled, this, [onSelected = std::move(onSelected)](bool on) {
        if (on)
            onSelected();
    });
    return radio;
}

QPushButton* SettingsWindow::button(QWidget* parent, const QString& name, const QString& caption,
                                    double left, double top, double width,
                                    void (SettingsWindow::*onClick)()) {
    auto* push = placed<QPushButton>(parent, caption, left, top, width, 375);
    push->setObjectName(name);
    connect(push, &QPushButton::clicked, this, onClick);
    return push;
}

SettingsWindow::SettingsWindow(SettingsWindowServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("参数设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(pxSize(6960, 4935));
    RecordingSettings& s = services_.settings;

    QGroupBox* rates = placed<QGroupBox>(this, QStringLiteral("取样率(Hz)"), 120, 120, 1695, 2055);
    const auto rate = [&](int value, double top) {
        return option(rates, QStringLiteral("optRate%1").arg(value), QString::number(value), 360,
                      top, [&s, value] { s.sampleRate = value; });
    };
    rate44100Option = rate(44100, 360);
    rate22050Option = rate(22050, 660);
    rate11025Option = rate(11025, 960);
    rate8000Option = rate(8000, 1260);
    rate6000Option = rate(6000, 1560);

    QGroupBox* mode = placed<QGroupBox>(this, QStringLiteral("模式"), 120, 2400, 1695, 1095);
    stereoOption = option(mode, QStringLiteral("optStereo"), QStringLiteral("立体声"), 360, 360,
                          [&s] { s.channelCount = 2; });
    monoOption = option(mode, QStringLiteral("optMono"), QStringLiteral("单声道"), 360, 720,
                        [&s] { s.channelCount = 1; });

    QGroupBox* bits = placed<QGroupBox>(this, QStringLiteral("比特率"), 120, 3720, 1695, 1095);
    bits8Option = option(bits, QStringLiteral("opt8bits"), QStringLiteral("8 bits"), 360, 360,
                         [&s] { s.bitsPerSample = 8; });
    bits16Option = option(bits, QStringLiteral("opt16bits"), QStringLiteral("16 bits"), 360, 720,
                          [&s] { s.bitsPerSample = 16; });

    QGroupBox* choice = placed<QGroupBox>(this, QStringLiteral("录音选择"), 2040, 120, 4815, 3495);
    manualRecordingOption =
        option(choice, QStringLiteral("optRecordImmediate"), QStringLiteral("手动录音"), 240, 360,
               [this] { manualRecordingChosen(); });
    programmedRecordingOption =
        option(choice, QStringLiteral("optRecordProgrammed"), QStringLiteral("计划录音"), 240, 720,
               [this] { programmedRecordingChosen(); });
    timesLabel_ = placed<QLabel>(choice, QStringLiteral(" "), 240, 1200, 2055, 1215);
    timesLabel_->setObjectName(QStringLiteral("lblTimes"));
    timesLabel_->setWordWrap(true);
    timesFrame_ = placed<QGroupBox>(choice, QStringLiteral("时间确认"), 2520, 120, 2175, 1575);
    timesFrame_->setObjectName(QStringLiteral("frmTimes"));
    button(timesFrame_, QStringLiteral("cmdStartTime"), QStringLiteral("开始时间"), 240, 360, 1695,
           &SettingsWindow::askStartTime);
    button(timesFrame_, QStringLiteral("cmdStopTime"), QStringLiteral("结束时间"), 240, 960, 1695,
           &SettingsWindow::askStopTime);
    savingFrame_ = placed<QGroupBox>(choice, QStringLiteral("保存文件"), 2520, 1680, 2175, 1695);
    savingFrame_->setObjectName(QStringLiteral("frmManualAuto"));
    // Automatic saving is the design's selection: set before its behaviour is attached.
    automaticSaveOption = new QRadioButton(QStringLiteral("自动"), savingFrame_);
    automaticSaveOption->setChecked(true);
    manualSaveOption = option(savingFrame_, QStringLiteral("Option10"), QStringLiteral("手动"), 240,
                              360, [&s] { s.automaticSave = false; });
    automaticSaveOption->setObjectName(QStringLiteral("Option11"));
    automaticSaveOption->move(px(240), px(720));
    automaticSaveOption->adjustSize();
    connect(automaticSaveOption, &QRadioButton::toggled, this, [&s](bool on) {
        if (on)
            s.automaticSave = true;
    });
    button(savingFrame_, QStringLiteral("cmdFileName"), QStringLiteral("文件名"), 360, 1080, 1455,
           &SettingsWindow::askAutomaticSaveName);
    for (QWidget* hidden : {static_cast<QWidget*>(timesLabel_), static_cast<QWidget*>(timesFrame_),
                            static_cast<QWidget*>(savingFrame_)})
        hidden->hide();

    button(this, QStringLiteral("cmdMidi"), QStringLiteral("Choose midi file to record"), 2040,
           3120, 2535, &SettingsWindow::chooseMidiFile)
        ->hide();
    button(this, QStringLiteral("cmdOke"), QStringLiteral("确定"), 2880, 4080, 1095,
           &SettingsWindow::confirm);
    button(this, QStringLiteral("cmdcancle"), QStringLiteral("取消"), 4920, 4080, 1095,
           &SettingsWindow::cancel);
    loadRecord();
}

void SettingsWindow::select(QRadioButton* option) {
    option->setChecked(true);
}

void SettingsWindow::selectRecordImmediate() {
    select(manualRecordingOption);
}

void SettingsWindow::hideTimesLabel() {
    timesLabel_->hide();
}

QString SettingsWindow::timesLabel() const {
    return timesLabel_->text();
}

void SettingsWindow::setTimesLabel(const QString& text) {
    timesLabel_->setText(text);
}

void SettingsWindow::loadRecord() {
    const RecordingSettings& s = services_.settings;
    const QHash<int, QRadioButton*> rates = {{44100, rate44100Option},
                                             {22050, rate22050Option},
                                             {11025, rate11025Option},
                                             {8000, rate8000Option},
                                             {6000, rate6000Option}};
    if (QRadioButton* rate = rates.value(s.sampleRate))
        select(rate);
    if (s.channelCount == 1)
        select(monoOption);
    else if (s.channelCount == 2)
        select(stereoOption);
    if (s.bitsPerSample == 8)
        select(bits8Option);
    else if (s.bitsPerSample == 16)
        select(bits16Option);
    select(s.recordImmediate ? manualRecordingOption : programmedRecordingOption);
    // automaticSaveOption starts selected at design, so selecting it again runs nothing.
    select(s.automaticSave ? automaticSaveOption : manualSaveOption);
}

void SettingsWindow::showProgrammedControls(bool shown) {
    savingFrame_->setVisible(shown);
    timesFrame_->setVisible(shown);
    timesLabel_->setVisible(shown);
}

void SettingsWindow::manualRecordingChosen() {
    services_.settings.recordImmediate = true;
    showProgrammedControls(false);
    services_.setMainRecordEnabled(true);
}

void SettingsWindow::programmedRecordingChosen() {
    chooseProgrammedRecording(services_.settings, services_.clock.now());
    showProgrammedControls(true);
    services_.setMainRecordEnabled(false);
}

void SettingsWindow::confirm() {
    services_.engine.applyCaptureFormat();
    close();
}

void SettingsWindow::cancel() {
    services_.settings.recordImmediate = true;
    showProgrammedControls(false);
    services_.setMainRecordEnabled(true);
    close();
}

std::optional<QDateTime> SettingsWindow::askTime(const QString& prompt, const QString& title,
                                                 const QString& proposal) {
    const auto typed = services_.dialogs.input(prompt, title, proposal);
    if (!typed || typed->isEmpty())
        return std::nullopt; // Cancel or nothing typed: nothing changes
    const auto when = services_.dateTimeText.read(*typed);
    if (!when)
        services_.dialogs.message(kInvalidTime, kApplicationTitle);
    return when;
}

void SettingsWindow::askStartTime() {
    RecordingSettings& s = services_.settings;
    const auto when = askTime(QStringLiteral("输入录音开始时间"), QStringLiteral("开始时间"),
                              services_.dateTimeText.text(s.startTime));
    if (!when)
        return;
    const QDateTime now = services_.clock.now();
    if (*when < now) {
        services_.dialogs.message(QStringLiteral("开始时间不能早于现在时间！"), kApplicationTitle);
        s.startTime = now.addSecs(kProgrammedOffsetSeconds);
    } else {
        s.startTime = *when;
    }
    if (s.stopTime < s.startTime)
        s.stopTime = s.startTime.addSecs(kProgrammedOffsetSeconds);
}

void SettingsWindow::askStopTime() {
    RecordingSettings& s = services_.settings;
    const DateTimeText& form = services_.dateTimeText;
    QString proposal = form.text(s.stopTime);
    if (const auto shown = form.read(proposal); shown && *shown < s.startTime)
        proposal = form.text(s.startTime.addSecs(kProgrammedOffsetSeconds));
    const auto when =
        askTime(QStringLiteral("输入录音结束时间"), QStringLiteral("结束时间"), proposal);
    if (!when)
        return;
    if (*when < s.startTime) {
        services_.dialogs.message(QStringLiteral("结束时间必须晚于开始时间!"), kApplicationTitle);
        s.stopTime = s.startTime.addSecs(kShortestStopOffsetSeconds);
    } else {
        s.stopTime = *when;
    }
}

void SettingsWindow::askAutomaticSaveName() {
    // The answer is taken as it comes: Cancel or an empty answer leaves the name empty, and the
    // automatic save writes its generated name there anyway.
    services_.settings.waveFileName =
        services_.dialogs
            .input(QStringLiteral("Filename: "), QStringLiteral("Filename for automatic saving"),
                   services_.settings.waveFileName)
            .value_or(QString());
}

void SettingsWindow::chooseMidiFile() {
    FileDialogSetup setup;
    setup.filter = QStringLiteral("Midi file (*.mid*)|*.mid");
    const auto chosen = services_.dialogs.openFile(setup);
    if (chosen && !chosen->isEmpty())
        services_.settings.midiFileName = shortPathOf(*chosen);
}

} // namespace quillora
