// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/core/dictation.h"

#include <QLatin1StringView>
#include <algorithm>
#include <array>

namespace quillora {

namespace {

// A word split from the text in two forms: shown is the text as written, used in the results, and
// key is the normalized form that the alignment compares.
struct Token {
    // As written.
    QString shown;
    // As compared.
    QString key;
};

// Pairs a spelled-out number with its figures so that keyOf can give both spellings the same key,
// for example "seven" and "7" both become "7".
struct NumberWord {
    QLatin1StringView word;
    QLatin1StringView figures;
};

// The numbers a learner may write either way.
constexpr std::array kNumberWords{
    NumberWord{QLatin1StringView("zero"), QLatin1StringView("0")},
    NumberWord{QLatin1StringView("one"), QLatin1StringView("1")},
    NumberWord{QLatin1StringView("two"), QLatin1StringView("2")},
    NumberWord{QLatin1StringView("three"), QLatin1StringView("3")},
    NumberWord{QLatin1StringView("four"), QLatin1StringView("4")},
    NumberWord{QLatin1StringView("five"), QLatin1StringView("5")},
    NumberWord{QLatin1StringView("six"), QLatin1StringView("6")},
    NumberWord{QLatin1StringView("seven"), QLatin1StringView("7")},
    NumberWord{QLatin1StringView("eight"), QLatin1StringView("8")},
    NumberWord{QLatin1StringView("nine"), QLatin1StringView("9")},
    NumberWord{QLatin1StringView("ten"), QLatin1StringView("10")},
    NumberWord{QLatin1StringView("eleven"), QLatin1StringView("11")},
    NumberWord{QLatin1StringView("twelve"), QLatin1StringView("12")},
    NumberWord{QLatin1StringView("thirteen"), QLatin1StringView("13")},
    NumberWord{QLatin1StringView("fourteen"), QLatin1StringView("14")},
    NumberWord{QLatin1StringView("fifteen"), QLatin1StringView("15")},
    NumberWord{QLatin1StringView("sixteen"), QLatin1StringView("16")},
    NumberWord{QLatin1StringView("seventeen"), QLatin1StringView("17")},
    NumberWord{QLatin1StringView("eighteen"), QLatin1StringView("18")},
    NumberWord{QLatin1StringView("nineteen"), QLatin1StringView("19")},
    NumberWord{QLatin1StringView("twenty"), QLatin1StringView("20")},
    NumberWord{QLatin1StringView("thirty"), QLatin1StringView("30")},
    NumberWord{QLatin1StringView("forty"), QLatin1StringView("40")},
    NumberWord{QLatin1StringView("fifty"), QLatin1StringView("50")},
    NumberWord{QLatin1StringView("sixty"), QLatin1StringView("60")},
    NumberWord{QLatin1StringView("seventy"), QLatin1StringView("70")},
    NumberWord{QLatin1StringView("eighty"), QLatin1StringView("80")},
    NumberWord{QLatin1StringView("ninety"), QLatin1StringView("90")},
};

// The straight quote and both curly single quotes count, so a word like "don't" joins the same way
// whichever quote was typed.
bool isApostrophe(QChar c) {
    return c == u'\'' || c == u'\u2019' || c == u'\u2018';
}

// Non-spacing marks count as word characters, so a combining accent stays inside its word instead
// of splitting it in two.
bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

// The key is built in order: case folding, then curly quotes turned straight, then thousands
// commas removed from keys that start with a digit, then a whole-key lookup that turns a number
// word into figures. Only whole keys match, so "forty-two" reaches here already split at the
// hyphen as "forty" and "two" and becomes "40" and "2".
QString keyOf(const QString& shown) {
    QString key = shown.toCaseFolded();
    key.replace(u'\u2019', u'\'').replace(u'\u2018', u'\'');
    // Commas are removed only from a key that starts with a digit, so "1,000" and "1000" compare
    // equal.
    if (!key.isEmpty() && key[0].isDigit())
        key.remove(u',');
    for (const NumberWord& number : kNumberWords) {
        if (key == number.word)
            return number.figures;
    }
    return key;
}

// Whether the character at i joins the characters around it into one word: an apostrophe between
// letters, a decimal point between digits, or a thousands comma followed by three digits.
bool joinsWord(const QString& text, qsizetype i) {
    // A joining character needs a neighbour on both sides, so a character at either end of the
    // text never joins.
    if (i == 0 || i + 1 >= text.size())
        return false;
    const QChar before = text[i - 1];
    const QChar after = text[i + 1];
    if (isApostrophe(text[i]))
        return isWordCharacter(before) && isWordCharacter(after);
    // A point joins only between digits, so "3.5" stays one word, while a full stop after a word
    // ends it.
    if (text[i] == u'.')
        return before.isDigit() && after.isDigit();
    // Reading past the end counts as "no digit", so the look-ahead below never indexes beyond the
    // text.
    const auto digitAt = [&](qsizetype k) { return k < text.size() && text[k].isDigit(); };
    // The comma must be followed by exactly three digits: "1,000" joins, but "1,00" and "1,0000"
    // split at the comma.
    if (text[i] == u',')
        return before.isDigit() && digitAt(i + 1) && digitAt(i + 2) && digitAt(i + 3) &&
               !digitAt(i + 4);
    return false;
}

// One pass over the text: word characters and joiners extend the current word, and any other
// character ends it. A joiner is only looked at while a word is open, so an apostrophe or point
// before a word is dropped.
QVector<Token> tokens(const QString& text) {
    QVector<Token> found;
    QString word;
    const auto finish = [&] {
        if (!word.isEmpty())
            found.append(Token{word, keyOf(word)});
        word.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isWordCharacter(c) || (!word.isEmpty() && joinsWord(text, i))) {
            word.append(c);
            continue;
        }
        // This is tested before finish() clears the word. "50%" gives the tokens "50" and "%", and
        // "%" has the key "percent", so a typed "50 percent" matches it.
        const bool percentOfNumber = c == u'%' && !word.isEmpty() && word.back().isDigit();
        finish();
        if (percentOfNumber)
            found.append(Token{QStringLiteral("%"), QStringLiteral("percent")});
    }
    // Flushes the word still open when the text ends.
    finish();
    return found;
}

// Levenshtein distance kept in a single row. diagonal holds the previous row's value at j-1 before
// it is overwritten. For example, "sad" and "sat" are 1 apart.
int letterDistance(const QString& a, const QString& b) {
    QVector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            // Takes the cheapest of deleting a letter, inserting a letter, or substituting one
            // (free when the letters are equal).
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The costs of the alignment: a wrong word costs less than a missing and an extra one together,
// a misspelling ("sad" for "sat") less than another word, so that it pairs with the word it was
// meant for, and among equals the closer spelling wins.
constexpr int kMissingCost = 20;
// Missing plus extra costs 40, while a different word costs at most 30 + 9 = 39. A pair of
// different words therefore aligns as one Wrong word rather than as a Missing and an Extra.
constexpr int kExtraCost = 20;
constexpr int kMisspeltCost = 20;
constexpr int kOtherWordCost = 30;

// A typed word counts as a misspelling when it is at most a third of the longer key's letters
// away, and always when it is one letter away. "sad" for "sat": distance 1, limit max(1, 3/3) = 1,
// cost 21. "dog" for "cat": distance 3, over the limit, cost 30 + 3 = 33.
int replacementCost(const Token& typed, const Token& reference) {
    if (typed.key == reference.key)
        return 0;
    const int distance = letterDistance(typed.key, reference.key);
    const qsizetype longer = std::max(typed.key.size(), reference.key.size());
    if (distance <= std::max<qsizetype>(1, longer / 3))
        return kMisspeltCost + distance;
    // Capping the distance at 9 keeps any other-word replacement below the 40 of a missing and an
    // extra word.
    return kOtherWordCost + std::min(distance, 9);
}

void count(DictationComparison& comparison, DictationWord::Kind kind) {
    switch (kind) {
    case DictationWord::Kind::Correct:
        ++comparison.correct;
        break;
    case DictationWord::Kind::Wrong:
        ++comparison.wrong;
        break;
    case DictationWord::Kind::Missing:
        ++comparison.missing;
        break;
    case DictationWord::Kind::Extra:
        ++comparison.extra;
        break;
    }
}

} // namespace

// Returns the shown forms, so "%" stays "%" and "1,000" keeps its comma here, even though the
// comparison uses keys.
QStringList dictationWords(const QString& text) {
    QStringList words;
    for (const Token& token : tokens(text))
        words.append(token.shown);
    return words;
}

// A word-level edit distance. Rows are reference words, columns are typed words, and each cell
// holds the cheapest cost under the constants above.
DictationComparison compareDictation(const QString& typed, const QString& reference) {
    const QVector<Token> said = tokens(reference);
    const QVector<Token> written = tokens(typed);
    const qsizetype rows = said.size() + 1;
    const qsizetype columns = written.size() + 1;
    // cost[i][j]: the cheapest alignment of the first i reference words and first j typed words.
    QVector<int> cost(rows * columns);
    // The table is stored as a flat row-major array. The accessor returns a reference so that the
    // fill loop can write through it.
    const auto at = [&](qsizetype i, qsizetype j) -> int& { return cost[i * columns + j]; };
    for (qsizetype i = 0; i < rows; ++i) {
        for (qsizetype j = 0; j < columns; ++j) {
            if (i == 0 || j == 0) {
                // The first row and column can only be reached by extra or missing words, for
                // example at(2, 0) = 2 × 20 = 40.
                at(i, j) = static_cast<int>(i) * kMissingCost + static_cast<int>(j) * kExtraCost;
                continue;
            }
            at(i, j) = std::min({at(i - 1, j - 1) + replacementCost(written[j - 1], said[i - 1]),
                                 at(i - 1, j) + kMissingCost, at(i, j - 1) + kExtraCost});
        }
    }
    // Walks back from the last cell to (0, 0). When costs tie, a pairing is preferred, then a
    // missing word, then an extra one. Steps are collected backwards and reversed below.
    QVector<DictationWord> backwards;
    qsizetype i = said.size();
    qsizetype j = written.size();
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0 &&
            at(i, j) == at(i - 1, j - 1) + replacementCost(written[j - 1], said[i - 1])) {
            // A pairing is Correct only when the keys are equal; a misspelling and a different
            // word are both Wrong.
            const bool same = written[j - 1].key == said[i - 1].key;
            backwards.append(
                DictationWord{same ? DictationWord::Kind::Correct : DictationWord::Kind::Wrong,
                              said[i - 1].shown, written[j - 1].shown});
            --i;
            --j;
        } else if (i > 0 && at(i, j) == at(i - 1, j) + kMissingCost) {
            backwards.append(DictationWord{DictationWord::Kind::Missing, said[i - 1].shown, {}});
            --i;
        } else {
            backwards.append(DictationWord{DictationWord::Kind::Extra, {}, written[j - 1].shown});
            --j;
        }
    }
    DictationComparison comparison;
    comparison.words = QVector<DictationWord>(backwards.rbegin(), backwards.rend());
    // The tallies come from the aligned words, so correct + wrong + missing equals the number of
    // reference tokens.
    for (const DictationWord& word : comparison.words)
        count(comparison, word.kind);
    return comparison;
}

double DictationScore::percent() const {
    return referenceWords == 0 ? 0.0 : 100.0 * correct / referenceWords;
}

// Sums over the sentences; a sentence with no reference words adds nothing to either total.
DictationScore dictationScore(const QVector<DictationComparison>& sentences) {
    DictationScore score;
    for (const DictationComparison& sentence : sentences) {
        score.correct += sentence.correct;
        score.referenceWords += sentence.referenceWords();
    }
    return score;
}

} // namespace quillora
