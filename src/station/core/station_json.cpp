// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/station_json.h"

#include <QByteArrayView>
#include <cstring>

namespace quillora {

namespace {

// As deep as QJsonDocument reads: a file it took is never found damaged here.
constexpr int kMaxDepth = 1024;

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads by recursive descent, with at_ moving toward end_. Each read or skip method consumes
// exactly one value and returns false on anything malformed, and any false unwinds the whole read.
// The text must outlive the reader, since at_, end_ and unescaped keys point into it.
class JsonStationReader {
public:
    explicit JsonStationReader(const QByteArray& text)
        : at_(text.constData()), end_(text.constData() + text.size()) {}

    StationsReading read() {
        StationsReading reading;
        // Skipped only where it is there; otherwise takeWord leaves at_ where it is.
        takeWord("\xef\xbb\xbf"); // a byte order mark some editors write
        skipSpace();
        // The comma runs skipSpace only after a whole object was read, and the text must then be
        // used up, so "{} x" is not valid.
        reading.valid = readDocument(reading) && (skipSpace(), at_ == end_);
        // A failure anywhere discards what was read so far, leaving hasList false and no stations.
        if (!reading.valid)
            return {};
        return reading;
    }

private:
    // Only an object is a document, so "[...]" fails at readObject's '{'. Members other than
    // "stations" are skipped but still checked.
    bool readDocument(StationsReading& reading) {
        return readObject([&](QByteArrayView key) {
            if (key != "stations")
                return skipValue();
            reading.hasList = peek() == '[';
            // A later "stations" member replaces an earlier one; if the later one is not an array,
            // the reading ends with hasList false and no stations.
            reading.stations.clear();
            return reading.hasList ? readArray([&] { return readListEntry(reading.stations); })
                                   : skipValue();
        });
    }

    bool readListEntry(QList<StationEntry>& stations) {
        // Entries that are not objects are checked and dropped, so [1, {"name": "a"}] gives one
        // station.
        if (peek() != '{')
            return skipValue();
        StationEntry station;
        if (!readObject([&](QByteArrayView key) { return readField(key, station); }))
            return false;
        stations.append(std::move(station));
        return true;
    }

    bool readField(QByteArrayView key, StationEntry& station) {
        QString* field = key == "name"          ? &station.name
                         : key == "stream"      ? &station.stream
                         : key == "format"      ? &station.format
                         : key == "language"    ? &station.language
                         : key == "description" ? &station.description
                         : key == "reason"      ? &station.reason
                                                : nullptr;
        // Unknown keys are checked and ignored. A repeated key overwrites the earlier value, so
        // {"name": "a", "name": 1} leaves the name empty.
        if (!field)
            return skipValue();
        // A field that is not text is empty, as QJsonValue::toString() has it.
        if (peek() != '"') {
            field->clear();
            return skipValue();
        }
        return readString(field);
    }

    // {"key": value, ...}: member(key) reads each value.
    template <typename Member> bool readObject(Member member) {
        // depth_ counts the containers open around at_, so the 1025th nested one fails. It is not
        // restored on failure, because a failure ends the read.
        if (!take('{') || ++depth_ > kMaxDepth)
            return false;
        skipSpace();
        if (take('}')) {
            --depth_;
            return true;
        }
        do {
            skipSpace();
            // The key may be a view into escapedKeyBytes_, which the next escaped key overwrites.
            // member must therefore compare the key before reading its value, as every caller here
            // does.
            QString escapedKey;
            QByteArrayView key;
            if (!readKey(key, escapedKey))
                return false;
            skipSpace();
            if (!take(':'))
                return false;
            skipSpace();
            if (!member(key))
                return false;
            skipSpace();
        } while (take(','));
        // Reached when no comma follows a value. A trailing comma fails at readKey instead,
        // because readKey needs a '"'.
        --depth_;
        return take('}');
    }

    template <typename Element> bool readArray(Element element) {
        if (!take('[') || ++depth_ > kMaxDepth)
            return false;
        skipSpace();
        if (take(']')) {
            --depth_;
            return true;
        }
        // As in readObject, after "[1," an element must follow, so "[1,]" fails in skipNumber.
        do {
            skipSpace();
            if (!element())
                return false;
            skipSpace();
        } while (take(','));
        --depth_;
        return take(']');
    }

    bool skipValue() {
        switch (peek()) {
        case '{':
            return readObject([this](QByteArrayView) { return skipValue(); });
        case '[':
            return readArray([this] { return skipValue(); });
        case '"':
            return readString(nullptr);
        case 't':
            return takeWord("true");
        case 'f':
            return takeWord("false");
        case 'n':
            return takeWord("null");
        // Anything else goes to skipNumber, including the end of the text where peek gives '\0',
        // and skipNumber rejects what cannot begin a number.
        default:
            return skipNumber();
        }
    }

