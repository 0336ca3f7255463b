/*
 * Builds the offline window on RecorderWindow and does all of its load work in the constructor:
 * the widgets at their design places in twips, the size from the width in services, the message
 * centred, then the recorder set up, the launcher made and monitoring started. Each widget gets an
 * object name, which message() relies on to find the label.
 */
#include "station/ui/offline_window.h"

#include "ui/twips.h"

#include <QPushButton>
#include <QStyle>

namespace quillora {

namespace {
constexpr double kDesignHeight = 5190;
constexpr double kMessageWidth = 3375;
constexpr double kIconSize = 360;
} // namespace

OfflineWindow::OfflineWindow(OfflineWindowServices services)
    : RecorderWindow(services.recorderWindow, RecorderWindowKind::Offline, QStringLiteral("定时")) {
    setObjectName(QStringLiteral("FrmnoConnection"));
    setWindowTitle(kOfflineCaption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QWidget* area = client();

    auto* background = new QLabel(area);
    background->setObjectName(QStringLiteral("Image2"));
    background->setGeometry(pxRect(0, 720, 12210, 4215));
    background->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                             "stop:0 #e8f0f8, stop:1 #c8d8e8);"));
    // Lowered beneath every sibling, including any the base window placed in the area before it,
    // so the gradient stays behind the rest.
    background->lower();
    auto* messageLabel = new QLabel(kOfflineMessage, area);
    messageLabel->setObjectName(QStringLiteral("Label1"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(18);
    messageLabel->setFont(font);
    messageLabel->setGeometry(pxRect(0, 2520, kMessageWidth, 495));
    auto* icon = new QLabel(area);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setGeometry(pxRect(0, 2520, kIconSize, kIconSize));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(px(kIconSize)));
    auto* flatButton = new QPushButton(area);
    flatButton->setObjectName(QStringLiteral("Command1"));
    flatButton->setGeometry(pxRect(480, 2760, 3975, 615));
    flatButton->setFlat(true);

    // The offline window plays from the slider's last value; the slider itself is not shown.
    auto* slider = new QSlider(Qt::Horizontal, area);
    slider->hide();
    auto* statisticsLabel = new QLabel(area);
    statisticsLabel->hide();
    bindRecorderControls(slider, statisticsLabel);

    // The load: the main window's width, the message centred in it, the recorder started.
    const double width = services.mainWindowWidth;
    setFixedSize(px(width), px(kDesignHeight));
    // With a width of 11220: (11220 − 3375) / 2 + 200 = 4122.5 twips; the icon then sits 360 + 100
    // twips to the message's left.
    messageLabel->move(px((width - kMessageWidth) / 2 + 200), messageLabel->y());
    icon->move(messageLabel->x() - px(kIconSize + 100), icon->y());
    setStatusPanelWidths(statusPanels(), width, 0.15, 0.21);
    moreButton()->show();
    restoreButton()->hide();
    // initRecorder runs before startMonitor, so monitoring starts only after the recorder block of
    // the load has run.
    services.initRecorder();
    services.createLauncher();
    recorder().startMonitor();
}

QString OfflineWindow::message() const {
    // Relies on the object name Label1 set in the constructor; findChild returns null for any
    // other name.
    return findChild<QLabel*>(QStringLiteral("Label1"))->text();
}

} // namespace quillora
