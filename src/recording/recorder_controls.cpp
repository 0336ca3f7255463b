/*
 * Builds the recorder's tool bar buttons and status bar panels, placing and sizing them in twips
 * converted to pixels. makeRecorderButtons creates six buttons through makeToolButton, 600 twips
 * apart from the left edge. In the main window the third button gets a scheduling caption instead
 * of playback. setStatusPanelWidths splits a window's width over the three panels that
 * makeStatusPanels adds.
 */
#include "recording/recorder_controls.h"

#include "platform/twips.h"

#include <QStyle>

namespace quillora {

QToolButton* makeToolButton(QWidget* parent, const QString& caption, const QString& toolTip,
                            const QIcon& icon, double leftTwips) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(toolTip);
    button->setAccessibleName(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // At 615 twips wide and a 600-twip pitch, neighbouring buttons overlap by 15 twips.
    button->setGeometry(pxRect(leftTwips, 0, 615, 735));
    return button;
}

RecorderButtons makeRecorderButtons(QWidget* parent, RecorderWindowKind kind) {
    QStyle* style = parent->style();
    // The kind only changes the third button's caption, tool tip and icon.
    const bool main = kind == RecorderWindowKind::Main;
    RecorderButtons b;
    b.cmdRecord = makeToolButton(parent, QStringLiteral("录音"), QStringLiteral("开始录音"),
                                 style->standardIcon(QStyle::SP_DialogYesButton), 0);
    b.cmdStop = makeToolButton(parent, QStringLiteral("停止"), QStringLiteral("停止录音或回放"),
                               style->standardIcon(QStyle::SP_MediaStop), 600);
    b.cmdPlay =
        main ? makeToolButton(parent, QStringLiteral("定时1"), QStringLiteral("设置定时播音计划"),
                              style->standardIcon(QStyle::SP_FileDialogDetailedView), 1200)
             : makeToolButton(parent, QStringLiteral("播放"), QStringLiteral("录音回放"),
                              style->standardIcon(QStyle::SP_MediaPlay), 1200);
    b.cmdSave =
        makeToolButton(parent, QStringLiteral("保存"), QStringLiteral("保存录音为wav格式文件"),
                       style->standardIcon(QStyle::SP_DialogSaveButton), 1800);
    b.cmdReset =
        makeToolButton(parent, QStringLiteral("重置"), QStringLiteral("开始新录音或调整所有设置"),
                       style->standardIcon(QStyle::SP_BrowserReload), 2400);
    b.cmdSettings =
        makeToolButton(parent, QStringLiteral("设置"), QStringLiteral("进行录音参数设置"),
                       style->standardIcon(QStyle::SP_FileDialogInfoView), 3000);
    // Only Record, Reset and Settings start enabled.
    b.cmdStop->setEnabled(false);
    b.cmdPlay->setEnabled(false);
    b.cmdSave->setEnabled(false);
    return b;
}

StatusPanels makeStatusPanels(QStatusBar* bar) {
    StatusPanels panels{};
    for (auto& panel : panels) {
        panel = new QLabel(bar);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // Panels are added in array order, so panels[0] is the leftmost.
        bar->addWidget(panel);
    }
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(px(300));
    return panels;
}

void setStatusPanelWidths(const StatusPanels& panels, double windowWidthTwips, double first,
                          double second) {
    // A width of 9000 twips with fractions 0.2 and 0.5 gives 1800, 4500 and 2700 twips for the
    // third panel.
    const double one = windowWidthTwips * first;
    const double two = windowWidthTwips * second;
    panels[0]->setFixedWidth(px(one));
    panels[1]->setFixedWidth(px(two));
    panels[2]->setFixedWidth(px(windowWidthTwips - one - two));
}

} // namespace quillora