    // A key as its bytes where it has no escapes (nearly always), else decoded.
    bool readKey(QByteArrayView& key, QString& escaped) {
        // at_ is on the opening quote; if it is not one, readString fails before start is used.
        const char* start = at_ + 1;
        if (!readString(&escaped))
            return false;
        // After readString, at_ - 1 is the closing quote, so raw is the key's bytes between the
        // quotes.
        const QByteArrayView raw(start, at_ - 1 - start);
        if (!raw.contains('\\'))
            key = raw;
        else
            key = (escapedKeyBytes_ = escaped.toUtf8());
        return true;
    }

    // A string's text into out (or only checked, out null). The whole text was found to be UTF-8.
    bool readString(QString* out) {
        if (!take('"'))
            return false;
        // Unescaped bytes are converted a run at a time, and each escape ends a run. A text with
        // no closing quote fails.
        QString text;
        const char* run = at_;
        while (at_ < end_) {
            const char c = *at_;
            if (c == '"') {
                // The run since the last escape, or the whole string where there was none.
                text += QString::fromUtf8(run, at_ - run);
                ++at_;
                if (out)
                    *out = std::move(text);
                return true;
            }
            if (c != '\\') {
                ++at_;
                continue;
            }
            text += QString::fromUtf8(run, at_ - run);
            ++at_;
            if (!readEscape(text))
                return false;
            run = at_;
        }
        return false;
    }

    bool readEscape(QString& text) {
        // at_ is just past the backslash; a text that ends there fails.
        if (at_ == end_)
            return false;
        const char c = *at_++;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            text += QLatin1Char(c);
            return true;
        case 'b':
            text += QLatin1Char('\b');
            return true;
        case 'f':
            text += QLatin1Char('\f');
            return true;
        case 'n':
            text += QLatin1Char('\n');
            return true;
        case 'r':
            text += QLatin1Char('\r');
            return true;
        case 't':
            text += QLatin1Char('\t');
            return true;
        case 'u':
            break;
        default: // taken as itself, as QJsonDocument does
            text += QChar(static_cast<char16_t>(static_cast<unsigned char>(c)));
            return true;
        }
        // \uXXXX: one UTF-16 code unit; a pair of them makes a character beyond the BMP.
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = at_ < end_ ? hexDigit(*at_++) : -1;
            if (digit < 0)
                return false;
            unit = static_cast<char16_t>(unit * 16 + digit);
        }
        text += QChar(unit);
        return true;
    }

    // Numbers are taken as QJsonDocument takes them, and a little more leniently: what a file
    // the program did not write holds besides its stations is passed over, not judged.
    bool skipNumber() {
        // strchr also matches its string's terminating '\0', hence the separate check for a zero
        // byte.
        if (at_ == end_ || !std::strchr("-.0123456789", *at_) || *at_ == '\0')
            return false;
        const char* start = at_;
        bool digits = false;
        // Any run of digits, signs, dots and exponent letters passes if it holds a digit, so "1e5"
        // passes and so does "1-2", while "-" or "." alone fail.
        while (at_ < end_ && (std::strchr("0123456789+-.eE", *at_) && *at_ != '\0')) {
            digits = digits || (*at_ >= '0' && *at_ <= '9');
            ++at_;
        }
        return at_ > start && digits;
    }

    bool takeWord(QByteArrayView word) {
        // The byte after the word is not checked here. "truex" fails later, when the caller finds
        // neither a comma nor a closing bracket.
        if (QByteArrayView(at_, end_ - at_).startsWith(word)) {
            at_ += word.size();
            return true;
        }
        return false;
    }

    // Gives '\0' at the end, which no branch of skipValue or readListEntry takes as the start of a
    // value.
    char peek() const { return at_ < end_ ? *at_ : '\0'; }

    bool take(char c) {
        if (at_ < end_ && *at_ == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // Only the four whitespace bytes JSON allows.
    void skipSpace() {
        while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
            ++at_;
    }

    const char* at_;
    const char* const end_;
    int depth_ = 0;
    // Holds the decoded bytes of the last key that had escapes, for readKey's view.
    QByteArray escapedKeyBytes_;
};

} // namespace

StationsReading readStationsJson(const QByteArray& text) {
    // Checking the whole text once lets readString convert its runs with fromUtf8 without checking
    // each one. Text that is not UTF-8 reads as not valid.
    if (!text.isValidUtf8())
        return {};
    return JsonStationReader(text).read();
}

} // namespace quillora
