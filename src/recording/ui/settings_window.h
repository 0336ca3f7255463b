#pragma once

#include "platform/date_time_text.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <optional>

namespace quillora {

class Clock;
class Dialogs;
class Engine;
struct RecordingSettings;

struct SettingsWindowServices {
    Engine& engine;
    RecordingSettings& settings;
    const Clock& clock;
    Dialogs& dialogs;
    DateTimeText dateTimeText;
    // Enables or disables the main window's Record button.
    std::function<void(bool)> setMainRecordEnabled;
};

// The recording settings window: format, manual or programmed recording with its times, manual
// or automatic saving. An option's behaviour runs whenever it becomes selected, by mouse, key,
// assistive technology or code, and changes the shared record at once. Making the window loads
// it with the record's values.
class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit SettingsWindow(SettingsWindowServices services, QWidget* parent = nullptr);

    // What the recorder does with this window.
    void selectRecordImmediate();
    void hideTimesLabel();
    QString timesLabel() const;
    void setTimesLabel(const QString& text);

    void cmdOke_Click();
    void cmdcancle_Click();
    void cmdStartTime_Click();
    void cmdStopTime_Click();
    void cmdFileName_Click();
    void cmdMidi_Click();

private:
    QRadioButton* option(QWidget* parent, const QString& name, const QString& caption, double left,
                         double top, std::function<void()> onSelected);
    QPushButton* button(QWidget* parent, const QString& name, const QString& caption, double left,
                        double top, double width, void (SettingsWindow::*onClick)());
    // Selects an option: its behaviour runs when it was not selected yet.
    static void select(QRadioButton* option);
    void loadRecord();
    void showProgrammedControls(bool shown);
    // The typed date-time, or nothing when the box was cancelled, left empty or held no
    // date-time (which is said in a message).
    std::optional<QDateTime> askTime(const QString& prompt, const QString& title,
                                     const QString& proposal);
    void optRecordImmediate_Click();
    void optRecordProgrammed_Click();

    SettingsWindowServices services_;
    QRadioButton* optRate44100;
    QRadioButton* optRate22050;
    QRadioButton* optRate11025;
    QRadioButton* optRate8000;
    QRadioButton* optRate6000;
    QRadioButton* optStereo;
    QRadioButton* optMono;
    QRadioButton* opt8bits;
    QRadioButton* opt16bits;
    QRadioButton* optRecordImmediate;
    QRadioButton* optRecordProgrammed;
    QLabel* lblTimes;
    QGroupBox* frmTimes;
    QGroupBox* frmManualAuto;
    QRadioButton* Option10;
    QRadioButton* Option11;
};

} // namespace quillora
