// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/ui/schedule_window.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/second_ticker.h"
#include "platform/settings_store.h"
#include "product/titles.h"
#include "schedule/core/listening_host.h"
#include "schedule/core/schedule_file.h"
#include "schedule/core/schedule_rules.h"
#include "schedule/core/schedule_runner.h"
#include "schedule/ui/plan_editor.h"
#include "skin/ui/skinner.h"
#include "ui/placed.h"
#include "ui/window_keys.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace quillora {

namespace {

constexpr double kWidth = 4185;
// Below the lowest row of controls (the buttons end at 5675) with a margin: every control shows.
constexpr double kHeight = 5835;
const QString kAskTitle = QStringLiteral("提示");
// Holds "1" or "0": read once in fillBoxes and written again at each toggle of the check box.
const QString kPlayableOnlyKey = QStringLiteral("SchedulePlayableStationsOnly");
// How many of the longest names are measured for the width of the station list.
constexpr int kMeasuredNames = 16;

// Opens its list at least as wide as the widest name it offers, which listWidth works out, when
// the list opens, from a few names rather than from every one of many thousands.
class StationBox final : public QComboBox {
public:
    // listWidth is called each time the popup opens, not at construction, so it measures the names
    // the box holds at that moment.
    StationBox(QWidget* parent, std::function<int()> listWidth)
        : QComboBox(parent), listWidth_(std::move(listWidth)) {}

    void showPopup() override {
        // The view's minimum width is set before the base class sizes and shows the popup, so the
        // popup opens at least that wide.
        view()->setMinimumWidth(listWidth_());
        QComboBox::showPopup();
    }

private:
    std::function<int()> listWidth_;
};

// Every box is editable, so any text can be typed, but NoInsert keeps typed text out of the items;
// all boxes share one height.
template <typename Box = QComboBox>
Box* setUpBox(Box* box, const QString& name, double left, double top, double width) {
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(pxRect(left, top, width, 300));
    return box;
}

// The station list's popup shows "（不可收听）", greyed, after each name the site cannot play;
// the name itself, which the box takes and the schedule file keeps, stays as it is.
constexpr int kUnplayableRole = StationChoices::kUnplayableRole;
const QString kUnplayableMark = QStringLiteral("（不可收听）");

// Decides from the item's kUnplayableRole data alone; only the painted text and colour change, the
// item's display data stays the plain name.
class UnplayableMarkDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(kUnplayableRole).toBool())
            return;
        option->text += kUnplayableMark;
        // The colour comes from the palette's Disabled group, so the greyed mark follows the
        // current style and skin.
        option->palette.setColor(QPalette::Text,
                                 option->palette.color(QPalette::Disabled, QPalette::Text));
    }
};

} // namespace

// The controls are made before the tickers and before setUpList and fillBoxes, which use them; the
// model signals are connected last, so followPlans answers only to changes made after
// construction.
ScheduleWindow::ScheduleWindow(ScheduleWindowServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("frmDingshishouting"));
    setWindowTitle(QStringLiteral("定时收听设置_") + kShortTitle);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(pxSize(kWidth, kHeight));
    closeOnEscape(this);
    makeControls();
    // Both tickers are children of this window and go with it. The schedule runner gets the whole
    // PassedSeconds, the clock only its last second.
    reminderTimer_ = new SecondTicker(
        services_.clock, [this](const PassedSeconds& seconds) { runSchedule(seconds); }, this);
    reminderTimer_->setObjectName(QStringLiteral("scheduleTicker"));
    clockTimer_ = new SecondTicker(
        services_.clock, [this](const PassedSeconds& seconds) { refreshClockLabel(seconds.last); },
        this);
    clockTimer_->setObjectName(QStringLiteral("clockTicker"));

    placeBesideMainWindow();
    services_.skin.skinWindow(this);
    setUpList();
    fillBoxes();
    // The proposal fills hour and minute; the second box keeps the "00" fillBoxes set.
    const ProposedStart proposal = defaultStartTime(services_.clock.now());
    hourBox_->setCurrentText(proposal.hour);
    minuteBox_->setCurrentText(proposal.minute);
    // Filled at once rather than at the first tick, so the label is never empty.
    refreshClockLabel(services_.clock.now());
    connect(&model_, &ScheduleModel::rowsInserted, this, &ScheduleWindow::followPlans);
    connect(&model_, &ScheduleModel::rowsRemoved, this, &ScheduleWindow::followPlans);
    connect(&model_, &ScheduleModel::dataChanged, this, &ScheduleWindow::followPlans);
    connect(&model_, &ScheduleModel::modelReset, this, &ScheduleWindow::followPlans);
}

