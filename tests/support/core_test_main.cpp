// SPDX-License-Identifier: GPL-3.0-or-later
// The test programs of logic without windows start here: a private home, XDG folders and runtime
// folder, and no more than a core application object.
#include "support/isolation.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    quillora::test::isolateFromTheUser(root.path());
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillora"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillora"));
    return RUN_ALL_TESTS();
}
