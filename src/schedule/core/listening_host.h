// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

namespace quillora {

// What the schedule window needs of the main window: where it stands, and starting and stopping
// listening on its station page.
class ListeningHost {
public:
    virtual ~ListeningHost() = default;
    // Where the main window stands, with its frame, and the width inside its frame.
    virtual QRect mainWindowFrame() = 0;
    virtual int mainWindowClientWidth() = 0;
    virtual void showMainWindow() = 0;
    virtual void startListening(const QString& station) = 0;
    virtual void stopListening() = 0;
};

} // namespace quillora
