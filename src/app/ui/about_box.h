// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <functional>

namespace quillora {

struct AboutBoxServices {
    QString version;          // the program's version, as the build gives it
    QString makerHomePage;    // shown as a link
    QString makerMailAddress; // shown as a mail link
    std::function<void(const QString&)> openUrl;
};

// The about box: the program's name, version, description, the maker's web and mail links.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(AboutBoxServices services, QWidget* parent = nullptr);
};

} // namespace quillora
