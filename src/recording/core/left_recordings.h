// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/mci/left_captures.h"

#include <QObject>
#include <QString>
#include <optional>

namespace quillora {

class DesktopSession;
class RecordingEncoder;
class UserAsker;

// "N秒", "M分S秒" or "H小时M分S秒": a recording's length for people.
QString recordingLengthText(qint64 milliseconds);

struct LeftRecordingsServices {
    UserAsker& asker;
    RecordingEncoder& encoder;
    const DesktopSession& session; // a question the session's end closed is no answer
    QString spoolFolder;           // where the earlier runs kept their captures
    QString recordingsFolder;      // where the save dialog opens
};

// Offers, one after the other, each recording that an earlier run left unsaved in the spool
// folder (it ended without cleaning up: killed, crashed, the power went, or it was encoding a
// save): Yes saves it through the save dialog, in the format of the chosen name, No deletes it.
// A recording whose save dialog was cancelled or whose save failed is kept for the next start.
// Recordings of runs still going are not touched. Every box comes through the asker, and an
// encoding runs off the user-interface thread with its progress in savingText. When the session
// ends meanwhile, nothing more is asked and every recording not yet saved is kept.
class LeftRecordingsOffer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString savingText READ savingText NOTIFY savingTextChanged)

public:
    explicit LeftRecordingsOffer(LeftRecordingsServices services, QObject* parent = nullptr);

    void start();
    // While a recording is encoded: "正在保存 42%"; else empty.
    QString savingText() const { return savingText_; }

Q_SIGNALS:
    void savingTextChanged(const QString& text);
    // Every recording was offered and every save is done.
    void finished();

private:
    void offerNext();
    void offer(const LeftCapture& capture);
    void saveAs(const LeftCapture& capture, const std::optional<QString>& chosen);
    void encode(const LeftCapture& capture, const QString& path);
    void sayNotSaved(const QString& path, const QString& reason);
    void setSavingText(const QString& text);

    LeftRecordingsServices services_;
    QList<LeftCapture> waiting_;
    QString savingText_;
};

} // namespace quillora
