// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/ui/settings_window.h"

#include "recording/core/recording_settings_model.h"
#include "recording/core/save_formats.h"
#include "ui/placed.h"

#include <QHash>
#include <QKeyEvent>

namespace quillora {

namespace {

// Selects one option of a group, or none when no option stands for the value.
void showSelected(QRadioButton* selected, std::initializer_list<QRadioButton*> group) {
    // Auto-exclusive buttons ignore an attempt to uncheck the checked one. Turning exclusivity off
    // first is what lets a value with no matching option leave every option in the group
    // unchecked.
    for (QRadioButton* option : group)
        option->setAutoExclusive(false);
    // Exactly the selected option ends checked; a null selected leaves all of them unchecked.
    for (QRadioButton* option : group)
        option->setChecked(option == selected);
    // Exclusivity is restored so that user clicks behave as radio buttons again.
    for (QRadioButton* option : group)
        option->setAutoExclusive(true);
}

} // namespace

// The left and top values go through px; adjustSize then fits the button to its caption.
QRadioButton* SettingsWindow::option(QWidget* parent, const QString& name, const QString& caption,
                                     double left, double top, std::function<void()> chosen) {
    auto* radio = new QRadioButton(caption, parent);
    radio->setObjectName(name);
    radio->move(px(left), px(top));
    radio->adjustSize();
    // The choice goes to the model when the user selects the option, however that happens: a
    // click, the keyboard or a screen reader's toggle. Showing the model's state does not.
    connect(radio, &QRadioButton::toggled, this, [this, chosen = std::move(chosen)](bool on) {
        // Selecting an option reports it, but deselecting does not, because the newly selected
        // option reports its own choice. While showModel runs, showing_ blocks every report, so
        // displaying the model never writes back into it.
        if (on && !showing_)
            chosen();
    });
    return radio;
}

QPushButton* SettingsWindow::button(QWidget* parent, const QString& name, const QString& caption,
                                    double left, double top, double width,
                                    std::function<void()> clicked) {
    // The height is the same for every button made here; only the width varies per call.
    auto* push = placed<QPushButton>(parent, caption, left, top, width, 375);
    push->setObjectName(name);
    // The click handler is the caller's function, moved into the connection.
    connect(push, &QPushButton::clicked, this, std::move(clicked));
    return push;
}

SettingsWindow::SettingsWindow(RecordingSettingsModel& model, QWidget* parent)
    : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("参数设置"));
    // Only the title and close button are shown, and the size is fixed below.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(pxSize(6960, 4935));
    // Option lambdas capture this pointer rather than the window. model_ is a reference, so the
    // model must outlive the window.
    RecordingSettingsModel* m = &model_;

    QGroupBox* rates = placed<QGroupBox>(this, QStringLiteral("取样率(Hz)"), 120, 120, 1695, 2055);
    // For example, rate(8000, 1260) makes "optRate8000" with caption "8000"; selecting it calls
    // chooseSampleRate(8000).
    const auto rate = [&](int value, double top) {
        return option(rates, QStringLiteral("optRate%1").arg(value), QString::number(value), 360,
                      top, [m, value] { m->chooseSampleRate(value); });
    };
    rate44100Option = rate(44100, 360);
    rate22050Option = rate(22050, 660);
    rate11025Option = rate(11025, 960);
    rate8000Option = rate(8000, 1260);
    rate6000Option = rate(6000, 1560);

    QGroupBox* mode = placed<QGroupBox>(this, QStringLiteral("模式"), 120, 2400, 1695, 1095);
    // Channel options pass 2 for stereo and 1 for mono; showModel maps the same two counts back.
    stereoOption = option(mode, QStringLiteral("optStereo"), QStringLiteral("立体声"), 360, 360,
                          [m] { m->chooseChannelCount(2); });
    monoOption = option(mode, QStringLiteral("optMono"), QStringLiteral("单声道"), 360, 720,
                        [m] { m->chooseChannelCount(1); });

    QGroupBox* bits = placed<QGroupBox>(this, QStringLiteral("比特率"), 120, 3720, 1695, 1095);
    bits8Option = option(bits, QStringLiteral("opt8bits"), QStringLiteral("8 bits"), 360, 360,
                         [m] { m->chooseBitsPerSample(8); });
    bits16Option = option(bits, QStringLiteral("opt16bits"), QStringLiteral("16 bits"), 360, 720,
                          [m] { m->chooseBitsPerSample(16); });

    QGroupBox* choice = placed<QGroupBox>(this, QStringLiteral("录音选择"), 2040, 120, 4815, 3495);
    // These two options are the recordImmediate switch that showModel reads: manual corresponds to
    // true.
    manualRecordingOption =
        option(choice, QStringLiteral("optRecordImmediate"), QStringLiteral("手动录音"), 240, 360,
               [m] { m->chooseManualRecording(); });
    programmedRecordingOption =
        option(choice, QStringLiteral("optRecordProgrammed"), QStringLiteral("计划录音"), 240, 720,
               [m] { m->chooseProgrammedRecording(); });
    // The blank text is replaced by the model's times text in showModel.
    timesLabel_ = placed<QLabel>(choice, QStringLiteral(" "), 240, 1200, 2055, 1215);
    timesLabel_->setObjectName(QStringLiteral("lblTimes"));
    timesLabel_->setWordWrap(true);
    timesFrame_ = placed<QGroupBox>(choice, QStringLiteral("时间确认"), 2520, 120, 2175, 1575);
    timesFrame_->setObjectName(QStringLiteral("frmTimes"));
    button(timesFrame_, QStringLiteral("cmdStartTime"), QStringLiteral("开始时间"), 240, 360, 1695,
           [m] { m->askStartTime(); });
    button(timesFrame_, QStringLiteral("cmdStopTime"), QStringLiteral("结束时间"), 240, 960, 1695,
           [m] { m->askStopTime(); });
    savingFrame_ = placed<QGroupBox>(choice, QStringLiteral("保存文件"), 2520, 1680, 2175, 1695);
    savingFrame_->setObjectName(QStringLiteral("frmManualAuto"));
    manualSaveOption = option(savingFrame_, QStringLiteral("Option10"), QStringLiteral("手动"), 240,
                              360, [m] { m->chooseAutomaticSave(false); });
    automaticSaveOption = option(savingFrame_, QStringLiteral("Option11"), QStringLiteral("自动"),
                                 240, 720, [m] { m->chooseAutomaticSave(true); });
    button(savingFrame_, QStringLiteral("cmdFileName"), QStringLiteral("文件名"), 360, 1080, 1455,
           [m] { m->askAutomaticSaveName(); });
    auto* saveFormatLabel =
        placed<QLabel>(savingFrame_, QStringLiteral("保存格式"), 1020, 360, 1035, 300);
    saveFormatLabel->setObjectName(QStringLiteral("lblSaveFormat"));
    saveFormatBox_ = new QComboBox(savingFrame_);
    saveFormatLabel->setBuddy(saveFormatBox_);
    saveFormatBox_->setGeometry(pxRect(1020, 690, 1035, 300));
    saveFormatBox_->setObjectName(QStringLiteral("cboSaveFormat"));
    // Each item's data holds the format as an int, which both the activated handler and
    // showModel's findData rely on.
    for (const SaveFormatType& type : kSaveFormats)
        saveFormatBox_->addItem(QString(type.extension).toUpper(), static_cast<int>(type.format));
    // activated is emitted for user choices, not for setCurrentIndex, and the showing_ check adds
    // the same guard used by the options.
    connect(saveFormatBox_, &QComboBox::activated, this, [this, m](int index) {
        if (!showing_)
            m->chooseSaveFormat(static_cast<SaveFormat>(saveFormatBox_->itemData(index).toInt()));
    });

    // This button is made with its connection but hidden at once.
    button(this, QStringLiteral("cmdMidi"), QStringLiteral("Choose midi file to record"), 2040,
           3120, 2535, [m] { m->chooseMidiFile(); })
        ->hide();
    button(this, QStringLiteral("cmdOke"), QStringLiteral("确定"), 2880, 4080, 1095,
           [this] { confirm(); });
    button(this, QStringLiteral("cmdcancle"), QStringLiteral("取消"), 4920, 4080, 1095,
           [this] { cancel(); });

    // The first showModel runs after every option exists and before the change connections, with
    // showing_ set, so making the window leaves the model untouched.
    showModel();
    connect(&model_, &RecordingSettingsModel::formatChanged, this, &SettingsWindow::showModel);
    // Any one of these changes redraws every group, not only the group that changed.
    connect(&model_, &RecordingSettingsModel::recordImmediateChanged, this,
            &SettingsWindow::showModel);
    connect(&model_, &RecordingSettingsModel::automaticSaveChanged, this,
            &SettingsWindow::showModel);
    connect(&model_, &RecordingSettingsModel::saveFormatChanged, this, &SettingsWindow::showModel);
    // A times change alone updates the label without a full redraw.
    connect(&model_, &RecordingSettingsModel::timesTextChanged, timesLabel_, &QLabel::setText);
}

