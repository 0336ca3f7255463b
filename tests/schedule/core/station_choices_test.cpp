// SPDX-License-Identifier: GPL-3.0-or-later
// The names the schedule's station box offers: each once, in its first place, and each asked
// about only when shown.
#include "schedule/core/station_choices.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

QStringList offered(const StationChoices& choices) {
    QStringList names;
    for (int row = 0; row < choices.rowCount(); ++row)
        names.append(choices.data(choices.index(row)).toString());
    return names;
}

QStringList split(const char* names) {
    return QString::fromUtf8(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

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
