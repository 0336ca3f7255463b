// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_language.h"
#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace quillora;

namespace {

// A string counts as Chinese if it holds at least one Han character anywhere. A label that mixes
// Latin letters with Chinese therefore passes.
bool isChinese(const QString& text) {
    return text.contains(QRegularExpression(QStringLiteral("\\p{Han}")));
}

// What the window system shows as a window's caption: Qt gives a window without a title the
// program's name.
QString shownCaption(const QWidget& window) {
    return window.windowTitle().isEmpty() ? QCoreApplication::applicationName()
                                          : window.windowTitle();
}

// Runs look on the dialog the call opens, once it is up; look must close it.
template <typename Dialog> void whenOpen(std::function<void(Dialog&)> look) {
    // The dialog call blocks in the dialog's own event loop, so this timer fires inside that loop,
    // where activeModalWidget() is the open dialog. If look leaves the dialog open, the call under
    // test never returns.
    QTimer::singleShot(50, [look] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // With no dialog to look at, only a failure is recorded. The test then goes on with
            // whatever the dialog call returned.
            ADD_FAILURE() << "no dialog open";
            return;
        }
        look(*dialog);
    });
}

class QtDialogsTest : public ::testing::Test {
protected:
    // Every case first switches the application to Chinese. A false return stops the case before
    // any dialog opens.
    void SetUp() override { ASSERT_TRUE(useChineseThroughout(*QCoreApplication::instance())); }
    QtDialogs dialogs;
};

} // namespace

TEST_F(QtDialogsTest, QuestionBoxAnswersInChineseUnderTheCaptionItIsGiven) {
    const struct {
        QString title;
        QString caption;
    } cases[] = {{QString(), QStringLiteral(" ")},
                 {QStringLiteral("询问"), QStringLiteral("询问")}};
    for (const auto& c : cases) {
        QStringList buttons;
        QString caption;
        whenOpen<QMessageBox>([&](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons())
                buttons << button->text();
            caption = shownCaption(box);
            // Clicking No is what makes question() return false below.
            box.button(QMessageBox::No)->click();
        });
        // This call blocks until the timer above clicks No.
        EXPECT_FALSE(dialogs.question(QStringLiteral("继续吗？"), c.title, BoxIcon::Question));
        EXPECT_EQ(buttons.size(), 2);
        for (const QString& text : buttons)
            EXPECT_TRUE(isChinese(text)) << text.toStdString();
        EXPECT_EQ(caption, c.caption) << c.title.toStdString();
    }
}

TEST_F(QtDialogsTest, MessageBoxOkIsChinese) {
    QString okText;
    whenOpen<QMessageBox>([&](QMessageBox& box) {
        okText = box.button(QMessageBox::Ok)->text();
        box.button(QMessageBox::Ok)->click();
    });
    dialogs.message(QStringLiteral("完成"), QStringLiteral("岚舟英语听力收音机"), BoxIcon::None);
    EXPECT_TRUE(isChinese(okText)) << okText.toStdString();
}

TEST_F(QtDialogsTest, FileDialogLabelsAreChinese) {
    QTemporaryDir folder;
    QStringList labels;
    whenOpen<QFileDialog>([&](QFileDialog& dialog) {
        // findChild gives null for a name it cannot find, so a missing label just goes unrecorded.
        // The size check of 3 below is what catches it.
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            if (const auto* label = dialog.findChild<QLabel*>(QLatin1String(name)))
                labels << label->text();
        // Rejecting the dialog is why openFile is expected to give nothing back.
        dialog.reject();
    });
    FileDialogSetup setup;
    setup.folder = folder.path();
    // The filter is a description, then '|', then ';'-separated patterns. Here it only has to be
    // accepted; the labels are what is checked.
    setup.filter = QStringLiteral("(wav和mp3)|*.wav;*.mp3");
    EXPECT_FALSE(dialogs.openFile(setup));
    ASSERT_EQ(labels.size(), 3);
    for (const QString& text : labels)
        EXPECT_TRUE(isChinese(text)) << text.toStdString();
}
