// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs.h"

#include <gtest/gtest.h>

using namespace quillora;

// Semicolons between patterns become spaces, a trailing semicolon adds no empty pattern, and
// parentheses already in the label are kept as written.
TEST(DialogFilter, PairsBecomeQtFilterEntries) {
    EXPECT_EQ(qtFileFilter(QStringLiteral("WAV file (*.wav*)|*.wav")),
              QStringLiteral("WAV file (*.wav*) (*.wav)"));
    EXPECT_EQ(qtFileFilter(QStringLiteral("(wav和mp3)|*.wav;*.mp3")),
              QStringLiteral("(wav和mp3) (*.wav *.mp3)"));
    EXPECT_EQ(qtFileFilter(QStringLiteral("*.wav|*.wav;")), QStringLiteral("*.wav (*.wav)"));
}