// The runner wakes the moment a plan that can start or stop something comes, so that no plan's
// second passes unexamined, and rests when the last one goes.
void ScheduleWindow::followPlans() {
    // The four connected signals cover rows added, removed, edited and reset, so this check
    // follows every change to the plans. The ticker is resumed or stopped only when its state must
    // change, so a running ticker is not restarted by each edit.
    const bool needed = canStartOrStop(model_);
    if (needed && !reminderTimer_->isRunning())
        reminderTimer_->resume();
    else if (!needed && reminderTimer_->isRunning())
        reminderTimer_->stop();
}

void ScheduleWindow::makeControls() {
    clockLabel_ = placed<QLabel>(this, QString(), 720, 240, 4575, 255);
    clockLabel_->setObjectName(QStringLiteral("时间标签"));
    QFont clockFont(QStringLiteral("宋体"));
    clockFont.setPointSizeF(14.25);
    clockLabel_->setFont(clockFont);
    clockLabel_->setForegroundRole(QPalette::Highlight);
    // The list shows model_ itself; the runner, the editor and the file save all work on the same
    // model.
    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("ListView1"));
    list_->setGeometry(pxRect(0, 720, 4215, 2600));
    list_->setModel(&model_);
    list_->setAccessibleName(QStringLiteral("收听计划"));

    placed<QLabel>(this, QStringLiteral("开始时间："), 120, 3540, 1095, 255);
    const auto makeBox = [this](const QString& name, double left, double top, double width) {
        return setUpBox(new QComboBox(this), name, left, top, width);
    };
    hourBox_ = makeBox(QStringLiteral("CBoxHour"), 1080, 3480, 615);
    placed<QLabel>(this, QStringLiteral("点"), 1800, 3550, 255, 255);
    minuteBox_ = makeBox(QStringLiteral("CBoxMin"), 2160, 3480, 615);
    placed<QLabel>(this, QStringLiteral("分"), 2880, 3550, 495, 255);
    secondBox_ = makeBox(QStringLiteral("CBoxSec"), 3120, 3480, 615);
    placed<QLabel>(this, QStringLiteral("秒"), 3840, 3550, 495, 255);
    // The start's three boxes share one label: each says which part of the time it holds.
    hourBox_->setAccessibleName(QStringLiteral("开始时间：点"));
    minuteBox_->setAccessibleName(QStringLiteral("开始时间：分"));
    secondBox_->setAccessibleName(QStringLiteral("开始时间：秒"));
    auto* durationLabel = placed<QLabel>(this, QStringLiteral("收听时长："), 120, 4020, 1095, 375);
    durationBox_ = makeBox(QStringLiteral("CBoxShiChang"), 1080, 3960, 1695);
    durationLabel->setBuddy(durationBox_);
    auto* stationLabel = placed<QLabel>(this, QStringLiteral("收听电台："), 120, 4500, 1455, 255);
    // A StationBox, unlike the plain boxes makeBox builds, so its popup widens to stationListWidth
    // each time it opens.
    stationBox_ = setUpBox(new StationBox(this, [this] { return stationListWidth(); }),
                           QStringLiteral("CBoxDiantai"), 1080, 4440, 1695);
    stationLabel->setBuddy(stationBox_);
    playableOnlyBox_ =
        placed<QCheckBox>(this, QStringLiteral("只显示可收听的电台"), 1080, 4860, 3000, 300);
    playableOnlyBox_->setObjectName(QStringLiteral("chkPlayableOnly"));
    addButton_ = placed<QPushButton>(this, QStringLiteral("添加"), 480, 5300, 855, 375);
    addButton_->setObjectName(QStringLiteral("CmdAddItem"));
    deleteButton_ = placed<QPushButton>(this, QStringLiteral("删除"), 1680, 5300, 855, 375);
    deleteButton_->setObjectName(QStringLiteral("CmdDelete"));
    clearButton_ = placed<QPushButton>(this, QStringLiteral("清除"), 2880, 5300, 855, 375);
    clearButton_->setObjectName(QStringLiteral("CmdClear"));

    popupMenu_ = new QMenu(QStringLiteral("右键菜单"), this);
    popupMenu_->setObjectName(QStringLiteral("mnuPop"));
    addAction_ = popupMenu_->addAction(QStringLiteral("添加"));
    addAction_->setObjectName(QStringLiteral("mnuAdd"));
    // The add entry stays hidden; adding runs through the button, which reaches the same
    // addPlanFromBoxes.
    addAction_->setVisible(false);
    editAction_ = popupMenu_->addAction(QStringLiteral("修改"));
    editAction_->setObjectName(QStringLiteral("mnuEdit"));
    popupMenu_->addSeparator();
    deleteAction_ = popupMenu_->addAction(QStringLiteral("删除"));
    deleteAction_->setObjectName(QStringLiteral("mnuDelete"));

    connect(playableOnlyBox_, &QCheckBox::toggled, this, &ScheduleWindow::offerPlayableOnly);
    connect(addButton_, &QPushButton::clicked, this, &ScheduleWindow::addPlanFromBoxes);
    connect(addAction_, &QAction::triggered, this, &ScheduleWindow::addPlanFromBoxes);
    connect(deleteButton_, &QPushButton::clicked, this, &ScheduleWindow::deleteSelectedPlans);
    connect(clearButton_, &QPushButton::clicked, this, &ScheduleWindow::clearPlans);
    connect(editAction_, &QAction::triggered, this, &ScheduleWindow::editCurrentPlan);
    connect(deleteAction_, &QAction::triggered, this, &ScheduleWindow::deleteSelectedPlansFromMenu);
    // Mouse presses land on the viewport, not on the tree view, so the filter watches the
    // viewport; eventFilter takes right presses and left double-clicks.
    list_->viewport()->installEventFilter(this);
}

