// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

namespace quillora {

class RecordingSettingsModel;

// The recording settings window: format, manual or programmed recording with its times, manual
// or automatic saving and the automatic save's format. It shows the settings model and passes the
// user's choices to it; an option passes its choice on whenever the user selects it, by mouse, key
// or assistive technology. Making the window changes nothing in the model.
class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit SettingsWindow(RecordingSettingsModel& model, QWidget* parent = nullptr);

protected:
    // Esc is 取消: the mode and the main window's buttons go back as 取消 takes them.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRadioButton* option(QWidget* parent, const QString& name, const QString& caption, double left,
                         double top, std::function<void()> chosen);
    QPushButton* button(QWidget* parent, const QString& name, const QString& caption, double left,
                        double top, double width, std::function<void()> clicked);
    // The options and frames follow the model; showing them passes nothing back.
    void showModel();
    void confirm();
    void cancel();

    RecordingSettingsModel& model_;
    QRadioButton* rate44100Option;
    QRadioButton* rate22050Option;
    QRadioButton* rate11025Option;
    QRadioButton* rate8000Option;
    QRadioButton* rate6000Option;
    QRadioButton* stereoOption;
    QRadioButton* monoOption;
    QRadioButton* bits8Option;
    QRadioButton* bits16Option;
    QRadioButton* manualRecordingOption;
    QRadioButton* programmedRecordingOption;
    QLabel* timesLabel_;
    QGroupBox* timesFrame_;
    QGroupBox* savingFrame_;
    QRadioButton* manualSaveOption;
    QRadioButton* automaticSaveOption;
    QComboBox* saveFormatBox_;
    bool showing_ = false;
};

} // namespace quillora