void SettingsWindow::showModel() {
    // showing_ stays true until the end of the method, so every toggled signal raised in between
    // is ignored.
    showing_ = true;
    const QHash<int, QRadioButton*> rates = {{44100, rate44100Option},
                                             {22050, rate22050Option},
                                             {11025, rate11025Option},
                                             {8000, rate8000Option},
                                             {6000, rate6000Option}};
    // A rate with no entry yields null from value(), which leaves no rate option checked.
    showSelected(
        rates.value(model_.sampleRate()),
        {rate44100Option, rate22050Option, rate11025Option, rate8000Option, rate6000Option});
    const int channels = model_.channelCount();
    // Any count other than 1 or 2 checks neither option; the bit depth below follows the same
    // rule.
    showSelected(channels == 1   ? monoOption
                 : channels == 2 ? stereoOption
                                 : nullptr,
                 {stereoOption, monoOption});
    const int bits = model_.bitsPerSample();
    showSelected(bits == 8    ? bits8Option
                 : bits == 16 ? bits16Option
                              : nullptr,
                 {bits8Option, bits16Option});
    const bool immediate = model_.recordImmediate();
    showSelected(immediate ? manualRecordingOption : programmedRecordingOption,
                 {manualRecordingOption, programmedRecordingOption});
    showSelected(model_.automaticSave() ? automaticSaveOption : manualSaveOption,
                 {manualSaveOption, automaticSaveOption});
    // findData returns -1 for a format with no item, and setCurrentIndex(-1) then leaves the box
    // empty.
    saveFormatBox_->setCurrentIndex(
        saveFormatBox_->findData(static_cast<int>(model_.saveFormat())));
    timesLabel_->setText(model_.timesText());
    // The times label, times frame and saving frame are shown only for programmed recording and
    // hidden for manual recording.
    for (QWidget* programmed :
         {static_cast<QWidget*>(timesLabel_), static_cast<QWidget*>(timesFrame_),
          static_cast<QWidget*>(savingFrame_)})
        programmed->setVisible(!immediate);
    showing_ = false;
}

void SettingsWindow::confirm() {
    // The model is confirmed before the window closes.
    model_.confirm();
    close();
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    // QDialog's own Esc handling would reject without telling the model; here only a bare Esc
    // cancels. Esc with modifiers, and every other key, still goes to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SettingsWindow::cancel() {
    model_.cancel();
    close();
}

} // namespace quillora
