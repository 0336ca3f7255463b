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

    void confirm();
    void cancel();
    void askStartTime();
    void askStopTime();
    void askAutomaticSaveName();
    void chooseMidiFile();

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
    void manualRecordingChosen();
    void programmedRecordingChosen();

    SettingsWindowServices services_;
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
};

} // namespace quillora
