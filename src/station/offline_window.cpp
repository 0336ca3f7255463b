/*
 * Builds the offline window's widgets at fixed design positions in twips, turned into pixels by px
 * and pxRect, with the recorder buttons, status panels and a RecorderController wired to a hidden
 * slider and statistics label. The constructor fixes the design size; Form_Load then takes the
 * main window's width, centres the message, starts the recorder and makes the offline shortcut. A
 * close goes through closeEvent, which asks Form_QueryUnload first and runs Form_Unload only when
 * the close is accepted.
 */
#include "station/offline_window.h"

#include "app/desktop_shortcut.h"
#include "app/program_context.h"
#include "platform/twips.h"
#include "recording/recorder_controller.h"
#include "recording/recorder_startup.h"
#include "station/program_windows.h"

#include <QCloseEvent>
#include <QStatusBar>
#include <QStyle>

namespace quillora {

namespace {
constexpr double kDesignWidth = 11220;
constexpr double kDesignHeight = 5190;
} // namespace

FrmnoConnection::FrmnoConnection(ProgramContext& context, ProgramWindows& windows,
                                 RecorderServices recorderServices)
    : context_(context), windows_(windows), client_(new QWidget(this)) {
    setWindowTitle(kOfflineCaption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setCentralWidget(client_);

    Image2 = new QLabel(client_);
    Image2->setGeometry(pxRect(0, 720, 12210, 4215));
    Image2->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                         "stop:0 #e8f0f8, stop:1 #c8d8e8);"));
    Label1 = new QLabel(kOfflineMessage, client_);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(18);
    Label1->setFont(font);
    Label1->setGeometry(pxRect(0, 2520, 3375, 495));
    Image1 = new QLabel(client_);
    Image1->setGeometry(pxRect(0, 2520, 360, 360));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(px(360)));
    Command1 = new QPushButton(client_);
    Command1->setGeometry(pxRect(480, 2760, 3975, 615));
    Command1->setFlat(true);

    recorder = makeRecorderButtons(client_, RecorderWindowKind::Offline);
    cmdShijian = makeToolButton(client_, QStringLiteral("定时"), QStringLiteral("定时关机"),
                                style()->standardIcon(QStyle::SP_BrowserStop), 3600);
    cmdmore = makeToolButton(client_, QStringLiteral("更多"), QStringLiteral("更多电台"),
                             style()->standardIcon(QStyle::SP_ArrowRight), 4200);
    cmdgoback = makeToolButton(client_, QStringLiteral("还原"), QStringLiteral("恢复初始窗口大小"),
                               style()->standardIcon(QStyle::SP_ArrowLeft), 4200);

    panels = makeStatusPanels(statusBar());
    // The offline window plays from the slider's last value; the slider itself is not shown.
    Slider1 = new QSlider(Qt::Horizontal, client_);
    Slider1->hide();
    StatisticsLabel = new QLabel(client_);
    StatisticsLabel->hide();
    controller = new RecorderController(
        std::move(recorderServices),
        RecorderWidgets{RecorderWindowKind::Offline, recorder, Slider1, StatisticsLabel, panels},
        this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(2000);
    Timer2 = new QTimer(this);
    Timer2->setInterval(200);
    // The design size holds only until Form_Load, which keeps the height and replaces the width
    // with the main window's.
    setFixedSize(pxSize(kDesignWidth, kDesignHeight));
}

void FrmnoConnection::Form_Load() {
    const double width = windows_.mainWindowWidth();
    setFixedSize(px(width), px(kDesignHeight));
    // Centres the 3375-twip message and shifts it 200 twips right: with a width of 11220, (11220 −
    // 3375) / 2 + 200 = 4122.5 twips. The icon then goes 460 twips to its left, its own 360 plus a
    // 100-twip gap.
    Label1->move(px((width - 3375) / 2 + 200), Label1->y());
    Image1->move(Label1->x() - px(360 + 100), Image1->y());
    setStatusPanelWidths(panels, width, 0.15, 0.21);
    cmdmore->show();
    cmdgoback->hide();
    InitRecorder(context_.recording, context_.engine, *context_.platform.settings,
                 *context_.platform.clock);
    CreateDesktopShortcut(*context_.platform.shell, context_.folder, kOfflineShortcutName);
    // The timer started here is the controller's Timer2; this window's own Timer2 is a different
    // timer.
    controller->Timer2->start();
}

bool FrmnoConnection::Form_QueryUnload() {
    // closeMayGoOn judges by the second status panel's text; on No, closeRefused is called and the
    // close is refused.
    if (closeMayGoOn(panels[1]->text(), *context_.platform.session, *context_.platform.dialogs))
        return true;
    windows_.closeRefused();
    return false;
}

void FrmnoConnection::Form_Unload() {
    context_.exit.runRecorderExitSteps();
    // EndProgram runs only when this close is not part of closing the other windows.
    if (!context_.exit.closingOtherWindows())
        context_.exit.EndProgram();
}

void FrmnoConnection::closeEvent(QCloseEvent* event) {
    // Asking first and accepting only after a yes keeps Form_Unload's exit steps from running for
    // a refused close.
    if (!Form_QueryUnload()) {
        event->ignore();
        return;
    }
    event->accept();
    Form_Unload();
}

} // namespace quillora
