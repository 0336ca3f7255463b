// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace quillora {

namespace {

QMessageBox::Icon toQt(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Critical:
        return QMessageBox::Critical;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The window system puts the program's name on a window whose title is empty; a box the program
// gives no caption shows a blank one instead.
QString shownCaption(const QString& title) {
    return title.isEmpty() ? QStringLiteral(" ") : title;
}

void prepare(QFileDialog& dialog, const FileDialogSetup& setup) {
    dialog.setWindowTitle(shownCaption(setup.title));
    dialog.setDirectory(setup.folder);
    dialog.setNameFilter(qtFileFilter(setup.filter));
    if (!setup.fileName.isEmpty())
        dialog.selectFile(setup.fileName);
}

// The extension of a file type's own pattern ("flac" of "FLAC file (*.flac) (*.flac)"); empty
// for a type of many patterns or of any name.
QString extensionOfFileType(const QString& nameFilter) {
    static const QRegularExpression lastPattern(QStringLiteral(R"(\(\*\.(\w+)\)\s*$)"));
    return lastPattern.match(nameFilter).captured(1);
}

// A name typed without an extension takes the chosen file type's.
void followChosenFileType(QFileDialog& dialog) {
    dialog.setDefaultSuffix(extensionOfFileType(dialog.selectedNameFilter()));
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog](const QString& type) { dialog.setDefaultSuffix(extensionOfFileType(type)); });
}

std::optional<QString> chosenFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

void QtDialogs::message(const QString& text, const QString& title, BoxIcon icon) {
    QMessageBox box(toQt(icon), shownCaption(title), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool QtDialogs::question(const QString& text, const QString& title, BoxIcon icon) {
    QMessageBox box(toQt(icon), shownCaption(title), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::input(const QString& prompt, const QString& title,
                                        const QString& defaultText) {
    bool accepted = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), shownCaption(title),
                                               prompt, QLineEdit::Normal, defaultText, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::openFile(const FileDialogSetup& setup) {
    QFileDialog dialog(QApplication::activeWindow());
    prepare(dialog, setup);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenFile(dialog);
}

std::optional<QString> QtDialogs::saveFile(const FileDialogSetup& setup) {
    QFileDialog dialog(QApplication::activeWindow());
    prepare(dialog, setup);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !setup.confirmOverwrite);
    followChosenFileType(dialog);
    return chosenFile(dialog);
}

} // namespace quillora
