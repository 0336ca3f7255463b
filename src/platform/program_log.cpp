// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_log.h"

#include "platform/logging.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <atomic>

namespace quillora {

QString logFolderFor(const QString& stateHome, const QString& home) {
    // A relative XDG_STATE_HOME is not valid and is ignored, as the XDG base folders say.
    const QString base = QDir::isAbsolutePath(stateHome)
                             ? stateHome
                             : QDir(home).filePath(QStringLiteral(".local/state"));
    return QDir(base).filePath(QStringLiteral("Quillora"));
}

QString programLogFolder() {
    return logFolderFor(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
}

namespace {

constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kPrivateFolder = kPrivateFile | QFile::ExeOwner;

} // namespace

RotatingLogFile::RotatingLogFile(const QString& folder, const QString& name, LogLimits limits)
    : path_(QDir(folder).filePath(name)), limits_(limits) {
    if (QDir().mkpath(folder) && QFile::setPermissions(folder, kPrivateFolder))
        open();
}

QString RotatingLogFile::numbered(int generation) const {
    return generation == 0 ? path_ : QStringLiteral("%1.%2").arg(path_).arg(generation);
}

void RotatingLogFile::open() {
    file_.setFileName(path_);
    // Unbuffered: every line reaches the file at once, so a crash keeps what led to it.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, kPrivateFile))
        return;
    // A file an earlier run left may have been readable by others.
    file_.setPermissions(kPrivateFile);
    size_ = file_.size();
}

void RotatingLogFile::rotate() {
    file_.close();
    QFile::remove(numbered(limits_.files - 1));
    for (int generation = limits_.files - 2; generation >= 0; --generation)
        QFile::rename(numbered(generation), numbered(generation + 1));
    open();
}

void RotatingLogFile::write(const QByteArray& line) {
    if (!file_.isOpen())
        return;
    if (size_ > 0 && size_ + line.size() > limits_.fileBytes)
        rotate();
    const qint64 written = file_.write(line);
    if (written > 0)
        size_ += written;
}

namespace {

// Qt hands every message to one plain function: the program log it feeds is reached through
// these, and the mutex keeps lines from several threads apart and the log alive while used.
QMutex logMutex;
ProgramLog* activeLog = nullptr;
std::atomic<QtMessageHandler> handlerBefore = nullptr;
// Set while this thread writes a line: a message raised by the writing itself only goes on.
thread_local bool writingLine = false;

const char* levelWord(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "message";
}

QByteArray logLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') +
                   QLatin1String(levelWord(type)) + QLatin1Char(' ');
    if (context.category && qstrcmp(context.category, "default") != 0)
        line += QLatin1String(context.category) + QStringLiteral(": ");
    line += message + QLatin1Char('\n');
    return line.toUtf8();
}

} // namespace

ProgramLog::ProgramLog(const QString& folder, LogLimits limits)
    : file_(folder, kLogFileName, limits) {
    {
        QMutexLocker lock(&logMutex);
        activeLog = this;
        previous_ = qInstallMessageHandler(&ProgramLog::handle);
        handlerBefore = previous_;
    }
    if (!file_.isOpen())
        qCWarning(platformLog) << "cannot write the log file in" << folder;
}

ProgramLog::~ProgramLog() {
    QMutexLocker lock(&logMutex);
    qInstallMessageHandler(previous_);
    activeLog = nullptr;
}

void ProgramLog::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!writingLine) {
        QMutexLocker lock(&logMutex);
        if (activeLog) {
            writingLine = true;
            activeLog->file_.write(logLine(type, context, message));
            writingLine = false;
        }
    }
    if (const QtMessageHandler next = handlerBefore.load())
        next(type, context, message);
}

} // namespace quillora
