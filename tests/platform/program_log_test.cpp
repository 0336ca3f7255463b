// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_log.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <string_view>
#include <thread>
#include <vector>

using namespace quillora;

namespace {

// A category of its own, so written lines can be matched by their "quillora.test:" part.
Q_LOGGING_CATEGORY(testLog, "quillora.test")

// Line number, padded to 40 bytes with its line break.
QByteArray numberedLine(int number) {
    return QStringLiteral("line %1")
               .arg(number, 2, 10, QLatin1Char('0'))
               .leftJustified(39)
               .toUtf8() +
           '\n';
}

// The lines for the given numbers, in order: what one file should hold.
QByteArray linesNumbered(const std::vector<int>& numbers) {
    QByteArray text;
    for (const int number : numbers)
        text += numberedLine(number);
    return text;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    // A missing file reads as "(missing)". No expected content equals that, so a missing file
    // fails the comparison instead of looking empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// What the log's folder holds, file name to content.
std::map<QString, QByteArray> folderContent(const QString& folder) {
    std::map<QString, QByteArray> content;
    // Only files are listed, so the map shows exactly which log files exist and what each holds.
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        content[name] = contentOf(QDir(folder).filePath(name));
    return content;
}

// The permission bits of owner, group and others.
QFile::Permissions modeOf(const QString& path) {
    // Only the nine owner, group and other bits are kept; Qt's flags for the current user are
    // dropped from the comparison.
    const QFile::Permissions everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return QFile::permissions(path) & everyone;
}

// Stands for where messages went before the program log: counts them and keeps the last one.
std::atomic<int> messagesPassedOn = 0;
// Set only by countingHandler.
QString lastPassedOn;
void countingHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    // Keeps the first message and any message starting with "after". It therefore ends as "after"
    // only if that message reached this handler.
    if (++messagesPassedOn == 1 || message.startsWith(QStringLiteral("after")))
        lastPassedOn = message;
}

class ProgramLogTest : public ::testing::Test {
protected:
    // The counting handler is installed before any ProgramLog is made, so it is the handler in
    // place when a log starts. TearDown reinstalls what was there before the test.
    void SetUp() override {
        messagesPassedOn = 0;
        handlerBefore = qInstallMessageHandler(countingHandler);
    }
    void TearDown() override { qInstallMessageHandler(handlerBefore); }

    // Not created here; each test leaves it to the code under test.
    QString folder() const { return state.filePath(QStringLiteral("Quillora")); }

    QTemporaryDir state;
    QtMessageHandler handlerBefore = nullptr;
};

} // namespace

// An absolute state folder gets a Quillora subfolder. An empty or relative one falls back to
// .local/state under the given home.
TEST(LogFolder, IsTheQuilloraFolderOfTheUsersStateFolder) {
    const struct {
        const char* stateHome;
        const char* expected;
    } cases[] = {{"/xdg/state", "/xdg/state/Quillora"},
                 {"", "/home/user/.local/state/Quillora"},
                 {"relative/state", "/home/user/.local/state/Quillora"}};
    for (const auto& c : cases)
        EXPECT_EQ(logFolderFor(QString::fromUtf8(c.stateHome), QStringLiteral("/home/user")),
                  QString::fromUtf8(c.expected))
            << c.stateHome;
}

