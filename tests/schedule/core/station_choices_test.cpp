// SPDX-License-Identifier: GPL-3.0-or-later
// The names the schedule's station box offers: each once, in its first place, and each asked
// about only when shown.
#include "schedule/core/station_choices.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Reads every row loaded so far through rowCount and the display role, without fetching more. With
// playable-only sifting on, this covers only the batches already fetched.
QStringList offered(const StationChoices& choices) {
    QStringList names;
    for (int row = 0; row < choices.rowCount(); ++row)
        names.append(choices.data(choices.index(row)).toString());
    return names;
}

// Splits on spaces and drops empty parts, so "" gives an empty list and the case tables can write
// lists as plain text.
QStringList split(const char* names) {
    return QString::fromUtf8(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Built-in names come first, then the listeners' names, and each name appears once at its first
// position: "A B" with "C B A D C" gives A B C D. The same object is reused across cases, so
// setNames must replace the earlier names rather than add to them.
TEST(StationChoices, OffersEachNameOnceInItsFirstPlace) {
    struct Case {
        const char* builtIn;
        const char* listeners;
        const char* offered;
    };
    const Case cases[] = {
        {"A B", "C D", "A B C D"},
        {"A B", "A C", "A B C"},
        {"A", "B C B D", "A B C D"},
        {"A A B", "", "A B"},
        {"A", "A A", "A"},
        {"", "X", "X"},
        {"A B", "C B A D C", "A B C D"},
        {"", "", ""},
    };
    StationChoices choices;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.builtIn) + " | " + c.listeners);
        choices.setNames(split(c.builtIn), split(c.listeners));
        EXPECT_EQ(offered(choices), split(c.offered));
    }
}

// setNames does not call the reason callback. A name is asked about the first time its row's
// unplayable role is read, and the answer is kept, so reading row 1 twice asks once. A non-empty
// reason marks the name unplayable. setData on that role overrides the kept answer, and setNames
// drops every answer, giving three asks in all.
TEST(StationChoices, AsksAboutANameOnlyWhenItIsShownAndOnce) {
    QStringList asked;
    StationChoices choices;
    choices.setUnavailableReason([&asked](const QString& name) {
        asked.append(name);
        return name == QStringLiteral("Silent") ? QStringLiteral("停播") : QString();
    });
    choices.setNames({QStringLiteral("Plays")},
                     {QStringLiteral("Silent"), QStringLiteral("Other")});
    EXPECT_TRUE(asked.isEmpty());
    const auto unplayable = [&choices](int row) {
        return choices.data(choices.index(row), StationChoices::kUnplayableRole).toBool();
    };
    EXPECT_TRUE(unplayable(1));
    EXPECT_TRUE(unplayable(1));
    EXPECT_FALSE(unplayable(0));
    EXPECT_EQ(asked, (QStringList{"Silent", "Plays"}));

    EXPECT_TRUE(choices.setData(choices.index(1), false, StationChoices::kUnplayableRole));
    EXPECT_FALSE(unplayable(1));
    choices.setNames({QStringLiteral("Plays")}, {QStringLiteral("Silent")});
    EXPECT_TRUE(unplayable(1)) << "names given anew are asked about anew";
    EXPECT_EQ(asked.size(), 3);
}

namespace {

// Unplayable: every name holding an "x".
QString reasonForX(const QString& name) {
    // An empty reason means the name is playable.
    return name.contains(QLatin1Char('x')) ? QStringLiteral("停播") : QString();
}

// Every row a view scrolling to the end would see, fetching as it goes.
QStringList offeredToTheEnd(StationChoices& choices) {
    // canFetchMore and fetchMore with an invalid parent mirror what a list view does while
    // scrolling. The loop ends once every batch has been sifted.
    while (choices.canFetchMore({}))
        choices.fetchMore({});
    return offered(choices);
}

} // namespace