ScheduleWindow::~ScheduleWindow() {
    // The editor is a window without a parent, so it is not deleted with this one. The QPointer
    // turns null once the editor has deleted itself on close, and deleting null does nothing.
    delete editor_.data();
}

PlanEditor* ScheduleWindow::editor() const {
    return editor_;
}

void ScheduleWindow::placeBesideMainWindow() {
    // Directly left of the main window, top edges level; both windows carry the same frame.
    const QRect main = services_.host.mainWindowFrame();
    // This window's width plus the main window's frame border, the frame's width less its client
    // width, never below 0. A main frame 800 wide with a client 784 wide and this window 420 wide
    // gives 436, so x = main.left() − 436.
    const int frameWidth =
        width() + std::max(0, main.width() - services_.host.mainWindowClientWidth());
    QPoint topLeft(main.left() - frameWidth, main.top());
    // A window standing off the screen could not be reached: bring it back onto the screen.
    if (const QScreen* screen = QGuiApplication::screenAt(main.center())) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(
            std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
        topLeft.setY(
            std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(topLeft);
}

void ScheduleWindow::showEvent(QShowEvent* event) {
    // Loaded hidden at the main window's first display, this window may have been placed before
    // the window manager placed the main window: the first showing places it again.
    if (!placedOnShow_) {
        // The flag is set first, so only the first showing places the window again; later showings
        // keep where the user moved it.
        placedOnShow_ = true;
        placeBesideMainWindow();
    }
    // The list is rebuilt only once setStationAvailability has supplied a reason function; until
    // then the names stay those fillBoxes set.
    if (unavailableReason_)
        refreshStationList();
    // The clock shows the present time at once, and ticks only while it can be seen.
    refreshClockLabel(services_.clock.now());
    clockTimer_->resume();
    QWidget::showEvent(event);
}

void ScheduleWindow::hideEvent(QHideEvent* event) {
    // Paired with resume in showEvent, so the clock ticks only while the window is visible.
    clockTimer_->stop(); // hidden or minimised
    QWidget::hideEvent(event);
}

void ScheduleWindow::setUpList() {
    list_->setColumnWidth(0, px(1288));
    list_->setColumnWidth(1, px(1288));
    list_->setColumnWidth(2, px(1628));
    list_->setRootIsDecorated(false);
    list_->setFrameShape(QFrame::NoFrame);
    // Editing is off; a left double-click on a row is taken by eventFilter and removes the plan.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The right press is handled in eventFilter; suppressing the context menu event keeps a second
    // menu from showing.
    list_->setContextMenuPolicy(Qt::PreventContextMenu);
    list_->setUniformRowHeights(true);
    // Grid lines between the cells; a selected row keeps its own colours so that it stays
    // readable under any style, the skin's included.
    list_->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
        "QTreeView::item:selected { background: #3d7ad6; color: white; }"));
}

