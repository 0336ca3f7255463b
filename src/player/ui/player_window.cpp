// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ui/player_window.h"

#include "platform/media_player.h"
#include "player/core/play_state_text.h"
#include "player/core/position_steps.h"
#include "player/ui/bookmarks_panel.h"
#include "player/ui/drill_panel.h"
#include "player/ui/learning_bar.h"
#include "player/ui/shadowing_panel.h"
#include "player/ui/transcript_pane.h"
#include "player/ui/waveform_strip.h"
#include "product/titles.h"
#include "ui/menu_items.h"
#include "ui/twips.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace quillora {

namespace {
constexpr double kPlayerAreaHeight = 4300;
// The arrow keys move the position slider as far as the window's time steps.
constexpr int kSliderStepMs = static_cast<int>(kPositionStepMs);

// The words and bookmarks row is at least this many lines high.
constexpr int kWordsLines = 7;

// Scrolls the learner's tools, and leaves the keys to the window (the arrows step through the
// sentences) rather than scrolling with them.
class ToolsScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
};

// A click in the slider's groove puts the handle where it was clicked, under the mouse, so that a
// drag goes on from there: the press is then the handle's, whatever style the window wears (the
// skin's leaves a click in the groove to step a page and ignore the drag).
class PositionSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && !onHandle(event->position().toPoint()))
            setSliderPosition(valueAt(event->position().toPoint()));
        QSlider::mousePressEvent(event);
    }

private:
    QRect handleRect() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }
    bool onHandle(QPoint at) const { return handleRect().contains(at); }
    int valueAt(QPoint at) const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const int handle = handleRect().width();
        // The handle's centre goes under the mouse.
        return QStyle::sliderValueFromPosition(minimum(), maximum(),
                                               at.x() - groove.x() - handle / 2,
                                               groove.width() - handle, option.upsideDown);
    }
};
} // namespace

PlayerWindow::PlayerWindow(PlayerWindowServices services)
    : ProgramWindow(services.exit), services_(std::move(services)) {
    setObjectName(QStringLiteral("frmPlay"));
    setWindowTitle(QStringLiteral("播放录音_") + kShortTitle);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    backButton_ = toolButton("cmdBack", QStringLiteral("返回"), QStringLiteral("返回收音机"),
                             QStyle::SP_ArrowBack, 0);
    openButton_ = toolButton("cmdOpen", QStringLiteral("打开"), QStringLiteral("打开录音文件"),
                             QStyle::SP_DialogOpenButton, 600);
    playButton_ = toolButton("cmdPlay", QStringLiteral("播放"), QStringLiteral("录音回放"),
                             QStyle::SP_MediaPlay, 1200);
    stopButton_ = toolButton("cmdStop", QStringLiteral("停止"), QStringLiteral("停止播放"),
                             QStyle::SP_MediaStop, 1800);
    pauseButton_ = toolButton("cmdPause", QStringLiteral("暂停"), QStringLiteral("暂停播放"),
                              QStyle::SP_MediaPause, 2400);
    reverseButton_ = toolButton("cmdFastReverse", QStringLiteral("快退"),
                                QStringLiteral("进快速倒退"), QStyle::SP_MediaSeekBackward, 3000);
    forwardButton_ = toolButton("cmdFastForward", QStringLiteral("快进"),
                                QStringLiteral("快速前进"), QStyle::SP_MediaSeekForward, 3600);
    PlayerModel& model = services_.model;
    connect(backButton_, &QToolButton::clicked, this, &PlayerWindow::backToRadio);
    connect(openButton_, &QToolButton::clicked, &model, &PlayerModel::chooseRecording);
    connect(playButton_, &QToolButton::clicked, &model, &PlayerModel::play);
    connect(stopButton_, &QToolButton::clicked, &model, &PlayerModel::stop);
    connect(pauseButton_, &QToolButton::clicked, &model, &PlayerModel::pause);
    connect(reverseButton_, &QToolButton::clicked, &model, &PlayerModel::fastReverse);
    connect(forwardButton_, &QToolButton::clicked, &model, &PlayerModel::fastForward);
    connect(&model, &PlayerModel::playStateChanged, this, &PlayerWindow::showPlayState);
    connect(&model, &PlayerModel::positionChanged, this, &PlayerWindow::showPosition);
    connect(&model, &PlayerModel::durationChanged, this, &PlayerWindow::showPosition);
    connect(&model.learning(), &LearningModel::loopChanged, this, &PlayerWindow::showLoop);

    backPicture_ = new QLabel(client());
    backPicture_->setObjectName(QStringLiteral("Image1"));
    backPicture_->setGeometry(pxRect(4200, 4560, 360, 360));
    backPicture_->setPixmap(style()->standardIcon(QStyle::SP_ArrowBack).pixmap(px(360)));
    backPicture_->setToolTip(QStringLiteral("返回收音机"));
    backPicture_->installEventFilter(this);
    makePlayerArea();
    client()->installEventFilter(this);
    makeMenus();
    makeKeys();

    // The load.
    resize(services_.mainWindowSize);
    setFixedSize(services_.mainWindowSize);
    services_.stopListening();
    playerArea_->setGeometry(0, openButton_->height() + px(20), width(), px(kPlayerAreaHeight));
    services_.takeTraySlot(this);
    services_.createLauncher();
    statusPanels()[0]->setText(kPlayerCaption);
    showPlayState();
    showPosition();
    showLoop();
    layoutPass();
}

