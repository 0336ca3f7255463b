#pragma once

class QWidget;

namespace quillora {

class StationPage;

// What the station windows need of the program's other windows.
class ProgramWindows {
public:
    virtual ~ProgramWindows() = default;
    // The main window's current width in twips (its design width before its first display).
    virtual double mainWindowWidth() = 0;
    virtual void showMainWindow() = 0;
    virtual StationPage* mainStationPage() = 0;
    // A close question was answered No: a minimised tray window goes back to the tray.
    virtual void closeRefused() = 0;
};

} // namespace quillora