void ScheduleWindow::fillBoxes() {
    // Hours are unpadded, "0" to "23", while minutes and seconds are two digits; addPlanFromBoxes
    // joins them as they stand, so 7, 05 and 00 make "7:05:00", the "H:mm:ss" form the editor
    // parses.
    for (int hour = 0; hour < 24; ++hour)
        hourBox_->addItem(QString::number(hour));
    for (int value = 0; value < 60; ++value) {
        const QString text = QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
        minuteBox_->addItem(text);
        secondBox_->addItem(text);
    }
    secondBox_->setCurrentText(QStringLiteral("00"));
    durationBox_->addItems(kDurations);
    durationBox_->setCurrentText(kNoEnd);
    stationBox_->setItemDelegate(new UnplayableMarkDelegate(stationBox_));
    // The listener's stations may be many thousands: neither the box nor its popup measures
    // every name, and a name is looked up only when the popup shows it.
    stationBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // qobject_cast gives null when the popup's view is not a QListView, and the step is then
    // skipped.
    if (auto* popup = qobject_cast<QListView*>(stationBox_->view()))
        popup->setUniformItemSizes(true);
    // Any stored value other than exactly "1", a missing one included, offers every station.
    const bool playableOnly = services_.settings.read(kPlayableOnlyKey) == QStringLiteral("1");
    stationChoices_.setPlayableOnly(playableOnly);
    // The listener's own stations start empty; setStationAvailability adds them later.
    stationChoices_.setNames(kScheduleStations, {});
    stationBox_->setModel(&stationChoices_);
    stationBox_->setCurrentText(kScheduleStations.first());
    // Without the blocker setChecked would emit toggled, and offerPlayableOnly would write the
    // same setting straight back.
    const QSignalBlocker remembered(playableOnlyBox_); // shown as it was chosen, not chosen again
    playableOnlyBox_->setChecked(playableOnly);
}

void ScheduleWindow::offerPlayableOnly(bool playableOnly) {
    // The typed text is kept across the change of list, so switching the filter does not replace
    // the station the user entered.
    const QString typed = stationBox_->currentText();
    stationChoices_.setPlayableOnly(playableOnly);
    stationBox_->setCurrentText(typed);
    services_.settings.write(kPlayableOnlyKey,
                             playableOnly ? QStringLiteral("1") : QStringLiteral("0"));
}

// Measures only the kMeasuredNames widest candidates, unplayable ones with the mark appended, as
// the delegate paints them. Adds the scroll bar's width and the frame on both sides.
int ScheduleWindow::stationListWidth() const {
    const QAbstractItemView* view = stationBox_->view();
    // Each name measured as the list's items are: by the style, in the list's font.
    QStyleOptionViewItem item;
    item.initFrom(view);
    item.font = view->font();
    item.features = QStyleOptionViewItem::HasDisplay;
    int widest = 0;
    for (const StationChoices::Candidate& candidate : stationChoices_.widestNames(kMeasuredNames)) {
        item.text = candidate.unplayable ? candidate.name + kUnplayableMark : candidate.name;
        widest = std::max(
            widest,
            view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &item, {}, view).width());
    }
    // The scroll bar and the frame take their room beside the items.
    return widest + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth();
}

void ScheduleWindow::setStationAvailability(
    std::function<QString(const QString&)> unavailableReason,
    std::function<QStringList()> listenerStationNames) {
    unavailableReason_ = std::move(unavailableReason);
    listenerStationNames_ = std::move(listenerStationNames);
    // The reason function is shared with stationChoices_, which uses it for the unplayable mark;
    // the list is rebuilt at once with the listener's names.
    stationChoices_.setUnavailableReason(unavailableReason_);
    refreshStationList();
}

// The listener's stations change on the page at any time: the list is made again at each showing.
void ScheduleWindow::refreshStationList() {
    const QString typed = stationBox_->currentText();
    // Without a function for the listener's names, only kScheduleStations are offered.
    stationChoices_.setNames(kScheduleStations,
                             listenerStationNames_ ? listenerStationNames_() : QStringList());
    stationBox_->setCurrentText(typed);
}

bool ScheduleWindow::addAnywayWhenUnplayable(const QString& station) {
    // An empty reason counts as playable, as does every station before a reason function is
    // supplied; otherwise the plan is added only if the user answers yes.
    const QString reason = unavailableReason_ ? unavailableReason_(station) : QString();
    return reason.isEmpty() ||
           services_.dialogs.question(
               QStringLiteral("当前电台网站无法收听“%1”（%2）。仍然添加这个收听计划吗？")
                   .arg(station, reason),
               kAskTitle);
}

