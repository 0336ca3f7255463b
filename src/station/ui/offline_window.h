#pragma once

#include "product/titles.h"
#include "recording/ui/recorder_window.h"

namespace quillora {

inline const QString kOfflineCaption = kShortTitle + QStringLiteral("(Quillora)");
inline const QString kOfflineMessage = QStringLiteral("没有联网，不能收听");

// What the offline window uses of the rest of the program.
struct OfflineWindowServices {
    RecorderWindowServices recorderWindow;
    // The main window's current width in twips: the offline window takes it at its load.
    double mainWindowWidth;
    // The recorder block of the load (device, stored settings, default programmed times).
    std::function<void()> initRecorder;
    std::function<void()> createLauncher;
};

// Stands in for the main window while there is no Internet connection: the same recorder,
// without the station page. Watching for the connection to come back is not built yet.
class OfflineWindow : public RecorderWindow {
    Q_OBJECT
public:
    explicit OfflineWindow(OfflineWindowServices services);

    QString message() const;
};

} // namespace quillora
