// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ui/player_window.h"

#include "platform/dialogs.h"
#include "platform/media_player.h"
#include "player/core/play_state_text.h"
#include "player/core/recording_formats.h"
#include "player/core/sentence_finder.h"
#include "player/ui/learning_bar.h"
#include "player/ui/waveform_strip.h"
#include "product/titles.h"
#include "ui/menu_items.h"
#include "ui/twips.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace quillora {

namespace {
constexpr double kPlayerAreaHeight = 4300;
// The arrow keys move the position slider by this much.
constexpr int kSliderStepMs = 5000;
// A remembered position this close to either end is not worth offering.
constexpr qint64 kWorthResumingMs = 3000;

// A click in the slider's groove puts the position where it was clicked, not a page further.
class JumpingSliderStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};
} // namespace

PlayerWindow::PlayerWindow(PlayerWindowServices services)
    : ProgramWindow(services.exit), services_(std::move(services)), learning_(services_.player),
      positions_(services_.settings) {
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
    // The default button: Enter plays.
    playButton_->setShortcut(Qt::Key_Return);
    MediaPlayer& player = services_.player;
    connect(backButton_, &QToolButton::clicked, this, &PlayerWindow::backToRadio);
    connect(openButton_, &QToolButton::clicked, this, &PlayerWindow::openRecording);
    connect(playButton_, &QToolButton::clicked, &player, &MediaPlayer::play);
    connect(stopButton_, &QToolButton::clicked, &player, &MediaPlayer::stop);
    connect(pauseButton_, &QToolButton::clicked, &player, &MediaPlayer::pause);
    connect(reverseButton_, &QToolButton::clicked, &player, &MediaPlayer::fastReverse);
    connect(forwardButton_, &QToolButton::clicked, &player, &MediaPlayer::fastForward);
    connect(&player, &MediaPlayer::PlayStateChange, this, &PlayerWindow::showPlayState);
    connect(&player, &MediaPlayer::positionChanged, this, &PlayerWindow::showPosition);
    connect(&player, &MediaPlayer::durationChanged, this, &PlayerWindow::showPosition);
    connect(&player, &MediaPlayer::mediaError, this, &PlayerWindow::mediaFailed);
    connect(&player, &MediaPlayer::mediaLoaded, this, &PlayerWindow::analyseLoadedMedia);
    finder_ = new SentenceFinder(services_.analysisCacheFolder, PauseRules{}, this);
    connect(finder_, &SentenceFinder::found, this, &PlayerWindow::takeSoundMap);
    learning_.setShortestPauseMs(rememberedShortestPause(services_.settings));
    connect(&learning_, &LearningModel::shortestPauseChanged, this,
            [this](int ms) { rememberShortestPause(services_.settings, ms); });
    connect(&learning_, &LearningModel::loopChanged, this, &PlayerWindow::showLoop);

    backPicture_ = new QLabel(client());
    backPicture_->setObjectName(QStringLiteral("Image1"));
    backPicture_->setGeometry(pxRect(4200, 4560, 360, 360));
    backPicture_->setPixmap(style()->standardIcon(QStyle::SP_ArrowBack).pixmap(px(360)));
    backPicture_->setToolTip(QStringLiteral("返回收音机"));
    backPicture_->installEventFilter(this);
    makePlayerArea();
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
    layoutPass();
}

QToolButton* PlayerWindow::toolButton(const char* name, const QString& caption,
                                      const QString& toolTip, QStyle::StandardPixmap picture,
                                      double left) {
    return makeToolButton(client(), QString::fromLatin1(name), caption, toolTip,
                          style()->standardIcon(picture), left);
}

PlayerWindow::~PlayerWindow() {
    rememberPosition();
}

void PlayerWindow::makePlayerArea() {
    // WindowsMediaPlayer1: the learner's bar, the waveform, and the recording's position and
    // length.
    playerArea_ = new QWidget(client());
    playerArea_->setObjectName(QStringLiteral("WindowsMediaPlayer1"));
    auto* layout = new QVBoxLayout(playerArea_);
    learningBar_ = new LearningBar(learning_, playerArea_);
    waveform_ = new WaveformStrip(learning_, services_.player, playerArea_);
    connect(waveform_, &WaveformStrip::seekRequested, &services_.player, &MediaPlayer::setPosition);
    connect(waveform_, &WaveformStrip::loopRequested, &learning_, &LearningModel::setLoop);
    makePositionSlider();
    timeLabel_ = new QLabel(playingTimeText(0, 0), playerArea_);
    timeLabel_->setObjectName(QStringLiteral("playingTime"));
    timeLabel_->setAlignment(Qt::AlignCenter);
    layout->addWidget(learningBar_);
    layout->addWidget(waveform_);
    layout->addWidget(positionSlider_);
    layout->addWidget(timeLabel_);
    layout->addStretch();
}

void PlayerWindow::makePositionSlider() {
    positionSlider_ = new QSlider(Qt::Horizontal, playerArea_);
    positionSlider_->setObjectName(QStringLiteral("positionSlider"));
    positionSlider_->setAccessibleName(QStringLiteral("播放位置"));
    // A proxy owns the style it stands on: it gets one of its own, not the application's.
    auto* jumping = new JumpingSliderStyle;
    jumping->setParent(positionSlider_);
    positionSlider_->setStyle(jumping);
    positionSlider_->setSingleStep(kSliderStepMs);
    positionSlider_->setPageStep(kSliderStepMs * 6);
    // Every move the listener makes (drag, click in the groove, keys) is an action; the
    // player's own position updates are not.
    connect(positionSlider_, &QSlider::actionTriggered, this, &PlayerWindow::seekToSlider);
}

