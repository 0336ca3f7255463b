// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/program_window.h"

#include "ui/centring.h"
#include "ui/eliding_status_bar.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QScreen>
#include <QStyle>

namespace quillora {

// Both view buttons start at the same place, 4200 twips (280 px) from the client's left;
// placeToolBar moves them later.
ProgramWindow::ProgramWindow(ProgramExitServices services, QWidget* parent)
    : QMainWindow(parent), exitServices_(std::move(services)), client_(new QWidget(this)) {
    setCentralWidget(client_);
    setStatusBar(new ElidingStatusBar(this));
    QStyle* look = style();
    moreButton_ =
        makeToolButton(client_, QStringLiteral("cmdmore"), QStringLiteral("更多"),
                       QStringLiteral("更多电台"), look->standardIcon(QStyle::SP_ArrowRight), 4200);
    restoreButton_ = makeToolButton(client_, QStringLiteral("cmdgoback"), QStringLiteral("还原"),
                                    QStringLiteral("恢复初始窗口大小"),
                                    look->standardIcon(QStyle::SP_ArrowLeft), 4200);
    panels_ = makeStatusPanels(statusBar());
    restoreButton_->hide(); // every start is in the compact view
    connect(moreButton_, &QToolButton::clicked, this, &ProgramWindow::showFullView);
    connect(restoreButton_, &QToolButton::clicked, this, &ProgramWindow::showCompactView);
    // The centring object is the window's child, so it is deleted with the window and needs no
    // other owner.
    new FirstShowCentring(this);
}

void ProgramWindow::setCloseOtherWindows(std::function<void()> closeOtherWindows) {
    closeOtherWindows_ = std::move(closeOtherWindows);
}

float ProgramWindow::widthInTwips() const {
    return static_cast<float>(twipsOf(width()));
}

void ProgramWindow::setStatusPanels(PanelShares shares) {
    const auto widths = statusPanelWidths(widthInTwips(), shares);
    // The panels and the widths both count three, in the same left-to-right order.
    for (std::size_t panel = 0; panel < widths.size(); ++panel)
        panels_[panel]->setFixedWidth(px(widths[panel]));
}

void ProgramWindow::placeToolBar(const std::vector<QToolButton*>& order) {
    // order must not be empty, because its first button gives the height, and may hold at most
    // eight buttons. For example, seven slots at 4890 twips are 698.57 wide: slot 1 runs from
    // 698.57 (47 px) to 1397.14 (93 px), so it is 46 px wide, while slot 0 is 47 px.
    const ToolBarSlots bar = toolBarSlots(widthInTwips(), static_cast<int>(order.size()));
    const int height = order.front()->height();
    for (std::size_t slot = 0; slot < order.size(); ++slot) {
        // Each edge is rounded on its own, so the buttons meet without gaps.
        const int left = px(bar.lefts[slot]);
        const int right = px(bar.lefts[slot] + bar.width);
        order[slot]->setGeometry(left, 0, right - left, height);
    }
    // The hidden view button always shares the shown one's place, so switching views needs no new
    // placement.
    restoreButton_->setGeometry(moreButton_->geometry());
}

// The size is stored before the pass, so the later resize event for the same width returns early
// and the pass runs once.
void ProgramWindow::setWidthAndLayOut(float widthTwips) {
    setFixedWidth(px(widthTwips));
    // The layout pass runs inside the width change, before what follows it.
    laidOutSize_ = size();
    layoutPass();
}

void ProgramWindow::showFullView() {
    moreButton_->hide();
    restoreButton_->show();
    setWidthAndLayOut(kFullWidth);
    // The shares are set after the layout pass, so they replace the panel widths the pass gave.
    setStatusPanels(kFullViewPanels);
}

void ProgramWindow::showCompactView() {
    setWidthAndLayOut(kCompactWidth);
    setStatusPanels(kLayoutPanels);
    moreButton_->show();
    restoreButton_->hide();
}

bool ProgramWindow::fullView() const {
    // isHidden is used rather than isVisible, so the answer holds even while the window itself is
    // not shown.
    return !restoreButton_->isHidden();
}

void ProgramWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A size already laid out (the window system confirming a width change) changes nothing.
    if (size() == laidOutSize_)
        return;
    laidOutSize_ = size();
    layoutPass();
}

void ProgramWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A state change such as maximising lays out again, without the size check that resizeEvent
    // makes.
    if (event->type() == QEvent::WindowStateChange)
        layoutPass();
}

void ProgramWindow::closeEvent(QCloseEvent* event) {
    // A window closed by the exit itself, on its way to the end, asks nothing.
    if (!exitServices_.exiting() && !exitServices_.closeMayGoOn(recording(), recordingWaiting())) {
        event->ignore();
        if (exitServices_.closeRefused)
            exitServices_.closeRefused();
        return;
    }
    event->accept();
    exitServices_.exit(closeOtherWindows_);
}

} // namespace quillora
