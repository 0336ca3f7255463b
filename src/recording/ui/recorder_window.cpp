#include "recording/ui/recorder_window.h"

#include "recording/core/exit_sequence.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QStyle>

namespace quillora {

void bindRecorder(RecorderModel& model, const RecorderButtons& buttons, QSlider* slider,
                  QLabel* statisticsLabel, const StatusPanels& panels) {
    const auto follow = [&model](QWidget* control, bool enabled, auto changed) {
        control->setEnabled(enabled);
        QObject::connect(&model, changed, control, &QWidget::setEnabled);
    };
    follow(buttons.record, model.recordEnabled(), &RecorderModel::recordEnabledChanged);
    follow(buttons.stop, model.stopEnabled(), &RecorderModel::stopEnabledChanged);
    follow(buttons.third, model.thirdEnabled(), &RecorderModel::thirdEnabledChanged);
    follow(buttons.save, model.saveEnabled(), &RecorderModel::saveEnabledChanged);
    QObject::connect(buttons.record, &QToolButton::clicked, &model, &RecorderModel::record);
    QObject::connect(buttons.stop, &QToolButton::clicked, &model, &RecorderModel::stop);
    QObject::connect(buttons.reset, &QToolButton::clicked, &model, &RecorderModel::reset);
    QObject::connect(buttons.settings, &QToolButton::clicked, &model, &RecorderModel::openSettings);
    if (model.kind() == RecorderWindowKind::Offline) {
        QObject::connect(buttons.third, &QToolButton::clicked, &model, &RecorderModel::play);
        QObject::connect(buttons.save, &QToolButton::clicked, &model, &RecorderModel::save);
    }

    slider->setRange(0, model.sliderMaximum());
    slider->setValue(model.sliderValue());
    QObject::connect(&model, &RecorderModel::sliderMaximumChanged, slider, &QSlider::setMaximum);
    QObject::connect(&model, &RecorderModel::sliderValueChanged, slider, &QSlider::setValue);
    QObject::connect(&model, &RecorderModel::sliderRedrawn, slider, qOverload<>(&QWidget::update));
    QObject::connect(slider, &QSlider::valueChanged, &model, &RecorderModel::setSliderValue);

    statisticsLabel->setText(model.statisticsText());
    statisticsLabel->setToolTip(QStringLiteral("Information about the recording"));
    statisticsLabel->setAutoFillBackground(true);
    statisticsLabel->setStyleSheet(
        QStringLiteral("QLabel { background: #000000; color: #00ff00; }"));
    QObject::connect(&model, &RecorderModel::statisticsTextChanged, statisticsLabel,
                     &QLabel::setText);
    QObject::connect(&model, &RecorderModel::captionTextChanged, panels[0], &QLabel::setText);
    QObject::connect(&model, &RecorderModel::modeTextChanged, panels[1], &QLabel::setText);
    QObject::connect(&model, &RecorderModel::statisticsTextChanged, panels[2], &QLabel::setText);
}

RecorderWindow::RecorderWindow(RecorderWindowServices services, RecorderWindowKind kind,
                               const QString& shutdownCaption, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)), client_(new QWidget(this)),
      model_(new RecorderModel(services_.recorder, kind, this)) {
    setCentralWidget(client_);
    buttons_ = makeRecorderButtons(client_, kind);
    QStyle* look = style();
    shutdownButton_ = makeToolButton(client_, QStringLiteral("cmdShijian"), shutdownCaption,
                                     QStringLiteral("定时关机"),
                                     look->standardIcon(QStyle::SP_BrowserStop), 3600);
    moreButton_ =
        makeToolButton(client_, QStringLiteral("cmdmore"), QStringLiteral("更多"),
                       QStringLiteral("更多电台"), look->standardIcon(QStyle::SP_ArrowRight), 4200);
    restoreButton_ = makeToolButton(client_, QStringLiteral("cmdgoback"), QStringLiteral("还原"),
                                    QStringLiteral("恢复初始窗口大小"),
                                    look->standardIcon(QStyle::SP_ArrowLeft), 4200);
    panels_ = makeStatusPanels(statusBar());
    restoreButton_->hide(); // every start is in the compact view
    connect(moreButton_, &QToolButton::clicked, this, &RecorderWindow::showFullView);
    connect(restoreButton_, &QToolButton::clicked, this, &RecorderWindow::showCompactView);
}

float RecorderWindow::widthInTwips() const {
    return static_cast<float>(twipsOf(width()));
}

void RecorderWindow::setStatusPanels(PanelShares shares) {
    const auto widths = statusPanelWidths(widthInTwips(), shares);
    for (std::size_t panel = 0; panel < widths.size(); ++panel)
        panels_[panel]->setFixedWidth(px(widths[panel]));
}

void RecorderWindow::placeToolBar(const std::vector<QToolButton*>& order) {
    const ToolBarSlots bar = toolBarSlots(widthInTwips(), static_cast<int>(order.size()));
    for (std::size_t slot = 0; slot < order.size(); ++slot) {
        // Each edge is rounded on its own, so the buttons meet without gaps.
        const int left = px(bar.lefts[slot]);
        const int right = px(bar.lefts[slot] + bar.width);
        order[slot]->setGeometry(left, 0, right - left, buttons_.record->height());
    }
    restoreButton_->setGeometry(moreButton_->geometry());
}

void RecorderWindow::setWidthAndLayOut(float widthTwips) {
    setFixedWidth(px(widthTwips));
    // The layout pass runs inside the width change, before what follows it.
    laidOutSize_ = size();
    layoutPass();
}

void RecorderWindow::showFullView() {
    moreButton_->hide();
    restoreButton_->show();
    setWidthAndLayOut(kFullWidth);
    setStatusPanels(kFullViewPanels);
}

void RecorderWindow::showCompactView() {
    setWidthAndLayOut(kCompactWidth);
    setStatusPanels(kLayoutPanels);
    moreButton_->show();
    restoreButton_->hide();
}

bool RecorderWindow::fullView() const {
    return !restoreButton_->isHidden();
}

void RecorderWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A size already laid out (the window system confirming a width change) changes nothing.
    if (size() == laidOutSize_)
        return;
    laidOutSize_ = size();
    layoutPass();
}

void RecorderWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        layoutPass();
}

void RecorderWindow::setCloseOtherWindows(std::function<void()> closeOtherWindows) {
    closeOtherWindows_ = std::move(closeOtherWindows);
}

void RecorderWindow::bindRecorderControls(QSlider* slider, QLabel* statisticsLabel) {
    slider->setObjectName(QStringLiteral("Slider1"));
    statisticsLabel->setObjectName(QStringLiteral("StatisticsLabel"));
    bindRecorder(*model_, buttons_, slider, statisticsLabel, panels_);
}

void RecorderWindow::closeEvent(QCloseEvent* event) {
    // A window closed by the exit itself, on its way to the end, asks nothing.
    if (!services_.exit.running() &&
        !closeMayGoOn(model_->recording(), services_.session, services_.recorder.dialogs)) {
        event->ignore();
        if (services_.closeRefused)
            services_.closeRefused();
        return;
    }
    event->accept();
    services_.exit.run(closeOtherWindows_);
}

} // namespace quillora
