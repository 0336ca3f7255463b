// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/offline_window.h"

#include "platform/connection_probe.h"
#include "station/ui/station_page.h"
#include "ui/menu_items.h"
#include "ui/twips.h"

#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace quillora {

namespace {
// Twips, like the width taken from services_.mainWindowWidth; both go through px at setFixedSize.
constexpr double kOfflineDesignHeight = 5190;
// Milliseconds between two ticks of the connection watch.
constexpr int kWatchInterval = 2000;
} // namespace

// The base class is built first and reads services.recorderWindow; only after that is services
// moved into services_, because C++ builds bases before members.
OfflineWindow::OfflineWindow(OfflineWindowServices services)
    : RecorderWindow(services.recorderWindow, RecorderWindowKind::Offline, QStringLiteral("定时")),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("FrmnoConnection"));
    setWindowTitle(kOfflineCaption);
    // Only the title and the close button: the window offers no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QWidget* area = client();

    auto* background = new QLabel(area);
    background->setObjectName(QStringLiteral("Image2"));
    background->setGeometry(pxRect(0, 720, 12210, 4215));
    background->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                             "stop:0 #e8f0f8, stop:1 #c8d8e8);"));
    // Lowered under its siblings, the gradient label stays behind the message and the icon made
    // after it.
    background->lower();
    messageLabel_ = new QLabel(services_.message, area);
    messageLabel_->setObjectName(QStringLiteral("Label1"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(18);
    messageLabel_->setFont(font);
    // The left edge is 0 for now. layoutPass moves the label to the place offlineMessagePlace
    // gives and keeps this y.
    messageLabel_->setGeometry(pxRect(0, 2520, kOfflineMessageWidth, 495));
    icon_ = new QLabel(area);
    icon_->setObjectName(QStringLiteral("Image1"));
    icon_->setGeometry(pxRect(0, 2520, kOfflineIconWidth, kOfflineIconWidth));
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(px(360)));
    auto* flatButton = new QPushButton(area);
    flatButton->setObjectName(QStringLiteral("Command1"));
    flatButton->setGeometry(pxRect(480, 2760, 3975, 615));
    flatButton->setFlat(true);
    // It has neither text nor action: the keyboard and screen readers pass it over.
    flatButton->hide();

    // The offline window plays from the slider's last value; the slider itself is not shown.
    auto* slider = new QSlider(Qt::Horizontal, area);
    slider->hide();
    auto* statisticsLabel = new QLabel(area);
    statisticsLabel->hide();
    // The recorder's bindings get a slider and a statistics label even here. Both are hidden, so
    // only their values are used.
    bindRecorderControls(slider, statisticsLabel);
    makeMenus();
    connect(shutdownButton(), &QToolButton::clicked, this,
            [this] { services_.menus.showShutdownTimer(); });
    const RecorderButtons& tools = recorderButtons();
    startKeyboardAtRecord({tools.record, tools.stop, tools.play, tools.save, tools.reset,
                           tools.settings, shutdownButton(), moreButton()});

    // The load: the main window's width, the recorder started, the watch begun.
    setFixedSize(px(services_.mainWindowWidth), px(kOfflineDesignHeight));
    // This first pass places the message, the icon and the tool bar at the fixed size, before the
    // recorder is started.
    layoutPass();
    services_.initRecorder();
    services_.createLauncher();
    recorder().startMonitor();
    watch_.setInterval(kWatchInterval);
    connect(&watch_, &QTimer::timeout, this, &OfflineWindow::watchConnection);
    // The timer is always connected but starts only when watchConnection is true. With the user's
    // offline choice, watching() stays false and no tick ever probes.
    if (services_.watchConnection)
        watch_.start();
}

void OfflineWindow::makeMenus() {
    QMenu* file = addNamedMenu(menuBar(), "mnuwenjian", QStringLiteral("文件"));
    addNamedItem(file, "mnuPodcasts", QStringLiteral("播客"), services_.menus.showPodcasts);
    QMenu* help = addNamedMenu(menuBar(), "mnuhelp", QStringLiteral("帮助"));
    addNamedItem(help, "mnuhelpcontent", QStringLiteral("帮助内容"), services_.menus.showHelp);
    addNamedItem(help, "mnuOpenLogFolder", QStringLiteral("打开日志文件夹"),
                 services_.menus.openLogFolder);
    help->addSeparator();
    addNamedItem(help, "mnu_website", QStringLiteral("官网"), services_.menus.openMakerHomePage);
    help->addSeparator();
    addNamedItem(help, "mnuabout", QStringLiteral("关于"), services_.menus.showAbout);
}

// This is the label's text, which is services_.message unless something has changed the label
// since.
QString OfflineWindow::message() const {
    return messageLabel_->text();
}

void OfflineWindow::layoutPass() {
    // Only the lefts come from the width. With each pass the labels move sideways and keep their
    // y.
    const OfflineMessagePlace place = offlineMessagePlace(widthInTwips());
    messageLabel_->move(px(place.messageLeft), messageLabel_->y());
    icon_->move(px(place.iconLeft), icon_->y());
    setStatusPanels(kLayoutPanels);
    const RecorderButtons& b = recorderButtons();
    placeToolBar(
        {b.record, b.stop, b.play, b.save, b.reset, b.settings, shutdownButton(), moreButton()});
}

void OfflineWindow::watchConnection() {
    // The probe answers later; a tick while it is under way waits for that answer.
    if (probing_)
        return;
    probing_ = true;
    // probing_ is cleared only in this answer. If the probe never answers, every later tick
    // returns at once.
    services_.probe.probe(this, [this](bool online) {
        probing_ = false;
        // An answer that arrives after the watch has stopped does not hand over again.
        if (online && watch_.isActive())
            handOver();
    });
}

// handOver runs on every online answer while the watch runs. Only the first call hides this window
// and shows the main one.
void OfflineWindow::handOver() {
    if (!handedOver_) {
        handedOver_ = true;
        hide();
        services_.showMainWindow();
    }
    // Until the main window's page shows the station site, it is asked for it again each tick.
    QPointer<OfflineWindow> self(this);
    services_.mainStationPage().documentText([self](const std::optional<QString>& text) {
        if (!self)
            return;
        // No text, or text without kLoadedPageWord, loads radioPage again and leaves the watch
        // running. The next online tick then asks the page once more.
        if (text && text->contains(kLoadedPageWord))
            self->watch_.stop();
        else
            self->services_.mainStationPage().navigate(self->services_.radioPage);
    });
}

} // namespace quillora