// The start time is checked first, then the duration through computeEndText, then playability; the
// first step that fails stops with a message or a question and adds nothing.
void ScheduleWindow::addPlanFromBoxes() {
    const QString hour = hourBox_->currentText();
    const QString minute = minuteBox_->currentText();
    const QString second = secondBox_->currentText();
    if (const auto problem = validateStartTime(hour, minute, second)) {
        services_.dialogs.message(*problem, kApplicationTitle);
        return;
    }
    const auto end = computeEndText(hour, minute, second, durationBox_->currentText());
    if (!end) {
        services_.dialogs.message(kInvalidDurationMessage, kApplicationTitle);
        return;
    }
    if (!addAnywayWhenUnplayable(stationBox_->currentText()))
        return;
    // The start is joined from the box texts exactly as they stand; the end comes from
    // computeEndText.
    model_.addPlan({hour + QLatin1Char(':') + minute + QLatin1Char(':') + second, *end,
                    stationBox_->currentText()});
}

bool ScheduleWindow::hasCurrentRow() const {
    return list_->selectionModel()->currentIndex().isValid();
}

void ScheduleWindow::removeSelectedRows() {
    QList<int> rows;
    // selectedRows gives one index per fully selected row; all rows go to removePlans in one call.
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows << index.row();
    model_.removePlans(rows);
}

void ScheduleWindow::deleteSelectedPlans() {
    // From the button the current row is checked before asking; from the menu the question comes
    // first and the check after.
    if (!hasCurrentRow())
        return;
    if (services_.dialogs.question(QStringLiteral("你确定要删除所选收听计划吗？"), kAskTitle))
        removeSelectedRows();
}

void ScheduleWindow::deleteSelectedPlansFromMenu() {
    if (!services_.dialogs.question(QStringLiteral("你确定要删除所选收听计划吗？"), kAskTitle))
        return;
    if (hasCurrentRow())
        removeSelectedRows();
}

void ScheduleWindow::clearPlans() {
    // With no plans, nothing is asked.
    if (model_.planCount() == 0)
        return;
    if (services_.dialogs.question(QStringLiteral("你确定要清除所有收听计划吗？"), kAskTitle))
        model_.clear();
}

void ScheduleWindow::editCurrentPlan() {
    // Only one editor at a time: an open one is raised rather than a second made. Its row is read
    // only when it is made, in its constructor.
    if (!editor_) {
        editor_ = new PlanEditor(model_, *list_->selectionModel(), services_.dialogs, this);
        editor_->setAttribute(Qt::WA_DeleteOnClose);
    }
    editor_->show();
    editor_->raise();
}

void ScheduleWindow::listRightPressed(const QPoint& position) {
    // A right press on a row makes it current; a press on empty space keeps the current row, and
    // the menu opens only when a row is current.
    if (const QModelIndex row = list_->indexAt(position); row.isValid())
        list_->setCurrentIndex(row);
    if (hasCurrentRow())
        popupMenu_->popup(list_->viewport()->mapToGlobal(position));
}

void ScheduleWindow::listDoubleClicked() {
    // Removes the current row at once, without a question.
    if (hasCurrentRow())
        model_.removeRows(list_->selectionModel()->currentIndex().row(), 1);
}

bool ScheduleWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) {
                listRightPressed(mouse->position().toPoint());
                // Returning true consumes the event, so the view does not also act on it; other
                // events fall through to the base filter.
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                listDoubleClicked();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScheduleWindow::runSchedule(const PassedSeconds& seconds) {
    // The qualified name calls the free runner, not this member again.
    quillora::runSchedule(model_, services_.host, seconds);
}

void ScheduleWindow::refreshClockLabel(const QDateTime& now) {
    clockLabel_->setText(services_.dateTimeText.text(now));
}

void ScheduleWindow::closeEvent(QCloseEvent* event) {
    // Closing always goes ahead; a failed save is only reported. An open editor is closed
    // afterwards, and the edit pending in it is not written.
    event->accept();
    const SaveOutcome outcome = saveSchedule(model_, services_.scheduleFile);
    if (!outcome.saved)
        services_.dialogs.message(QStringLiteral("收听计划未能保存到文件 %1：%2")
                                      .arg(services_.scheduleFile, outcome.reason),
                                  kApplicationTitle, BoxIcon::Warning);
    if (editor_)
        editor_->close();
}

} // namespace quillora
