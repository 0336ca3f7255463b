/*
 * A dialog whose radio options write sample rate, channels, bits, manual or programmed mode and
 * save mode straight into the shared settings when clicked. Its buttons ask for start and stop
 * times, an automatic-save file name and a MIDI file. Form_Load mirrors the settings onto the
 * options through select, which emits clicked so that selecting from code runs the same behaviour
 * as a click. Programmed mode shows the time and save controls and disables the main window's
 * Record button, while manual mode or Cancel hides them and enables it again. OK applies the
 * capture format through the engine.
 */
#include "recording/settings_window.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/placed.h"
#include "recording/engine.h"
#include "recording/recording_settings.h"

#include <QButtonGroup>
#include <QHash>

namespace quillora {

namespace {

const QString kInvalidTime = QStringLiteral("你输入的时间无效!");

} // namespace

QRadioButton* frmSettings::option(QWidget* parent, const QString& caption, double left, double top,
                                  std::function<void()> onClick) {
    auto* radio = new QRadioButton(caption, parent);
    // Positions are in twips, and the option is sized to fit its caption.
    radio->move(px(left), px(top));
    radio->adjustSize();
    // A user's click runs the behaviour only when it selects the option.
    connect(radio, &QRadioButton::clicked, this, [onClick = std::move(onClick)](bool checked) {
        if (checked)
            onClick();
    });
    return radio;
}

frmSettings::frmSettings(SettingsWindowServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
    setWindowTitle(QStringLiteral("参数设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(pxSize(6960, 4935));
    RecordingSettings& s = services_.settings;

    // Radio buttons are exclusive among siblings, so each group box holds its own set of choices.
    QGroupBox* rates = placed<QGroupBox>(this, QStringLiteral("取样率(Hz)"), 120, 120, 1695, 2055);
    const auto rate = [&](int value, double top) {
        // Each rate option stores its own number, so clicking 22050 sets SampleRate to 22050.
        return option(rates, QString::number(value), 360, top,
                      [&s, value] { s.SampleRate = value; });
    };
    optRate44100 = rate(44100, 360);
    optRate22050 = rate(22050, 660);
    optRate11025 = rate(11025, 960);
    optRate8000 = rate(8000, 1260);
    optRate6000 = rate(6000, 1560);

    QGroupBox* mode = placed<QGroupBox>(this, QStringLiteral("模式"), 120, 2400, 1695, 1095);
    optStereo = option(mode, QStringLiteral("立体声"), 360, 360, [&s] { s.ChannelCount = 2; });
    optMono = option(mode, QStringLiteral("单声道"), 360, 720, [&s] { s.ChannelCount = 1; });

    QGroupBox* bits = placed<QGroupBox>(this, QStringLiteral("比特率"), 120, 3720, 1695, 1095);
    opt8bits = option(bits, QStringLiteral("8 bits"), 360, 360, [&s] { s.BitsPerSample = 8; });
    opt16bits = option(bits, QStringLiteral("16 bits"), 360, 720, [&s] { s.BitsPerSample = 16; });

    QGroupBox* choice = placed<QGroupBox>(this, QStringLiteral("录音选择"), 2040, 120, 4815, 3495);
    optRecordImmediate = option(choice, QStringLiteral("手动录音"), 240, 360,
                                [this] { optRecordImmediate_Click(); });
    optRecordProgrammed = option(choice, QStringLiteral("计划录音"), 240, 720,
                                 [this] { optRecordProgrammed_Click(); });
    lblTimes = placed<QLabel>(choice, QStringLiteral(" "), 240, 1200, 2055, 1215);
    lblTimes->setWordWrap(true);
    frmTimes = placed<QGroupBox>(choice, QStringLiteral("时间确认"), 2520, 120, 2175, 1575);
    cmdStartTime = placed<QPushButton>(frmTimes, QStringLiteral("开始时间"), 240, 360, 1695, 375);
    cmdStopTime = placed<QPushButton>(frmTimes, QStringLiteral("结束时间"), 240, 960, 1695, 375);
    frmManualAuto = placed<QGroupBox>(choice, QStringLiteral("保存文件"), 2520, 1680, 2175, 1695);
    Option10 =
        option(frmManualAuto, QStringLiteral("手动"), 240, 360, [&s] { s.AutomaticSave = false; });
    Option11 =
        option(frmManualAuto, QStringLiteral("自动"), 240, 720, [&s] { s.AutomaticSave = true; });
    cmdFileName =
        placed<QPushButton>(frmManualAuto, QStringLiteral("文件名"), 360, 1080, 1455, 375);
    // Programmed-mode controls stay hidden until optRecordProgrammed_Click shows them.
    for (QWidget* hidden : {static_cast<QWidget*>(lblTimes), static_cast<QWidget*>(frmTimes),
                            static_cast<QWidget*>(frmManualAuto)})
        hidden->hide();
    // setChecked does not emit clicked, so AutomaticSave is not written here.
    Option11->setChecked(true);

    cmdMidi = placed<QPushButton>(this, QStringLiteral("Choose midi file to record"), 2040, 3120,
                                  2535, 375);
    // Nothing in this window shows the MIDI button again.
    cmdMidi->hide();
    cmdOke = placed<QPushButton>(this, QStringLiteral("确定"), 2880, 4080, 1095, 375);
    cmdcancle = placed<QPushButton>(this, QStringLiteral("取消"), 4920, 4080, 1095, 375);

    connect(cmdStartTime, &QPushButton::clicked, this, &frmSettings::cmdStartTime_Click);
    connect(cmdStopTime, &QPushButton::clicked, this, &frmSettings::cmdStopTime_Click);
    connect(cmdFileName, &QPushButton::clicked, this, &frmSettings::cmdFileName_Click);
    connect(cmdMidi, &QPushButton::clicked, this, &frmSettings::cmdMidi_Click);
    connect(cmdOke, &QPushButton::clicked, this, &frmSettings::cmdOke_Click);
    connect(cmdcancle, &QPushButton::clicked, this, &frmSettings::cmdcancle_Click);
}

// An option already checked returns early, so its behaviour does not run a second time. Otherwise
// it is checked and clicked(true) is emitted, which the option's connection passes on to its
// behaviour.
void frmSettings::select(QRadioButton* option) {
    if (option->isChecked())
        return;
    option->setChecked(true);
    Q_EMIT option->clicked(true);
}

void frmSettings::Form_Load() {
    const RecordingSettings& s = services_.settings;
    const QHash<int, QRadioButton*> rates = {{44100, optRate44100},
                                             {22050, optRate22050},
                                             {11025, optRate11025},
                                             {8000, optRate8000},
                                             {6000, optRate6000}};
    // A rate not in the table gives a null button and no rate option changes; channel counts other
    // than 1 or 2 and bits other than 8 or 16 change nothing either.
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
    // Selecting programmed mode runs its click behaviour, which may move a past start time ahead
    // and disables the main Record button.
    select(s.RecordImmediate ? optRecordImmediate : optRecordProgrammed);
    if (s.AutomaticSave) {
        // Option11 starts selected at design, so selecting it again runs nothing.
        select(Option11);
    } else {
        select(Option10);
    }
}

void frmSettings::showProgrammedControls(bool shown) {
    frmManualAuto->setVisible(shown);
    frmTimes->setVisible(shown);
    lblTimes->setVisible(shown);
}

void frmSettings::optRecordImmediate_Click() {
    services_.settings.RecordImmediate = true;
    showProgrammedControls(false);
    services_.setMainRecordEnabled(true);
}

void frmSettings::optRecordProgrammed_Click() {
    RecordingSettings& s = services_.settings;
    s.RecordImmediate = false;
    showProgrammedControls(true);
    services_.setMainRecordEnabled(false);
    const QDateTime now = services_.clock.now();
    // Only a start already past is replaced; at 09:00 with a start of 08:50 the times become 09:15
    // to 09:30. A future start and its stop are kept.
    if (s.StartTime < now) {
        s.StartTime = now.addSecs(15 * 60);
        s.StopTime = s.StartTime.addSecs(15 * 60);
    }
}

void frmSettings::cmdOke_Click() {
    // Option clicks were written when made, so OK only applies the format to the engine before
    // closing.
    services_.engine.ApplyCaptureFormat();
    close();
}

void frmSettings::cmdcancle_Click() {
    // Cancel returns to manual mode; format, save-mode and time choices made in the window stay in
    // the settings, but OK alone applies the format.
    services_.settings.RecordImmediate = true;
    showProgrammedControls(false);
    services_.setMainRecordEnabled(true);
    close();
}

std::optional<QDateTime> frmSettings::askTime(const QString& prompt, const QString& title,
                                              const QString& proposal) {
    const auto typed = services_.dialogs.input(prompt, title, proposal);
    if (!typed || typed->isEmpty())
        return std::nullopt; // Cancel or nothing typed: nothing changes
    const auto when = services_.dateTimeText.read(*typed);
    if (!when)
        services_.dialogs.message(kInvalidTime, kApplicationTitle);
    return when;
}

void frmSettings::cmdStartTime_Click() {
    RecordingSettings& s = services_.settings;
    const auto when = askTime(QStringLiteral("输入录音开始时间"), QStringLiteral("开始时间"),
                              services_.dateTimeText.text(s.StartTime));
    if (!when)
        return;
    const QDateTime now = services_.clock.now();
    // A past answer is refused with a message and replaced by now plus 15 minutes.
    if (*when < now) {
        services_.dialogs.message(QStringLiteral("开始时间不能早于现在时间！"), kApplicationTitle);
        s.StartTime = now.addSecs(15 * 60);
    } else {
        s.StartTime = *when;
    }
    // A stop left before the new start moves to 15 minutes after it, so a start of 14:00 with a
    // stop of 13:30 gives a stop of 14:15.
    if (s.StopTime < s.StartTime)
        s.StopTime = s.StartTime.addSecs(15 * 60);
}

void frmSettings::cmdStopTime_Click() {
    RecordingSettings& s = services_.settings;
    const DateTimeText& form = services_.dateTimeText;
    QString proposal = form.text(s.StopTime);
    // Only the proposal changes: with a start of 14:00 and a stop of 13:50 the box offers 14:15,
    // and the stored stop waits for the answer.
    if (const auto shown = form.read(proposal); shown && *shown < s.StartTime)
        proposal = form.text(s.StartTime.addSecs(15 * 60));
    const auto when =
        askTime(QStringLiteral("输入录音结束时间"), QStringLiteral("结束时间"), proposal);
    if (!when)
        return;
    // An answer before the start sets the stop 5 minutes after it, while an answer equal to the
    // start is kept as given.
    if (*when < s.StartTime) {
        services_.dialogs.message(QStringLiteral("结束时间必须晚于开始时间!"), kApplicationTitle);
        s.StopTime = s.StartTime.addSecs(5 * 60);
    } else {
        s.StopTime = *when;
    }
}

void frmSettings::cmdFileName_Click() {
    // The answer is taken as it comes: Cancel or an empty answer leaves the name empty, and the
    // automatic save writes its generated name there anyway.
    services_.settings.WaveFileName =
        services_.dialogs
            .input(QStringLiteral("Filename: "), QStringLiteral("Filename for automatic saving"),
                   services_.settings.WaveFileName)
            .value_or(QString());
}

void frmSettings::cmdMidi_Click() {
    FileDialogSetup setup;
    setup.filter = QStringLiteral("Midi file (*.mid*)|*.mid");
    const auto chosen = services_.dialogs.openFile(setup);
    // Cancel or an empty choice keeps the previous MIDI file name, and a chosen path is stored as
    // ShortPathOf returns it.
    if (chosen && !chosen->isEmpty())
        services_.settings.MidiFileName = ShortPathOf(*chosen);
}

} // namespace quillora
