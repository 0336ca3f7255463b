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
                      top, [&s, value] { s.SampleRate = value; });
    };
    optRate44100 = rate(44100, 360);
    optRate22050 = rate(22050, 660);
    optRate11025 = rate(11025, 960);
    optRate8000 = rate(8000, 1260);
    optRate6000 = rate(6000, 1560);

    QGroupBox* mode = placed<QGroupBox>(this, QStringLiteral("模式"), 120, 2400, 1695, 1095);
    optStereo = option(mode, QStringLiteral("optStereo"), QStringLiteral("立体声"), 360, 360,
                       [&s] { s.ChannelCount = 2; });
    optMono = option(mode, QStringLiteral("optMono"), QStringLiteral("单声道"), 360, 720,
                     [&s] { s.ChannelCount = 1; });

    QGroupBox* bits = placed<QGroupBox>(this, QStringLiteral("比特率"), 120, 3720, 1695, 1095);
    opt8bits = option(bits, QStringLiteral("opt8bits"), QStringLiteral("8 bits"), 360, 360,
                      [&s] { s.BitsPerSample = 8; });
    opt16bits = option(bits, QStringLiteral("opt16bits"), QStringLiteral("16 bits"), 360, 720,
                       [&s] { s.BitsPerSample = 16; });

    QGroupBox* choice = placed<QGroupBox>(this, QStringLiteral("录音选择"), 2040, 120, 4815, 3495);
    optRecordImmediate =
        option(choice, QStringLiteral("optRecordImmediate"), QStringLiteral("手动录音"), 240, 360,
               [this] { optRecordImmediate_Click(); });
    optRecordProgrammed =
        option(choice, QStringLiteral("optRecordProgrammed"), QStringLiteral("计划录音"), 240, 720,
               [this] { optRecordProgrammed_Click(); });
    lblTimes = placed<QLabel>(choice, QStringLiteral(" "), 240, 1200, 2055, 1215);
    lblTimes->setObjectName(QStringLiteral("lblTimes"));
    lblTimes->setWordWrap(true);
    frmTimes = placed<QGroupBox>(choice, QStringLiteral("时间确认"), 2520, 120, 2175, 1575);
    frmTimes->setObjectName(QStringLiteral("frmTimes"));
    button(frmTimes, QStringLiteral("cmdStartTime"), QStringLiteral("开始时间"), 240, 360, 1695,
           &SettingsWindow::cmdStartTime_Click);
    button(frmTimes, QStringLiteral("cmdStopTime"), QStringLiteral("结束时间"), 240, 960, 1695,
           &SettingsWindow::cmdStopTime_Click);
    frmManualAuto = placed<QGroupBox>(choice, QStringLiteral("保存文件"), 2520, 1680, 2175, 1695);
    frmManualAuto->setObjectName(QStringLiteral("frmManualAuto"));
    // Automatic saving is the design's selection: set before its behaviour is attached.
    Option11 = new QRadioButton(QStringLiteral("自动"), frmManualAuto);
    Option11->setChecked(true);
    Option10 = option(frmManualAuto, QStringLiteral("Option10"), QStringLiteral("手动"), 240, 360,
                      [&s] { s.AutomaticSave = false; });
    Option11->setObjectName(QStringLiteral("Option11"));
    Option11->move(px(240), px(720));
    Option11->adjustSize();
    connect(Option11, &QRadioButton::toggled, this, [&s](bool on) {
        if (on)
            s.AutomaticSave = true;
    });
    button(frmManualAuto, QStringLiteral("cmdFileName"), QStringLiteral("文件名"), 360, 1080, 1455,
           &SettingsWindow::cmdFileName_Click);
    for (QWidget* hidden : {static_cast<QWidget*>(lblTimes), static_cast<QWidget*>(frmTimes),
                            static_cast<QWidget*>(frmManualAuto)})
        hidden->hide();

    button(this, QStringLiteral("cmdMidi"), QStringLiteral("Choose midi file to record"), 2040,
           3120, 2535, &SettingsWindow::cmdMidi_Click)
        ->hide();
    button(this, QStringLiteral("cmdOke"), QStringLiteral("确定"), 2880, 4080, 1095,
           &SettingsWindow::cmdOke_Click);
    button(this, QStringLiteral("cmdcancle"), QStringLiteral("取消"), 4920, 4080, 1095,
           &SettingsWindow::cmdcancle_Click);
    loadRecord();
}