QToolButton* PlayerWindow::toolButton(const char* name, const QString& caption,
                                      const QString& toolTip, QStyle::StandardPixmap picture,
                                      double left) {
    return makeToolButton(client(), QString::fromLatin1(name), caption, toolTip,
                          style()->standardIcon(picture), left);
}

PlayerWindow::~PlayerWindow() {
    services_.model.rememberPosition();
}

void PlayerWindow::makePlayerArea() {
    // WindowsMediaPlayer1: the learner's bar, the waveform, and the recording's position and
    // length; under them the drills, shadowing, the words and the bookmarks.
    playerArea_ = new QWidget(client());
    playerArea_->setObjectName(QStringLiteral("WindowsMediaPlayer1"));
    auto* layout = new QVBoxLayout(playerArea_);
    LearningModel& learning = services_.model.learning();
    learningBar_ = new LearningBar(learning, playerArea_);
    waveform_ = new WaveformStrip(learning, services_.player, playerArea_);
    connect(waveform_, &WaveformStrip::seekRequested, &services_.model, &PlayerModel::seek);
    connect(waveform_, &WaveformStrip::loopRequested, &learning, &LearningModel::setLoop);
    makePositionSlider();
    timeLabel_ = new QLabel(playingTimeText(0, 0), playerArea_);
    timeLabel_->setObjectName(QStringLiteral("playingTime"));
    timeLabel_->setAlignment(Qt::AlignCenter);
    layout->addWidget(learningBar_);
    layout->addWidget(waveform_);
    layout->addWidget(positionSlider_);
    layout->addWidget(timeLabel_);
    layout->addWidget(makeTools(), 1);
}

// The window keeps the size of the main window: what does not fit under the waveform scrolls.
QWidget* PlayerWindow::makeTools() {
    auto* tools = new QWidget;
    auto* layout = new QVBoxLayout(tools);
    layout->setContentsMargins(0, 0, 0, 0);
    transcript_ = new TranscriptPane(services_.model, tools);
    drills_ = new DrillPanel(services_.model, tools);
    shadowing_ = new ShadowingPanel(services_.model.shadowing(), tools);
    bookmarks_ = new BookmarksPanel(services_.model.bookmarks(), tools);
    layout->addWidget(drills_);
    layout->addWidget(shadowing_);
    // The words and the learner's places in them side by side, a few lines high at least.
    auto* words = new QWidget(tools);
    words->setMinimumHeight(fontMetrics().lineSpacing() * kWordsLines);
    auto* row = new QHBoxLayout(words);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(transcript_, 3);
    row->addWidget(bookmarks_, 2);
    layout->addWidget(words, 1);
    auto* scroller = new ToolsScrollArea(playerArea_);
    scroller->setObjectName(QStringLiteral("learnersTools"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    scroller->setWidget(tools);
    return scroller;
}

// The player area ends above the status bar, where the menu bar and status bar leave less room
// than its height.
void PlayerWindow::fitPlayerArea() {
    const int room = client()->height() - playerArea_->y();
    playerArea_->resize(playerArea_->width(), std::clamp(room, 0, px(kPlayerAreaHeight)));
}

void PlayerWindow::makePositionSlider() {
    positionSlider_ = new PositionSlider(Qt::Horizontal, playerArea_);
    positionSlider_->setObjectName(QStringLiteral("positionSlider"));
    positionSlider_->setAccessibleName(QStringLiteral("播放位置"));
    positionSlider_->setSingleStep(kSliderStepMs);
    positionSlider_->setPageStep(kSliderStepMs * 6);
    // Every move the listener makes (drag, click in the groove, keys) is an action; the
    // player's own position updates are not.
    connect(positionSlider_, &QSlider::actionTriggered, this, &PlayerWindow::seekToSlider);
}

void PlayerWindow::seekToSlider() {
    // A click is told on both the press and the release: the second asks for nothing new.
    const qint64 wanted = positionSlider_->sliderPosition();
    if (wanted != services_.model.position())
        services_.model.seek(wanted);
}

void PlayerWindow::makeKeys() {
    const auto key = [this](QKeySequence sequence, auto action) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    LearningModel& learning = services_.model.learning();
    key(Qt::Key_Space, [this] { services_.model.playOrPause(); });
    key(Qt::Key_R, [&learning] { learning.repeatSentence(); });
    key(Qt::Key_BracketLeft, [&learning] { learning.slower(); });
    key(Qt::Key_BracketRight, [&learning] { learning.faster(); });
    key(Qt::Key_A, [&learning] { learning.setLoopStart(); });
    key(Qt::Key_B, [&learning] { learning.setLoopEnd(); });
    key(Qt::Key_Escape, [&learning] { learning.clearLoop(); });
    // With Shift the arrows step by time rather than by sentence; with Ctrl they move A, with Alt
    // B (the keys in the order of the points).
    PlayerModel& model = services_.model;
    key(Qt::SHIFT | Qt::Key_Left, [&model] { model.stepBy(-kPositionStepMs); });
    key(Qt::SHIFT | Qt::Key_Right, [&model] { model.stepBy(kPositionStepMs); });
    key(Qt::CTRL | Qt::Key_Left, [&learning] { learning.nudgeLoopStart(-kLoopNudgeMs); });
    key(Qt::CTRL | Qt::Key_Right, [&learning] { learning.nudgeLoopStart(kLoopNudgeMs); });
    key(Qt::ALT | Qt::Key_Left, [&learning] { learning.nudgeLoopEnd(-kLoopNudgeMs); });
    key(Qt::ALT | Qt::Key_Right, [&learning] { learning.nudgeLoopEnd(kLoopNudgeMs); });
    key(Qt::Key_H, [this] { services_.model.toggleTextHidden(); });
    // Enter goes on with the drill where it waits, and plays otherwise (the default button).
    key(Qt::Key_Return, [this] {
        if (!drills_->continueDrill())
            services_.model.play();
    });
    waveform_->setFocus();
}

// The arrows alone step through the sentences, unless the position slider has the focus and
// takes them itself.
void PlayerWindow::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Left)
        learning().previousSentence();
    else if (plain && event->key() == Qt::Key_Right)
        learning().nextSentence();
    else
        ProgramWindow::keyPressEvent(event);
}

