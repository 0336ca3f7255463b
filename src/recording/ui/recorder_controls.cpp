#include "recording/ui/recorder_controls.h"

#include "ui/twips.h"

#include <QStyle>

namespace quillora {

QToolButton* makeToolButton(QWidget* parent, const QString& objectName, const QString& caption,
                            const QString& toolTip, const QIcon& icon, double leftTwips) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(toolTip);
    button->setAccessibleName(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setGeometry(pxRect(leftTwips, 0, 615, 735));
    return button;
}

RecorderButtons makeRecorderButtons(QWidget* parent, RecorderWindowKind kind) {
    QStyle* style = parent->style();
    const bool main = kind == RecorderWindowKind::Main;
    const auto icon = [style](QStyle::StandardPixmap pixmap) {
        return style->standardIcon(pixmap);
    };
    RecorderButtons b;
    b.record = makeToolButton(parent, QStringLiteral("cmdRecord"), QStringLiteral("录音"),
                              QStringLiteral("开始录音"), icon(QStyle::SP_DialogYesButton), 0);
    b.stop = makeToolButton(parent, QStringLiteral("cmdStop"), QStringLiteral("停止"),
                            QStringLiteral("停止录音或回放"), icon(QStyle::SP_MediaStop), 600);
    b.third = main ? makeToolButton(parent, QStringLiteral("cmdPlay"), QStringLiteral("定时1"),
                                    QStringLiteral("设置定时播音计划"),
                                    icon(QStyle::SP_FileDialogDetailedView), 1200)
                   : makeToolButton(parent, QStringLiteral("cmdPlay"), QStringLiteral("播放"),
                                    QStringLiteral("录音回放"), icon(QStyle::SP_MediaPlay), 1200);
    b.save = makeToolButton(parent, QStringLiteral("cmdSave"), QStringLiteral("保存"),
                            QStringLiteral("保存录音为wav格式文件"),
                            icon(QStyle::SP_DialogSaveButton), 1800);
    b.reset = makeToolButton(parent, QStringLiteral("cmdReset"), QStringLiteral("重置"),
                             QStringLiteral("开始新录音或调整所有设置"),
                             icon(QStyle::SP_BrowserReload), 2400);
    b.settings = makeToolButton(parent, QStringLiteral("cmdSettings"), QStringLiteral("设置"),
                                QStringLiteral("进行录音参数设置"),
                                icon(QStyle::SP_FileDialogInfoView), 3000);
    b.stop->setEnabled(false);
    b.third->setEnabled(false);
    b.save->setEnabled(false);
    return b;
}

StatusPanels makeStatusPanels(QStatusBar* bar) {
    StatusPanels panels{};
    for (std::size_t i = 0; i < panels.size(); ++i) {
        QLabel*& panel = panels[i];
        panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i + 1));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel);
    }
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(px(300));
    return panels;
}

} // namespace quillora
