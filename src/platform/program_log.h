// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

namespace quillora {

// How much log the program keeps: at most `files` files of at most `fileBytes` each (a single
// line longer than that still goes whole into a file of its own).
struct LogLimits {
    qint64 fileBytes = 1024 * 1024;
    int files = 3;
};

inline const QString kLogFileName = QStringLiteral("quillora.log");

// The Quillora folder of the user's state folder: stateHome ($XDG_STATE_HOME) where it is an
// absolute path, else home/.local/state.
QString logFolderFor(const QString& stateHome, const QString& home);
// The same, from the environment of this process.
QString programLogFolder();

// A log in a few files of bounded size: name, name.1, name.2, ... from newest to oldest. A line
// that would take the newest file past its size starts a new one, and the oldest file goes.
// Lines written are appended to what an earlier run left. The folder is private to the user
// (0700), the files too (0600). Not thread-safe by itself: ProgramLog serialises the writers.
class RotatingLogFile {
public:
    RotatingLogFile(const QString& folder, const QString& name, LogLimits limits);

    bool isOpen() const { return file_.isOpen(); }
    // Writes one line; it is on disk when this returns, whatever happens to the process next.
    void write(const QByteArray& line);

private:
    QString numbered(int generation) const;
    void open();
    void rotate();

    QString path_;
    LogLimits limits_;
    QFile file_;
    qint64 size_ = 0;
};

// Sends every message of the program (its logging categories, Qt's own warnings) to a rotating
// log file in folder, and on to where messages went before (standard error, as Qt writes
// them). A program started from the desktop's menu or the notification area has no terminal:
// the file is where its messages can be read. Messages may come from any thread. One at a time;
// the earlier message handler comes back when it ends.
class ProgramLog {
public:
    explicit ProgramLog(const QString& folder, LogLimits limits = {});
    ~ProgramLog();
    ProgramLog(const ProgramLog&) = delete;
    ProgramLog& operator=(const ProgramLog&) = delete;

    bool isWriting() const { return file_.isOpen(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    RotatingLogFile file_;
    QtMessageHandler previous_ = nullptr;
};

} // namespace quillora