void PlayerWindow::makeMenus() {
    const auto menu = [this](const char* name, const QString& caption) {
        return addNamedMenu(menuBar(), name, caption);
    };
    const auto& item = addNamedItem;
    QMenu* file = menu("mnuwenjian", QStringLiteral("文件(&F)"));
    item(file, "mnuopen", QStringLiteral("打开"), [this] { services_.model.chooseRecording(); });
    file->addSeparator();
    item(file, "mnuExit", QStringLiteral("退出"), [this] { close(); });
    QMenu* plan = menu("mnuPlan", QStringLiteral("计划(&P)"));
    item(plan, "mnuShouting", QStringLiteral("定时收听"), services_.menus.showSchedule);
    item(plan, "MnuRecord", QStringLiteral("定时录音"), services_.menus.showSettings);
    item(plan, "mnuGuanji", QStringLiteral("定时关机"), services_.menus.showShutdownTimer);
    QMenu* help = menu("mnuhelp", QStringLiteral("帮助(&H)"));
    item(help, "mnuhelpcontent", QStringLiteral("帮助内容"), services_.menus.showHelp);
    help->addSeparator();
    item(help, "mnu_website", QStringLiteral("官方网站"), services_.menus.openMakerHomePage);
    help->addSeparator();
    item(help, "mnu_about", QStringLiteral("关于"), services_.menus.showAbout);
}

void PlayerWindow::showOpened() {
    show();
    raise();
    activateWindow();
}

void PlayerWindow::showLoop() {
    statusPanels()[2]->setText(learning().loopText());
}

void PlayerWindow::backToRadio() {
    services_.model.rememberPosition();
    services_.model.stop();
    hide();
    services_.showMainWindow();
}

QString PlayerWindow::stateText() const {
    return statusPanels()[1]->text();
}

void PlayerWindow::showPlayState() {
    if (const auto text = playStateText(services_.model.playState()))
        statusPanels()[1]->setText(*text);
}

void PlayerWindow::showPosition() {
    const qint64 length = services_.model.duration();
    const qint64 at = services_.model.position();
    positionSlider_->setRange(0, static_cast<int>(length));
    if (!positionSlider_->isSliderDown())
        positionSlider_->setValue(static_cast<int>(at));
    timeLabel_->setText(playingTimeText(at, length));
}

bool PlayerWindow::recording() const {
    return services_.recorderRecording();
}

void PlayerWindow::layoutPass() {
    playerArea_->setFixedWidth(width());
    setStatusPanels(kLayoutPanels);
    if (isMinimized())
        services_.moveToTrayWhenMinimized();
    else
        services_.centreMainWindow();
    placeToolBar({backButton_, openButton_, playButton_, stopButton_, pauseButton_, reverseButton_,
                  forwardButton_, moreButton()});
}

bool PlayerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client() && event->type() == QEvent::Resize)
        fitPlayerArea();
    if (watched == backPicture_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        backToRadio();
        return true;
    }
    return ProgramWindow::eventFilter(watched, event);
}

} // namespace quillora
