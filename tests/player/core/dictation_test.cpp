// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a dictation word by word, and keeping what was typed beside the recording.
#include "player/core/dictation.h"
#include "player/core/dictation_store.h"
#include "support/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using namespace quillora;
using quillora::test::writeFile;
using Kind = DictationWord::Kind;

namespace {

// The comparison written short: "=word" correct, "typed>word" wrong, "-word" missing, "+typed"
// extra.
QStringList marked(const DictationComparison& comparison) {
    QStringList marks;
    for (const DictationWord& word : comparison.words) {
        switch (word.kind) {
        case Kind::Correct:
            marks.append(u'=' + word.reference);
            break;
        case Kind::Wrong:
            marks.append(word.typed + u'>' + word.reference);
            break;
        case Kind::Missing:
            marks.append(u'-' + word.reference);
            break;
        case Kind::Extra:
            marks.append(u'+' + word.typed);
            break;
        }
    }
    return marks;
}

// Each case holds the typed text, the reference, and the expected marks in marked()'s short form.
struct Check {
    const char* typed;
    const char* reference;
    QStringList marks;
};

TEST(DictationTest, ComparesWordByWord) {
    // Among the cases: case and punctuation are ignored, and a curly apostrophe matches a straight
    // one, but a left-out apostrophe ("dont") is wrong. A trailing possessive apostrophe is
    // dropped, and a hyphen splits a word in two. "1,000" stays one word, while "1,2,3" splits
    // into three. Digits match number words, and "percent" matches "%".
    const Check checks[] = {
        {"the cat sat on the mat",
         "The cat sat on the mat.",
         {"=The", "=cat", "=sat", "=on", "=the", "=mat"}},
        {"THE CAT, SAT!!", "the cat sat", {"=the", "=cat", "=sat"}},
        {"cat sad on mat",
         "The cat sat on the mat.",
         {"-The", "=cat", "sad>sat", "=on", "-the", "=mat"}},
        {"the big black cat", "the cat", {"=the", "+big", "+black", "=cat"}},
        {"I dont know", "I don't know.", {"=I", "dont>don't", "=know"}},
        {"I don\u2019t know", "I don't know.", {"=I", "=don't", "=know"}},
        {"the students' books", "the students books", {"=the", "=students", "=books"}},
        {"a well known fact", "a well-known fact", {"=a", "=well", "=known", "=fact"}},
        {"a wellknown fact", "a well-known fact", {"=a", "-well", "wellknown>known", "=fact"}},
        {"it cost 1000 dollars", "It cost 1,000 dollars.", {"=It", "=cost", "=1,000", "=dollars"}},
        {"grew 3.5 percent", "grew 3.5%", {"=grew", "=3.5", "=%"}},
        {"grew 35 percent", "grew 3.5%", {"=grew", "35>3.5", "=%"}},
        {"seven days and 40 nights",
         "7 days and forty nights",
         {"=7", "=days", "=and", "=forty", "=nights"}},
        {"", "Hello there", {"-Hello", "-there"}},
        {"hello there", "", {"+hello", "+there"}},
        {"", "", {}},
        {"1, 2, 3", "1,2,3", {"=1", "=2", "=3"}},
        {"apple banana cherry", "apple date cherry", {"=apple", "banana>date", "=cherry"}},
        {"the cat is on the mat",
         "the cat sat on the mat",
         {"=the", "=cat", "is>sat", "=on", "=the", "=mat"}},
    };
    for (const Check& check : checks) {
        SCOPED_TRACE(std::string(check.typed) + " | " + check.reference);
        const DictationComparison comparison =
            compareDictation(QString::fromUtf8(check.typed), QString::fromUtf8(check.reference));
        EXPECT_EQ(marked(comparison), check.marks);
        // Index 0 counts correct, 1 wrong, 2 missing and 3 extra. A wrong mark ("typed>word") is
        // the only kind with none of the three prefixes, so it falls to the last branch.
        int counts[4] = {};
        for (const QString& mark : check.marks)
            ++counts[mark.startsWith(u'=')   ? 0
                     : mark.startsWith(u'-') ? 2
                     : mark.startsWith(u'+') ? 3
                                             : 1];
        EXPECT_EQ(comparison.correct, counts[0]);
        EXPECT_EQ(comparison.wrong, counts[1]);
        EXPECT_EQ(comparison.missing, counts[2]);
        EXPECT_EQ(comparison.extra, counts[3]);
        // Extra words are not part of the reference, so they are left out of its count.
        EXPECT_EQ(comparison.referenceWords(), counts[0] + counts[1] + counts[2]);
    }
}

TEST(DictationTest, WordsAsTheyAreCompared) {
    // The outer quotes, parentheses and the em dash are dropped, while "It's" keeps its apostrophe
    // and "9.30" stays whole. "e.g." splits into "e" and "g", and "50%" splits into "50" and "%".
    EXPECT_EQ(dictationWords(QStringLiteral("\u201CIt's 9.30,\u201D she said\u2014twice (e.g. "
                                            "50%) 'really'")),
              (QStringList{"It's", "9.30", "she", "said", "twice", "e", "g", "50", "%", "really"}));
}

TEST(DictationTest, ARecordingsScoreCountsTheCheckedSentences) {
    const QVector<DictationComparison> sentences{
        compareDictation(QStringLiteral("the cat sat"), QStringLiteral("The cat sat.")),
        compareDictation(QStringLiteral("on a mat"), QStringLiteral("On the mat.")),
        compareDictation(QStringLiteral("extra words here"), QStringLiteral("")),
        compareDictation(QStringLiteral(""), QStringLiteral("Not typed at all.")),
    };
    // Correct words are 3 from the first sentence and 2 from the second, where "a" is wrong for
    // "the". That makes 5. The reference has 3 + 3 + 0 + 4 = 10 words, so the score is 50%. The
    // third sentence's extra words count for nothing.
    const DictationScore score = dictationScore(sentences);
    EXPECT_EQ(score.correct, 5);
    EXPECT_EQ(score.referenceWords, 10);
    EXPECT_DOUBLE_EQ(score.percent(), 50.0);
    // With no sentences, the percent is 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(dictationScore({}).percent(), 0.0);
}

// --- the store --------------------------------------------------------------------------------

class DictationStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        recording_ = folder_.filePath(QStringLiteral("lesson 3.mp3"));
        // The recording must exist as a real file for the store to sit beside it.
        ASSERT_TRUE(writeFile(recording_, "sound"));
    }
    QString besideFile() const { return DictationStore::besidePath(recording_); }

    QTemporaryDir folder_;
    QString recording_;
};

