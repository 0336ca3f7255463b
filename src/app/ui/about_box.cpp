// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/about_box.h"

#include "app/core/shell_commands.h"
#include "product/titles.h"
#include "ui/centring.h"
#include "ui/placed.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace quillora {

namespace {

// Adds an object name to what placed builds, so each label can be found by name; the position and
// size are passed to placed unchanged.
QLabel* label(QWidget* parent, const char* name, const QString& text, double left, double top,
              double width, double height) {
    auto* shown = placed<QLabel>(parent, text, left, top, width, height);
    shown->setObjectName(QString::fromLatin1(name));
    return shown;
}

// A link label in the highlight colour with a pointing hand; a click hands its target on.
QLabel* link(QWidget* parent, const char* name, const QString& text, const QString& target,
             double left, double top, const std::function<void(const QString&)>& open) {
    // Every link gets the same fixed area, 3135 by 255.
    QLabel* shown = label(parent, name, text, left, top, 3135, 255);
    shown->setForegroundRole(QPalette::Highlight);
    shown->setCursor(Qt::PointingHandCursor);
    shown->setTextFormat(Qt::RichText);
    // Target and caption are both HTML-escaped, so characters such as & or < in an address cannot
    // break the anchor. The inline style keeps the link in the palette's highlight colour.
    shown->setText(QStringLiteral("<a href=\"%1\" style=\"color: palette(highlight)\">%2</a>")
                       .arg(target.toHtmlEscaped(), text.toHtmlEscaped()));
    shown->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label hands on the anchor's href. For the mail link that is the mailto: target, while
    // the caption shows the bare address. The label is the context object, so the connection ends
    // with it.
    QObject::connect(shown, &QLabel::linkActivated, shown,
                     [open](const QString& url) { open(url); });
    return shown;
}

} // namespace

AboutBox::AboutBox(AboutBoxServices services, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于 ") + kApplicationTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(pxSize(4860, 2985));

    auto* icon = label(this, "Image1", QString(), 240, 240, 720, 720);
    // The icon comes from the application's window icon, scaled to the same 720 size as the label.
    icon->setPixmap(QApplication::windowIcon().pixmap(px(720)));
    label(this, "lblTitle", QStringLiteral("名称： ") + kApplicationTitle, 1200, 240, 3405, 255);
    // The version is shown normalised: "5.02.0001" appears as 5.2.1.
    label(this, "lblVersion", QStringLiteral("版本： ") + aboutVersionText(services.version), 1200,
          540, 3405, 255);
    auto* description =
        label(this, "lblDescription", QStringLiteral("简介：在线网络电台。附带录音等功能。"), 1200,
              840, 3405, 495);
    description->setWordWrap(true);
    label(this, "lblWebsiteCaption", QStringLiteral("网站："), 1200, 1380, 600, 255);
    link(this, "lblWebsite", services.makerHomePage, services.makerHomePage, 1800, 1380,
         services.openUrl);
    label(this, "lblMailCaption", QStringLiteral("邮箱："), 1200, 1680, 600, 255);
    link(this, "lblMail", services.makerMailAddress,
         QStringLiteral("mailto:") + services.makerMailAddress, 1800, 1680, services.openUrl);

    for (const auto& [shade, top] : {std::pair{QFrame::Sunken, 2040.0}, {QFrame::Raised, 2070.0}}) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(shade);
        line->setGeometry(pxRect(120, top, 4620, 30));
    }
    auto* notice = label(this, "lblDisclaimer",
                         QStringLiteral("本程序按原样提供，电台节目版权归各广播机构所有。"), 120,
                         2160, 3240, 600);
    notice->setWordWrap(true);
    auto* ok = placed<QPushButton>(this, QStringLiteral("确定"), 3480, 2400, 1260, 375);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is the one Enter presses; its click closes the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    // Created as a child of the dialog, the centring helper is owned by it and goes with it.
    new FirstShowCentring(this);
}

} // namespace quillora