void PlayerWindow::seekToSlider() {
    // A click is told on both the press and the release: the second asks for nothing new.
    const qint64 wanted = positionSlider_->sliderPosition();
    if (wanted != services_.player.position())
        services_.player.setPosition(wanted);
}

void PlayerWindow::makeKeys() {
    const auto key = [this](QKeySequence sequence, auto action) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(Qt::Key_Space, [this] { playOrPause(); });
    key(Qt::Key_R, [this] { learning_.repeatSentence(); });
    key(Qt::Key_BracketLeft, [this] { learning_.slower(); });
    key(Qt::Key_BracketRight, [this] { learning_.faster(); });
    key(Qt::Key_A, [this] { learning_.setLoopStart(); });
    key(Qt::Key_B, [this] { learning_.setLoopEnd(); });
    key(Qt::Key_Escape, [this] { learning_.clearLoop(); });
    waveform_->setFocus();
}

// The arrows step through the sentences, unless the position slider has the focus and takes
// them itself.
void PlayerWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left)
        learning_.previousSentence();
    else if (event->key() == Qt::Key_Right)
        learning_.nextSentence();
    else
        ProgramWindow::keyPressEvent(event);
}

void PlayerWindow::playOrPause() {
    if (services_.player.playState() == MediaPlayer::Playing)
        services_.player.pause();
    else
        services_.player.play();
}

void PlayerWindow::makeMenus() {
    const auto menu = [this](const char* name, const QString& caption) {
        return addNamedMenu(menuBar(), name, caption);
    };
    const auto& item = addNamedItem;
    QMenu* file = menu("mnuwenjian", QStringLiteral("文件(&F)"));
    item(file, "mnuopen", QStringLiteral("打开"), [this] { openRecording(); });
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

void PlayerWindow::openAndPlay(const QString& file) {
    setMedia(file);
    offerRememberedPosition(file);
    services_.player.play();
    show();
    raise();
    activateWindow();
}

void PlayerWindow::openRecording() {
    FileDialogSetup setup;
    setup.title = QStringLiteral("打开录音文件");
    setup.folder = services_.recordingsFolder;
    setup.filter = recordingFileFilter();
    services_.player.prepare();
    const auto chosen = services_.dialogs.openFile(setup);
    if (!chosen || chosen->isEmpty())
        return; // cancelled: the player stays as it was
    const QFileInfo file(*chosen);
    if (!file.isFile() || !file.isReadable()) {
        reportFailure(*chosen, file.exists() ? QStringLiteral("没有读取权限")
                                             : QStringLiteral("文件不存在"));
        return;
    }
    setMedia(file.absoluteFilePath());
    offerRememberedPosition(file.absoluteFilePath());
    services_.player.play();
}

void PlayerWindow::setMedia(const QString& file) {
    rememberPosition();
    previousMedia_ = services_.player.url();
    openingMedia_ = file;
    learning_.clearSoundMap();
    services_.player.setUrl(file);
}

void PlayerWindow::rememberPosition() {
    const MediaPlayer& player = services_.player;
    if (player.url().isEmpty() || player.duration() <= 0)
        return;
    // A recording heard to its end starts again from the beginning next time.
    const bool nearEnd = player.position() > player.duration() - kWorthResumingMs;
    positions_.remember(player.url(), nearEnd ? 0 : player.position());
}

void PlayerWindow::offerRememberedPosition(const QString& file) {
    const auto remembered = positions_.positionOf(file);
    if (!remembered || *remembered < kWorthResumingMs)
        return;
    const QString question =
        QStringLiteral("上次听到 %1，从那里继续播放吗？").arg(clockText(*remembered));
    if (services_.dialogs.question(question, kApplicationTitle, BoxIcon::Question))
        services_.player.setPosition(*remembered);
}

void PlayerWindow::analyseLoadedMedia() {
    finder_->analyse(services_.player.url());
}

void PlayerWindow::takeSoundMap(const QString& file, const SoundMap& map) {
    // A map that comes after the listener went on to another recording is not this one's.
    if (file == services_.player.url())
        learning_.setSoundMap(map);
}

void PlayerWindow::showLoop() {
    statusPanels()[2]->setText(learning_.loopText());
}

void PlayerWindow::reportFailure(const QString& file, const QString& reason) {
    services_.dialogs.message(
        QStringLiteral("无法播放录音文件“%1”：%2").arg(QDir::toNativeSeparators(file), reason),
        kApplicationTitle, BoxIcon::Warning);
}

void PlayerWindow::mediaFailed(const QString& reason) {
    const QString failed = openingMedia_;
    const QString fallback = previousMedia_;
    // Should the earlier media fail as well, the player is left without media.
    openingMedia_ = fallback;
    previousMedia_.clear();
    reportFailure(failed, reason);
    // The player goes back to the media it had, without playing it.
    if (!fallback.isEmpty() && fallback != failed)
        services_.player.setUrl(fallback);
}

void PlayerWindow::backToRadio() {
    rememberPosition();
    services_.player.stop();
    hide();
    services_.showMainWindow();
}

QString PlayerWindow::stateText() const {
    return statusPanels()[1]->text();
}

void PlayerWindow::showPlayState() {
    if (const auto text = playStateText(services_.player.playState()))
        statusPanels()[1]->setText(*text);
}

void PlayerWindow::showPosition() {
    const qint64 length = services_.player.duration();
    const qint64 at = services_.player.position();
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
    if (watched == backPicture_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        backToRadio();
        return true;
    }
    return ProgramWindow::eventFilter(watched, event);
}

} // namespace quillora
