// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/date_time_text.h"
#include "recording/core/recording_names.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {
RecordingSettings fromTo(QDateTime start, QDateTime stop) {
    RecordingSettings settings;
    settings.startTime = std::move(start);
    settings.stopTime = std::move(stop);
    return settings;
}
} // namespace

TEST(RecordingNames, SuggestedAndAutomaticNames) {
    // The form writes month and day without leading zeros, so 15 March 2009 shows as 2009-3-15 in
    // every name and line below.
    const DateTimeText form{QStringLiteral("yyyy-M-d")};
    RecordingSettings s = fromTo(QDateTime(QDate(2009, 3, 15), QTime(14, 5, 0)),
                                 QDateTime(QDate(2009, 3, 15), QTime(14, 20, 0)));
    // The suggested name joins hour, minute and second with dashes (14:05:00 becomes 14-05-00),
    // puts "从" before the start and "到" before the stop, and ends in .wav.
    EXPECT_EQ(suggestedSaveName(s, form),
              QStringLiteral("录音_从2009-3-15_14-05-00到2009-3-15_14-20-00.wav"));
    // The automatic name differs from the suggested one only in the time separators, which are
    // dots (14.05.00) instead of dashes.
    EXPECT_EQ(automaticSaveName(kMainRecordingPrefix, s, form),
              QStringLiteral("录音_从2009-3-15_14.05.00到2009-3-15_14.20.00.wav"));
    // The schedule text uses the form's date, colons in the times and two spaces after each label,
    // with the two lines joined by CR LF.
    EXPECT_EQ(scheduleLines(s, form),
              QStringLiteral("Start time:  2009-3-15 14:05:00\r\nStop time:  2009-3-15 14:20:00"));

    // Once a MIDI file name is set, the suggestion is that path with its extension replaced by
    // .wav, and the times no longer appear.
    s.midiFileName = QStringLiteral("/m/SONG~1.MID");
    EXPECT_EQ(suggestedSaveName(s, form), QStringLiteral("/m/SONG~1.wav"));
}

TEST(RecordingNames, MidnightLeavesTheTimeOutAndSlashesBecomeDashes) {
    // The slashes this form puts in dates cannot stay in a file name, so the names below carry
    // dashes instead.
    const DateTimeText form{QStringLiteral("yyyy/M/d")};
    const RecordingSettings s = fromTo(QDateTime(QDate(2013, 5, 20), QTime(0, 0, 0)),
                                       QDateTime(QDate(2013, 5, 20), QTime(0, 15, 0)));
    // A start at exactly midnight drops its time part ("从2013-5-20" with nothing after it), while
    // the 0:15 stop keeps its time with an unpadded hour (0-15-00).
    EXPECT_EQ(suggestedSaveName(s, form),
              QStringLiteral("录音_从2013-5-20到2013-5-20_0-15-00.wav"));
    // The offline prefix gives "广播录音" where the main prefix gives "录音"; otherwise the automatic
    // name follows the same rules.
    EXPECT_EQ(automaticSaveName(kOfflineRecordingPrefix, s, form),
              QStringLiteral("广播录音_从2013-5-20到2013-5-20_0.15.00.wav"));
}

TEST(DateTimeText, ReadsItsOwnFormIsoFormsAndTimesAlone) {
    const DateTimeText form{QStringLiteral("yyyy/M/d")};
    // read accepts its own slash form, dashed forms with or without seconds or a "T", and a date
    // alone as midnight; a time alone lands on kDayZero; an hour of 25, a word or empty text gives
    // nullopt.
    const struct {
        const char* typed;
        std::optional<QDateTime> when;
    } cases[] = {
        {"2026/12/15 9:05:00", QDateTime(QDate(2026, 12, 15), QTime(9, 5, 0))},
        {"2026-12-15 21:30", QDateTime(QDate(2026, 12, 15), QTime(21, 30, 0))},
        {"2026/12/15", QDateTime(QDate(2026, 12, 15), QTime(0, 0))},
        {"2026-12-15T08:00:00", QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0))},
        {"9:05:00", QDateTime(kDayZero, QTime(9, 5, 0))},
        {"25:00:00", std::nullopt},
        {"tomorrow", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(form.read(QString::fromLatin1(c.typed)), c.when) << c.typed;
    // text pads minutes and seconds to two digits but not the hour, so 3:04:05 stays "3:04:05".
    EXPECT_EQ(form.text(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), "2026/1/2 3:04:05");
}