// In playable-only mode unplayable names are left out. Turning the mode off brings every name back
// in the original order, fully loaded without fetching. The mode survives setNames, so names given
// anew are sifted straight away.
TEST(StationChoices, OffersOnlyThePlayableNamesWhenAskedAndEveryNameAgainAfter) {
    struct Case {
        const char* builtIn;
        const char* listeners;
        const char* playable;
        const char* every;
    };
    const Case cases[] = {
        {"A xB C", "xD E", "A C E", "A xB C xD E"},
        {"xA xB", "xC", "", "xA xB xC"},
        {"A", "A xA B", "A B", "A xA B"},
        {"", "", "", ""},
    };
    StationChoices choices;
    choices.setUnavailableReason(reasonForX);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.builtIn) + " | " + c.listeners);
        choices.setNames(split(c.builtIn), split(c.listeners));
        choices.setPlayableOnly(true);
        EXPECT_EQ(offeredToTheEnd(choices), split(c.playable));
        choices.setPlayableOnly(false);
        EXPECT_EQ(offered(choices), split(c.every));
        choices.setPlayableOnly(true); // names given anew keep the choice
        choices.setNames(split(c.builtIn), split(c.listeners));
        EXPECT_EQ(offeredToTheEnd(choices), split(c.playable));
        choices.setPlayableOnly(false);
    }
}

// A long list is sifted a batch at a time: the site is asked about the names a view reaches.
TEST(StationChoices, SiftsALongListOnlyAsFarAsItIsShown) {
    // Builds 50000 names in which every third name, starting at index 1, holds an 'x' and is
    // unplayable; playable counts the rest for the final check.
    QStringList names;
    int playable = 0;
    for (int i = 0; i < 50000; ++i) {
        names.append(i % 3 == 1 ? QStringLiteral("x%1").arg(i) : QStringLiteral("s%1").arg(i));
        playable += i % 3 == 1 ? 0 : 1;
    }
    int asked = 0;
    StationChoices choices;
    choices.setUnavailableReason([&asked](const QString& name) {
        ++asked;
        return reasonForX(name);
    });
    choices.setNames({}, names);
    choices.setPlayableOnly(true);
    // Only one batch of playable rows is loaded up front, and fewer than two batches of names were
    // asked about, so sifting stops once a batch is full.
    EXPECT_EQ(choices.rowCount(), StationChoices::kSiftBatch);
    EXPECT_LT(asked, 2 * StationChoices::kSiftBatch);
    EXPECT_TRUE(choices.canFetchMore({}));
    // Each fetchMore adds one further batch of playable rows.
    choices.fetchMore({});
    EXPECT_EQ(choices.rowCount(), 2 * StationChoices::kSiftBatch);
    EXPECT_LT(asked, 4 * StationChoices::kSiftBatch);
    // Row 2 is s3 because x1 was sifted out: the playable names run s0, s2, s3, s5.
    EXPECT_EQ(choices.data(choices.index(2)).toString(), QStringLiteral("s3"));
    EXPECT_FALSE(choices.data(choices.index(2), StationChoices::kUnplayableRole).toBool());

    // Fetching to the end yields exactly the playable count and leaves nothing more to fetch.
    EXPECT_EQ(offeredToTheEnd(choices).size(), playable);
    EXPECT_FALSE(choices.canFetchMore({}));
}

// widestNames ranks names by display width, with an ideograph counting as two letters. So x中文环球广播
// is 13 wide, ABCDEFGHI 9, 中文环球 8 and abcdefg 7. Only the returned names are asked about, widest
// first, and each candidate carries its unplayable flag.
TEST(StationChoices, TheWidestNamesAreRankedByTheirCharactersAndAskedAboutAlone) {
    QStringList asked;
    StationChoices choices;
    choices.setUnavailableReason([&asked](const QString& name) {
        asked.append(name);
        return reasonForX(name);
    });
    // Two ideographs take the room of four letters.
    choices.setNames(split("ab 中文环球 abcdefg x中文环球广播 abcde"), split("ABCDEFGHI hi"));
    const auto names = [](const QList<StationChoices::Candidate>& candidates) {
        QStringList texts;
        for (const auto& candidate : candidates)
            texts << candidate.name + (candidate.unplayable ? QStringLiteral("!") : QString());
        return texts;
    };
    EXPECT_EQ(names(choices.widestNames(3)), split("x中文环球广播! ABCDEFGHI 中文环球"));
    EXPECT_EQ(asked, split("x中文环球广播 ABCDEFGHI 中文环球"));

    // With playable-only on, the unplayable widest name is skipped and the next names move up.
    // Asking for more names than exist returns all six playable ones.
    choices.setPlayableOnly(true); // an unplayable name is not offered, so takes no room
    EXPECT_EQ(names(choices.widestNames(2)), split("ABCDEFGHI 中文环球"));
    EXPECT_EQ(names(choices.widestNames(100)).size(), 6);
}