void SettingsWindow::select(QRadioButton* option) {
    option->setChecked(true);
}

void SettingsWindow::selectRecordImmediate() {
    select(optRecordImmediate);
}

void SettingsWindow::hideTimesLabel() {
    lblTimes->hide();
}

QString SettingsWindow::timesLabel() const {
    return lblTimes->text();
}

void SettingsWindow::setTimesLabel(const QString& text) {
    lblTimes->setText(text);
}

void SettingsWindow::loadRecord() {
    const RecordingSettings& s = services_.settings;
    const QHash<int, QRadioButton*> rates = {{44100, optRate44100},
                                             {22050, optRate22050},
                                             {11025, optRate11025},
                                             {8000, optRate8000},
                                             {6000, optRate6000}};
    if (QRadioButton* rate = rates.value(s.SampleRate))
        select(rate);
    if (s.ChannelCount == 1)
        select(optMono);
    else if (s.ChannelCount == 2)
        select(optStereo);
    if (s.BitsPerSample == 8)
        select(opt8bits);
    else if (s.BitsPerSample == 16)
        select(opt16bits);
    select(s.RecordImmediate ? optRecordImmediate : optRecordProgrammed);
    // Option11 starts selected at design, so selecting it again runs nothing.
    select(s.AutomaticSave ? Option11 : Option10);
}

void SettingsWindow::showProgrammedControls(bool shown) {
    frmManualAuto->setVisible(shown);
    frmTimes->setVisible(shown);
    lblTimes->setVisible(shown);
}

void SettingsWindow::optRecordImmediate_Click() {
    services_.settings.RecordImmediate = true;
    showProgrammedControls(false);
    services_.setMainRecordEnabled(true);
}

void SettingsWindow::optRecordProgrammed_Click() {
    ChooseProgrammedRecording(services_.settings, services_.clock.now());
    showProgrammedControls(true);
    services_.setMainRecordEnabled(false);
}

void SettingsWindow::cmdOke_Click() {
    services_.engine.ApplyCaptureFormat();
    close();
}

void SettingsWindow::cmdcancle_Click() {
    services_.settings.RecordImmediate = true;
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

void SettingsWindow::cmdStartTime_Click() {
    RecordingSettings& s = services_.settings;
    const auto when = askTime(QStringLiteral("输入录音开始时间"), QStringLiteral("开始时间"),
                              services_.dateTimeText.text(s.StartTime));
    if (!when)
        return;
    const QDateTime now = services_.clock.now();
    if (*when < now) {
        services_.dialogs.message(QStringLiteral("开始时间不能早于现在时间！"), kApplicationTitle);
        s.StartTime = now.addSecs(kProgrammedOffsetSeconds);
    } else {
        s.StartTime = *when;
    }
    if (s.StopTime < s.StartTime)
        s.StopTime = s.StartTime.addSecs(kProgrammedOffsetSeconds);
}

void SettingsWindow::cmdStopTime_Click() {
    RecordingSettings& s = services_.settings;
    const DateTimeText& form = services_.dateTimeText;
    QString proposal = form.text(s.StopTime);
    if (const auto shown = form.read(proposal); shown && *shown < s.StartTime)
        proposal = form.text(s.StartTime.addSecs(kProgrammedOffsetSeconds));
    const auto when =
        askTime(QStringLiteral("输入录音结束时间"), QStringLiteral("结束时间"), proposal);
    if (!when)
        return;
    if (*when < s.StartTime) {
        services_.dialogs.message(QStringLiteral("结束时间必须晚于开始时间!"), kApplicationTitle);
        s.StopTime = s.StartTime.addSecs(kShortestStopOffsetSeconds);
    } else {
        s.StopTime = *when;
    }
}

void SettingsWindow::cmdFileName_Click() {
    // The answer is taken as it comes: Cancel or an empty answer leaves the name empty, and the
    // automatic save writes its generated name there anyway.
    services_.settings.WaveFileName =
        services_.dialogs
            .input(QStringLiteral("Filename: "), QStringLiteral("Filename for automatic saving"),
                   services_.settings.WaveFileName)
            .value_or(QString());
}

void SettingsWindow::cmdMidi_Click() {
    FileDialogSetup setup;
    setup.filter = QStringLiteral("Midi file (*.mid*)|*.mid");
    const auto chosen = services_.dialogs.openFile(setup);
    if (chosen && !chosen->isEmpty())
        services_.settings.MidiFileName = ShortPathOf(*chosen);
}

} // namespace quillora
