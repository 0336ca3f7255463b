// SPDX-License-Identifier: GPL-3.0-or-later
// The test programs with windows start here: a private home, XDG folders and runtime folder, Qt's
// offscreen platform, then the tests.
#include "station/core/browser_engine.h"
#include "support/isolation.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    quillora::test::isolateFromTheUser(root.path());
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-first-run");
    qputenv("QT_LOGGING_RULES", "qt.webenginecontext.debug=false;js.warning=false");
    quillora::prepareBrowserEngine();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillora"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillora"));
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