// Files of at most 100 bytes hold two lines of 40 bytes each.
TEST(RotatingLogFile, KeepsAtMostThreeFilesUnderTheLimitDroppingTheOldest) {
    // The live file and the two older ones, newest first.
    const QByteArray log = "quillora.log", first = "quillora.log.1", second = "quillora.log.2";
    const struct {
        const char* what;
        int lines;
        std::map<QByteArray, std::vector<int>> files;
    } cases[] = {
        {"below the limit", 2, {{log, {0, 1}}}},
        {"crossing it", 3, {{log, {2}}, {first, {0, 1}}}},
        {"crossing it twice", 5, {{log, {4}}, {first, {2, 3}}, {second, {0, 1}}}},
        {"crossing it three times", 7, {{log, {6}}, {first, {4, 5}}, {second, {2, 3}}}},
        {"crossing it four times", 9, {{log, {8}}, {first, {6, 7}}, {second, {4, 5}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir state;
        const QString folder = state.filePath(QStringLiteral("Quillora"));
        {
            // Limits are a byte size and a file count. The scope closes the file before its folder
            // is read.
            RotatingLogFile file(folder, QStringLiteral("quillora.log"), {100, 3});
            ASSERT_TRUE(file.isOpen());
            for (int line = 0; line < c.lines; ++line)
                file.write(numberedLine(line));
        }
        std::map<QString, QByteArray> expected;
        for (const auto& [name, numbers] : c.files)
            expected[QString::fromLatin1(name)] = linesNumbered(numbers);
        EXPECT_EQ(folderContent(folder), expected);
    }
}

// The later run counts the 40 bytes the earlier one left. The third line overall is therefore the
// one that turns the file over.
TEST(RotatingLogFile, GoesOnFromWhatAnEarlierRunLeft) {
    QTemporaryDir state;
    const QString folder = state.filePath(QStringLiteral("Quillora"));
    {
        RotatingLogFile earlier(folder, QStringLiteral("quillora.log"), {100, 3});
        earlier.write(numberedLine(0));
    }
    RotatingLogFile later(folder, QStringLiteral("quillora.log"), {100, 3});
    for (const int line : {1, 2})
        later.write(numberedLine(line));
    EXPECT_EQ(contentOf(QDir(folder).filePath("quillora.log.1")), linesNumbered({0, 1}));
    EXPECT_EQ(contentOf(QDir(folder).filePath("quillora.log")), linesNumbered({2}));
}

// Both a fresh folder and one left at 0755 with a 0644 log must end as a 0700 folder with 0600
// files. Three lines turn the file over once, so .1 is checked too.
TEST(RotatingLogFile, FolderAndFilesArePrivateToTheUser) {
    for (const bool leftOpenByEarlierRun : {false, true}) {
        SCOPED_TRACE(leftOpenByEarlierRun);
        QTemporaryDir state;
        const QString folder = state.filePath(QStringLiteral("Quillora"));
        const QString path = QDir(folder).filePath(QStringLiteral("quillora.log"));
        if (leftOpenByEarlierRun) {
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile open(path);
            ASSERT_TRUE(open.open(QIODevice::WriteOnly));
            const auto everyone =
                QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
            ASSERT_TRUE(QFile::setPermissions(path, everyone));
            ASSERT_TRUE(QFile::setPermissions(folder, everyone | QFile::ExeOwner | QFile::ExeGroup |
                                                          QFile::ExeOther));
        }
        RotatingLogFile file(folder, QStringLiteral("quillora.log"), {100, 3});
        for (int line = 0; line < 3; ++line)
            file.write(numberedLine(line));
        const auto privateFile = QFile::ReadOwner | QFile::WriteOwner;
        EXPECT_EQ(modeOf(folder), privateFile | QFile::ExeOwner);
        for (const QString& name :
             {QStringLiteral("quillora.log"), QStringLiteral("quillora.log.1")})
            EXPECT_EQ(modeOf(QDir(folder).filePath(name)), privateFile) << name.toStdString();
    }
}

// A timestamp to the millisecond, then the severity, the category and a colon, then the message. A
// message logged without a category has no category part.
TEST_F(ProgramLogTest, LinesSayWhenHowGraveAndFromWhere) {
    {
        ProgramLog log(folder());
        ASSERT_TRUE(log.isWriting());
        qCWarning(testLog) << "the spool is full";
        qInfo("plain %d", 7);
    }
    // Read only after the scope above has ended the log.
    const QStringList lines = QString::fromUtf8(contentOf(QDir(folder()).filePath("quillora.log")))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString when = QStringLiteral(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} )");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(QRegularExpression("^" + when + "warning quillora.test: the spool is full$")
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression("^" + when + "info plain 7$").match(lines[1]).hasMatch())
        << lines[1].toStdString();
}

// During the log's life a message reaches both the file and the earlier handler. After the log
// ends it reaches only the handler, giving two messages passed on in all.
TEST_F(ProgramLogTest, MessagesGoOnWhereTheyWentBeforeAndOnlyThereOnceItEnds) {
    {
        ProgramLog log(folder());
        qCInfo(testLog) << "during";
    }
    qCInfo(testLog) << "after";
    EXPECT_EQ(messagesPassedOn, 2);
    EXPECT_EQ(lastPassedOn, QStringLiteral("after"));
    const QByteArray written = contentOf(QDir(folder()).filePath("quillora.log"));
    EXPECT_TRUE(written.endsWith("info quillora.test: during\n")) << written.toStdString();
    EXPECT_FALSE(written.contains("after"));
}

// The capture and encoding threads write while the user-interface thread does. Every line
// arrives whole, each thread's in its order, and the files turn over at their limit: with room
// for all, every line is there once; turning over many times, only the newest are kept.
TEST_F(ProgramLogTest, MessagesFromSeveralThreadsArriveWhole) {
    constexpr int kThreads = 8;
    // Lines of about 165 bytes.
    constexpr int kLineBytes = 200;
    const struct {
        const char* what;
        int messages; // from each thread
        qint64 fileBytes;
        bool allKept;
    } cases[] = {{"room for all", 40, 25000, true}, {"turning over many times", 400, 2000, false}};
    const QString padding(100, QLatin1Char('x'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const QDir logFolder(root.filePath(QStringLiteral("Quillora")));
        // Reset for each row, since SetUp resets it only once per test.
        messagesPassedOn = 0;
        {
            ProgramLog log(logFolder.path(), {c.fileBytes, 3});
            std::vector<std::thread> threads;
            for (int thread = 0; thread < kThreads; ++thread)
                threads.emplace_back([thread, &padding, &c] {
                    for (int message = 0; message < c.messages; ++message)
                        qCInfo(testLog).noquote()
                            << QStringLiteral("thread %1 message %2").arg(thread).arg(message)
                            << padding;
                });
            for (std::thread& thread : threads)
                thread.join();
        }
        // Every message is passed on, even one the files later dropped.
        EXPECT_EQ(messagesPassedOn, kThreads * c.messages);

        // Exactly three files in both rows; entryList sorts them by name.
        EXPECT_EQ(logFolder.entryList(QDir::Files),
                  (QStringList{"quillora.log", "quillora.log.1", "quillora.log.2"}));
        QByteArray all;
        // Oldest file first, so the joined text is in writing order.
        for (const char* name : {"quillora.log.2", "quillora.log.1", "quillora.log"}) {
            const QByteArray content = contentOf(logFolder.filePath(name));
            EXPECT_LE(content.size(), c.fileBytes) << name;
            // A file turned over only when the next line would not fit.
            if (name != std::string_view("quillora.log")) {
                // A turned-over file lies within one line of the limit.
                EXPECT_GT(content.size(), c.fileBytes - kLineBytes) << name;
            }
            all += content;
        }
        // The whole line must match, so a line cut short or mixed with another fails.
        const QRegularExpression whole(QStringLiteral(R"(^\S+ info quillora\.test: thread (\d+) )"
                                                      R"(message (\d+) x{100}$)"));
        std::vector<int> nextOf(kThreads, 0);
        int lines = 0;
        for (const QString& line :
             QString::fromUtf8(all).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match = whole.match(line);
            ASSERT_TRUE(match.hasMatch()) << "broken line: " << line.toStdString();
            const int thread = match.captured(1).toInt();
            const int message = match.captured(2).toInt();
            ASSERT_LT(thread, kThreads);
            // With everything kept, each thread's numbers run from 0 without gaps. With files
            // dropped, they need only increase.
            if (c.allKept) {
                EXPECT_EQ(message, nextOf[thread]) << "thread " << thread;
            } else {
                EXPECT_GE(message, nextOf[thread]) << "thread " << thread;
            }
            nextOf[thread] = message + 1;
            ++lines;
        }
        // The joined text ends with a newline, so the last line was written whole.
        EXPECT_TRUE(all.endsWith('\n'));
        if (c.allKept) {
            EXPECT_EQ(lines, kThreads * c.messages);
        }
    }
}