TEST_F(DictationStoreTest, WhatWasTypedComesBackInAFreshStore) {
    // The file beside a recording is named after the recording's full name, with ".dictation.json"
    // appended.
    EXPECT_EQ(besideFile(), folder_.filePath(QStringLiteral("lesson 3.mp3.dictation.json")));
    {
        DictationStore store(recording_);
        store.load();
        EXPECT_TRUE(store.entries().isEmpty());
        EXPECT_TRUE(store.problem().isEmpty());
        ASSERT_TRUE(
            store.setTyped(2, 5400, QStringLiteral("How are you?"), QStringLiteral("how ar")));
        ASSERT_TRUE(store.setTyped(0, 1000, QStringLiteral("Hello."), QStringLiteral("hello")));
        // Typing the same cue again replaces the earlier text ("how ar").
        ASSERT_TRUE(
            store.setTyped(2, 5400, QStringLiteral("How are you?"), QStringLiteral("how are you")));
        ASSERT_TRUE(store.setTyped(1, 3000, QStringLiteral("Fine."), QStringLiteral("fine")));
        // Empty text removes the entry, which is why cue 1 is missing after reopening.
        ASSERT_TRUE(store.setTyped(1, 3000, QStringLiteral("Fine."), QString()));
        EXPECT_EQ(store.filePath(), besideFile());
    }
    DictationStore reopened(recording_);
    reopened.load();
    EXPECT_TRUE(reopened.problem().isEmpty());
    // Entries come back in cue order, even though cue 2 was written first.
    EXPECT_EQ(reopened.entries(),
              (QVector<DictationEntry>{{0, 1000, "Hello.", "hello"},
                                       {2, 5400, "How are you?", "how are you"}}));
    EXPECT_EQ(reopened.typed(2, 5400), "how are you");
    EXPECT_EQ(reopened.typed(1, 3000), "");
    // An approximate alignment moved the sentence: its words still name it.
    EXPECT_EQ(reopened.typed(2, 5900, QStringLiteral("How are you?")), "how are you");
    EXPECT_EQ(reopened.typed(3, 5400, QStringLiteral("How are you?")), "");
    // Nothing half-written is left about.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(DictationStoreTest, EachChangeIsOnDiskBeforeTheProgramDies) {
    // The child writes and is killed at once, with no chance to clean up or flush anything.
    EXPECT_EXIT(
        {
            DictationStore store(recording_);
            store.load();
            store.setTyped(0, 0, QStringLiteral("One."), QStringLiteral("one"));
            store.setTyped(1, 900, QStringLiteral("Two."), QStringLiteral("too"));
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    DictationStore reopened(recording_);
    reopened.load();
    EXPECT_TRUE(reopened.problem().isEmpty());
    EXPECT_EQ(reopened.typed(0, 0), "one");
    EXPECT_EQ(reopened.typed(1, 900), "too");
}

TEST_F(DictationStoreTest, ADamagedFileIsKeptAsideAndSaid) {
    // The damaged cases are: truncated JSON, a top-level array, "sentences" that is not a list,
    // and raw zero bytes.
    const QByteArray damaged[] = {"{\"sentences\": [{\"cue\": 0,", "[]", "{\"sentences\": 3}",
                                  QByteArray("\0\0\0", 3)};
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        // A .bad file left by the previous case is removed, so the check below reads this case's
        // bytes.
        QFile::remove(besideFile() + QStringLiteral(".bad"));
        ASSERT_TRUE(writeFile(besideFile(), bytes));
        DictationStore store(recording_);
        store.load();
        EXPECT_TRUE(store.entries().isEmpty());
        EXPECT_TRUE(store.problem().contains(QStringLiteral("已损坏")))
            << store.problem().toStdString();
        EXPECT_TRUE(store.problem().contains(besideFile() + QStringLiteral(".bad")));
        QFile aside(besideFile() + QStringLiteral(".bad"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes);
        // The damaged file was moved aside, not copied: its own path no longer exists.
        EXPECT_FALSE(QFileInfo::exists(besideFile()));
        // Typing again starts a new file; the damaged one stays aside.
        ASSERT_TRUE(store.setTyped(0, 0, QStringLiteral("One."), QStringLiteral("one")));
        EXPECT_TRUE(QFileInfo::exists(besideFile() + QStringLiteral(".bad")));
    }
}

TEST_F(DictationStoreTest, EntriesItCannotUseAreSkippedNotFatal) {
    // The cases show a used entry needs a non-negative cue, a numeric startMs and non-empty typed
    // text. A missing reference sentence reads as empty.
    ASSERT_TRUE(writeFile(besideFile(), R"({"sentences": [
        {"cue": 0, "startMs": 0, "typed": "kept"},
        {"cue": -1, "startMs": 0, "typed": "bad index"},
        {"cue": 1, "startMs": "soon", "typed": "bad start"},
        {"cue": 2, "startMs": 10, "typed": ""},
        "not an object"]})"));
    DictationStore store(recording_);
    store.load();
    EXPECT_TRUE(store.problem().isEmpty());
    EXPECT_EQ(store.entries(), (QVector<DictationEntry>{{0, 0, "", "kept"}}));
}

TEST_F(DictationStoreTest, AFolderThatCannotBeWrittenSendsTheFileToTheFallback) {
    // A recording inside something that is not a folder: nothing can be written beside it, even
    // by root.
    const QString notAFolder = folder_.filePath(QStringLiteral("disc"));
    // A plain file stands where the recording's folder should be, so creating anything under it
    // fails whatever the permissions are.
    ASSERT_TRUE(writeFile(notAFolder, "x"));
    const QString recording = notAFolder + QStringLiteral("/lesson.mp3");
    const QString fallbackFolder = folder_.filePath(QStringLiteral("data/dictation"));
    {
        DictationStore withoutFallback(recording);
        withoutFallback.load();
        // With no fallback the write fails, the problem says so, and the entry is not kept in
        // memory either.
        EXPECT_FALSE(withoutFallback.setTyped(0, 0, QStringLiteral("One."), QStringLiteral("one")));
        EXPECT_TRUE(withoutFallback.problem().startsWith(QStringLiteral("无法保存听写记录")));
        EXPECT_TRUE(withoutFallback.entries().isEmpty());
    }
    {
        DictationStore store(recording, fallbackFolder);
        store.load();
        ASSERT_TRUE(store.setTyped(0, 0, QStringLiteral("One."), QStringLiteral("one")));
        EXPECT_EQ(store.filePath(), store.fallbackPath());
        EXPECT_TRUE(store.fallbackPath().startsWith(fallbackFolder + u'/'));
        // The fallback file is writable by its owner only, and nobody else can read or write it.
        const QFileDevice::Permissions permissions = QFileInfo(store.fallbackPath()).permissions();
        EXPECT_TRUE(permissions.testFlag(QFileDevice::WriteOwner));
        EXPECT_FALSE(permissions.testAnyFlags(QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther));
    }
    DictationStore reopened(recording, fallbackFolder);
    reopened.load();
    EXPECT_EQ(reopened.typed(0, 0), "one");
    // Another recording's file is another file.
    EXPECT_NE(DictationStore(folder_.filePath(QStringLiteral("other/lesson.mp3")), fallbackFolder)
                  .fallbackPath(),
              reopened.fallbackPath());
}

TEST_F(DictationStoreTest, TheNewerOfTheTwoFilesWins) {
    const QString fallbackFolder = folder_.filePath(QStringLiteral("data"));
    DictationStore store(recording_, fallbackFolder);
    ASSERT_TRUE(
        writeFile(besideFile(), R"({"sentences": [{"cue": 0, "startMs": 0, "typed": "older"}]})"));
    QDir().mkpath(fallbackFolder);
    ASSERT_TRUE(writeFile(store.fallbackPath(),
                          R"({"sentences": [{"cue": 0, "startMs": 0, "typed": "newer"}]})"));
    QFile beside(besideFile());
    ASSERT_TRUE(beside.open(QIODevice::ReadWrite));
    // The file beside the recording is made 60 s older, so the fallback file is the newer one.
    ASSERT_TRUE(beside.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                   QFileDevice::FileModificationTime));
    beside.close();
    store.load();
    EXPECT_EQ(store.typed(0, 0), "newer");
    // The newer file both supplies the text and becomes where later changes are written.
    EXPECT_EQ(store.filePath(), store.fallbackPath());
}

} // namespace
