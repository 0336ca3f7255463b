// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/core/schedule_file.h"

#include "schedule/core/schedule_log.h"

#include <QSaveFile>
#include <iconv.h>

namespace quillora {

namespace {

// One iconv conversion from UTF-32 to code page 936, reused for every character.
class CodePage936 {
public:
    // If iconv_open fails it returns (iconv_t)-1, which the destructor and append both check.
    CodePage936() : cd_(iconv_open("CP936", "UTF-32LE")) {}
    ~CodePage936() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    CodePage936(const CodePage936&) = delete;
    CodePage936& operator=(const CodePage936&) = delete;

    void append(char32_t codePoint, QByteArray& out) {
        // Without a conversion, ASCII characters pass through unchanged and everything else
        // becomes '?'.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            out += codePoint < 0x80 ? static_cast<char>(codePoint) : '?';
            return;
        }
        // The code point is split low byte first to match UTF-32LE; for example, U+4E2D gives 2D
        // 4E 00 00.
        char input[4] = {static_cast<char>(codePoint & 0xff),
                         static_cast<char>((codePoint >> 8) & 0xff),
                         static_cast<char>((codePoint >> 16) & 0xff),
                         static_cast<char>((codePoint >> 24) & 0xff)};
        char output[8];
        char* in = input;
        char* outPtr = output;
        size_t inLeft = sizeof input;
        size_t outLeft = sizeof output;
        // A call with null arguments resets the conversion state, so a failure on one character
        // cannot affect the next.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // A character the code page cannot convert produces a single '?', as the header states.
        if (iconv(cd_, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
            out += '?';
        else
            out.append(output, static_cast<qsizetype>(outPtr - output));
    }

private:
    iconv_t cd_;
};

} // namespace

QByteArray toCodePage936(const QString& text) {
    CodePage936 codePage;
    QByteArray bytes;
    // toUcs4 joins surrogate pairs, so each character reaches append as one code point.
    for (const char32_t codePoint : text.toUcs4())
        codePage.append(codePoint, bytes);
    return bytes;
}

namespace {

// A field never splits its line, and the file holds printable text only: every control
// character in it (tabs, line ends, NULs, escapes, DEL and the C1 controls) is written as a blank.
QString oneField(QString text) {
    // For example, "a\tb" becomes "a b", so a tab inside a field cannot open a new column and CR
    // or LF cannot open a new line.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

} // namespace

QByteArray scheduleFileBytes(const ListeningSchedule& schedule) {
    QString text;
    for (int row = 0; row < schedule.planCount(); ++row) {
        const ListeningPlan plan = schedule.plan(row);
        text += oneField(plan.startText) + QLatin1Char('\t') + oneField(plan.endText) +
                QLatin1Char('\t') + oneField(plan.stationName) + QStringLiteral("\r\n");
    }
    // The whole file is converted at once, so the tab and CR LF separators become their single
    // code-page bytes.
    return toCodePage936(text);
}

SaveOutcome saveSchedule(const ListeningSchedule& schedule, const QString& path) {
    // QSaveFile writes to a temporary file and replaces path only on a successful commit, so a
    // failure leaves the old file as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // The write's result is not checked here; QSaveFile records a write error and commit then
        // fails.
        file.write(scheduleFileBytes(schedule));
        if (file.commit())
            return {};
    }
    // An open failure and a commit failure both reach this line with the file's error text.
    qCWarning(scheduleLog) << "the schedule was not written to" << path << file.errorString();
    return {false, file.errorString()};
}

} // namespace quillora
