// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillora {

class DesktopSession;
class Dialogs;

// "N秒", "M分S秒" or "H小时M分S秒": a recording's length for people.
QString recordingLengthText(qint64 milliseconds);

// Offers each recording that an earlier run left unsaved in spoolFolder (it ended without
// cleaning up: killed, crashed, the power went): Yes saves it through the save dialog, which
// opens in recordingsFolder, No deletes it. A recording whose save dialog was cancelled or
// whose save failed is kept for the next start. Recordings of runs still going are not touched.
// When the session ends meanwhile, a question it closed is no answer: the recording is kept.
void offerLeftRecordings(Dialogs& dialogs, const DesktopSession& session,
                         const QString& spoolFolder, const QString& recordingsFolder);

} // namespace quillora
