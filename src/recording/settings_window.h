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
// or automatic saving. Every option click changes the shared record at once.
class frmSettings : public QDialog {
public:
    explicit frmSettings(SettingsWindowServices services, QWidget* parent = nullptr);

    void Form_Load();
    // Selects an option as code does: its click behaviour runs when it was not selected yet.
    void select(QRadioButton* option);

    void cmdOke_Click();
    void cmdcancle_Click();
    void cmdStartTime_Click();
    void cmdStopTime_Click();
    void cmdFileName_Click();
    void cmdMidi_Click();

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
    QPushButton* cmdStartTime;
    QPushButton* cmdStopTime;
    QGroupBox* frmManualAuto;
    QRadioButton* Option10;
    QRadioButton* Option11;
    QPushButton* cmdFileName;
    QPushButton* cmdMidi;
    QPushButton* cmdOke;
    QPushButton* cmdcancle;

private:
    QRadioButton* option(QWidget* parent, const QString& caption, double left, double top,
                         std::function<void()> onClick);
    void showProgrammedControls(bool shown);
    // The typed date-time, or nothing when the box was cancelled, left empty or held no
    // date-time (which is said in a message).
    std::optional<QDateTime> askTime(const QString& prompt, const QString& title,
                                     const QString& proposal);
    void optRecordImmediate_Click();
    void optRecordProgrammed_Click();

    SettingsWindowServices services_;
};

} // namespace quillora
