// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace quillora {

// One word of a checked dictation, in the order of the sentence (extra words where they were
// typed).
struct DictationWord {
    enum class Kind {
        Correct,
        // typed is what was typed for reference.
        Wrong,
        // In the sentence, not typed.
        Missing,
        // Typed, not in the sentence.
        Extra,
    };
    Kind kind = Kind::Correct;
    // The words as written, without the punctuation around them; empty where there is none.
    QString reference;
    QString typed;
    friend bool operator==(const DictationWord&, const DictationWord&) = default;
};

struct DictationComparison {
    QVector<DictationWord> words;
    int correct = 0;
    int wrong = 0;
    int missing = 0;
    int extra = 0;
    int referenceWords() const { return correct + wrong + missing; }
};

// The words of a text as they are compared: split at spaces, dashes and punctuation, apostrophes
// inside a word kept ("don't"), hyphenated words in parts, numbers whole ("3.5", "1,000" as 1000),
// "%" after a number the word "percent".
QStringList dictationWords(const QString& text);

// Compares what was typed with the sentence heard, word by word: the alignment with the fewest
// wrong, missing and extra words, case and punctuation ignored, a number written in figures equal
// to the same number in words up to twenty and the tens ("7" = "seven", "40" = "forty").
DictationComparison compareDictation(const QString& typed, const QString& reference);

// A recording's score from the sentences checked: correct words of all reference words.
struct DictationScore {
    int correct = 0;
    int referenceWords = 0;
    // 0 to 100; 0 when there were no reference words.
    double percent() const;
};
DictationScore dictationScore(const QVector<DictationComparison>& sentences);

} // namespace quillora
