// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quillora;

// The first store lives in its own block, so it is flushed and destroyed before the second one
// reads the same configuration.
TEST(QtSettingsStore, KeepsTextValuesInTheStartUpGroupOfTheUsersConfiguration) {
    {
        QtSettingsStore store;
        // A key never written reads as an empty optional, not as an empty string.
        EXPECT_FALSE(store.read(QStringLiteral("Rate")).has_value());
        store.write(QStringLiteral("Rate"), QStringLiteral("22050"));
        // A path with a space and Han characters must come back unchanged.
        store.write(QStringLiteral("WaveFileName"), QStringLiteral("/tmp/a b/录音.wav"));
        store.flush();
    }
    QtSettingsStore reopened;
    EXPECT_EQ(reopened.read(QStringLiteral("Rate")), QStringLiteral("22050"));
    EXPECT_EQ(reopened.read(QStringLiteral("WaveFileName")), QStringLiteral("/tmp/a b/录音.wav"));

    // The values live in the (private) home of this test, under Quillora/Quillora.conf.
    QFile file(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("Quillora/Quillora.conf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The file is in INI form: values sit under a [StartUp] section as plain key=value text.
    EXPECT_TRUE(text.contains(QStringLiteral("[StartUp]")));
    EXPECT_TRUE(text.contains(QStringLiteral("Rate=22050")));
}
