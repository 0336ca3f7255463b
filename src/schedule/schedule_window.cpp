/*
 * Runs the schedule window. It builds the plan list; the boxes for a new plan's start, duration
 * and station; the buttons; and a context menu. It also runs two once-a-second tickers from the
 * injected clock: one matches plans against the time of day and starts or stops listening through
 * the host, and the other refreshes the clock label. Plans exist only as the text of the list's
 * rows. ListViewSchedule reads them from there for the runner and for saving, and setPlan writes
 * them. Form_Load must run before use, and closing saves the list to the schedule file and closes
 * any open plan editor.
 */
#include "schedule/schedule_window.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/placed.h"
#include "schedule/listening_host.h"
#include "schedule/plan_editor.h"
#include "schedule/schedule_file.h"
#include "schedule/schedule_rules.h"
#include "schedule/schedule_runner.h"
#include "skin/skinner.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>

namespace quillora {

namespace {

// This is the window's width before px converts it. The height is taken from the main window.
constexpr double kWidth = 4185;
const QString kAskTitle = QStringLiteral("提示");
const QString kAppTitle = QStringLiteral("岚舟英语听力收音机");

// The box is editable, so a value can be typed, but typed text is never added to its item list.
QComboBox* makeBox(QWidget* parent, double left, double top, double width) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(pxRect(left, top, width, 300));
    return box;
}

} // namespace

int ListViewSchedule::rowCount() const {
    return list_->topLevelItemCount();
}

// Columns 0, 1 and 2 hold start, end and station, the same order setPlan writes them in.
ListeningPlan ListViewSchedule::plan(int row) const {
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    return {item->text(0), item->text(1), item->text(2)};
}

// A plan's three texts reach a row only through this function. Both adding a plan and the plan
// editor use it.
void setPlan(QTreeWidgetItem* row, const ListeningPlan& plan) {
    row->setText(0, plan.StartText);
    row->setText(1, plan.EndText);
    row->setText(2, plan.StationName);
}

frmDingshishouting::frmDingshishouting(ScheduleWindowServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), schedule_(nullptr) {
    setWindowTitle(QStringLiteral("定时收听设置_岚舟网络收音机"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    时间标签 = placed<QLabel>(this, QString(), 720, 240, 4575, 255);
    QFont clockFont(QStringLiteral("宋体"));
    clockFont.setPointSizeF(14.25);
    时间标签->setFont(clockFont);
    时间标签->setForegroundRole(QPalette::Highlight);
    ListView1 = new QTreeWidget(this);
    ListView1->setGeometry(pxRect(0, 720, 4215, 2600));
    // The schedule view wraps ListView1, so it can be made only after the list exists.
    schedule_ = ListViewSchedule(ListView1);

    placed<QLabel>(this, QStringLiteral("开始时间："), 120, 3540, 1095, 255);
    CBoxHour = makeBox(this, 1080, 3480, 615);
    placed<QLabel>(this, QStringLiteral("点"), 1800, 3550, 255, 255);
    CBoxMin = makeBox(this, 2160, 3480, 615);
    placed<QLabel>(this, QStringLiteral("分"), 2880, 3550, 495, 255);
    CBoxSec = makeBox(this, 3120, 3480, 615);
    placed<QLabel>(this, QStringLiteral("秒"), 3840, 3550, 495, 255);
    placed<QLabel>(this, QStringLiteral("收听时长："), 120, 4020, 1095, 375);
    CBoxShiChang = makeBox(this, 1080, 3960, 1695);
    placed<QLabel>(this, QStringLiteral("收听电台："), 120, 4500, 1455, 255);
    CBoxDiantai = makeBox(this, 1080, 4440, 1695);
    CmdAddItem = placed<QPushButton>(this, QStringLiteral("添加"), 480, 4940, 855, 375);
    CmdDelete = placed<QPushButton>(this, QStringLiteral("删除"), 1680, 4940, 855, 375);
    CmdClear = placed<QPushButton>(this, QStringLiteral("清除"), 2880, 4940, 855, 375);
    // The station hand-off lies below the visible area: the user never sees it.
    TBoxMingCheng = new QLineEdit(this);
    TBoxMingCheng->setGeometry(pxRect(120, 6600, 1695, 300));

    mnuPop = new QMenu(QStringLiteral("右键菜单"), this);
    mnuAdd = mnuPop->addAction(QStringLiteral("添加"));
    // The hidden add entry stays connected to CmdAddItem_Click, like the add button.
    mnuAdd->setVisible(false);
    mnuEdit = mnuPop->addAction(QStringLiteral("修改"));
    mnuPop->addSeparator();
    mnuDelete = mnuPop->addAction(QStringLiteral("删除"));

    connect(CmdAddItem, &QPushButton::clicked, this, &frmDingshishouting::CmdAddItem_Click);
    connect(mnuAdd, &QAction::triggered, this, &frmDingshishouting::CmdAddItem_Click);
    connect(CmdDelete, &QPushButton::clicked, this, &frmDingshishouting::CmdDelete_Click);
    connect(CmdClear, &QPushButton::clicked, this, &frmDingshishouting::CmdClear_Click);
    connect(mnuEdit, &QAction::triggered, this, &frmDingshishouting::mnuEdit_Click);
    connect(mnuDelete, &QAction::triggered, this, &frmDingshishouting::mnuDelete_Click);
    // This filter on the viewport is what routes right presses and double clicks to
    // listRightPressed and listDoubleClicked.
    ListView1->viewport()->installEventFilter(this);

    // Both tickers are created here but start only at the end of Form_Load.
    reminderTimer_ = std::make_unique<SecondTicker>(
        services_.clock, [this](const QDateTime& now) { RunScheduleTick(now); });
    clockTimer_ = std::make_unique<SecondTicker>(
        services_.clock, [this](const QDateTime& now) { RefreshClockLabel(now); });
}

frmDingshishouting::~frmDingshishouting() {
    // The editor is created without a parent, so Qt's parent-child cleanup never deletes it. It is
    // deleted here instead.
    delete editor_.data();
}

frmEdit* frmDingshishouting::editor() const {
    return editor_;
}

void frmDingshishouting::Form_Load() {
    placeBesideMainWindow();
    services_.skin.SkinWindow(this);
    setUpList();
    fillBoxes();
    // Only hour and minute are proposed. The second box keeps the "00" that fillBoxes has just
    // set.
    const ProposedStart proposal = DefaultStartTime(services_.clock.now());
    CBoxHour->setCurrentText(proposal.hour);
    CBoxMin->setCurrentText(proposal.minute);
    RefreshClockLabel(services_.clock.now());
    reminderTimer_->start();
    clockTimer_->start();
}

void frmDingshishouting::placeBesideMainWindow() {
    const QRect main = services_.host.mainWindowFrame();
    // The window keeps its own width, takes the main window's height and sits directly to the main
    // window's left.
    setFixedSize(px(kWidth), main.height());
    QPoint topLeft(main.left() - width(), main.top());
    // A window standing off the screen could not be reached: bring it back onto the screen.
    if (const QScreen* screen = QGuiApplication::screenAt(main.center())) {
        const QRect area = screen->availableGeometry();
        // The max keeps the upper bound from falling below the lower one when the window is wider
        // or taller than the available area. std::clamp requires that ordering, and in that case
        // the window lands on the area's left or top edge.
        topLeft.setX(
            std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
        topLeft.setY(
            std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(topLeft);
}

void frmDingshishouting::setUpList() {
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels(
        {QStringLiteral("开始时间"), QStringLiteral("结束时间"), QStringLiteral("电台名称")});
    ListView1->setColumnWidth(0, px(1288));
    ListView1->setColumnWidth(1, px(1288));
    ListView1->setColumnWidth(2, px(1628));
    ListView1->setRootIsDecorated(false);
    ListView1->setFrameShape(QFrame::NoFrame);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Suppresses the view's own context-menu handling. Right presses reach the menu through
    // eventFilter instead.
    ListView1->setContextMenuPolicy(Qt::PreventContextMenu);
    ListView1->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"));
}

void frmDingshishouting::fillBoxes() {
    // Hours are unpadded, while minutes and seconds are padded to two digits. These are exactly
    // the forms validateStartTime accepts.
    for (int hour = 0; hour < 24; ++hour)
        CBoxHour->addItem(QString::number(hour));
    for (int value = 0; value < 60; ++value) {
        const QString text = QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
        CBoxMin->addItem(text);
        CBoxSec->addItem(text);
    }
    CBoxSec->setCurrentText(QStringLiteral("00"));
    CBoxShiChang->addItems(kDurations);
    CBoxShiChang->setCurrentText(kNoEnd);
    CBoxDiantai->addItems(kScheduleStations);
    CBoxDiantai->setCurrentText(kScheduleStations.first());
}

void frmDingshishouting::CmdAddItem_Click() {
    const QString hour = CBoxHour->currentText();
    const QString minute = CBoxMin->currentText();
    const QString second = CBoxSec->currentText();
    // Validation comes first, because computeEndText relies on the boxes already holding digits.
    if (const auto problem = ValidateStartTime(hour, minute, second)) {
        services_.dialogs.message(*problem, kAppTitle);
        return;
    }
    const auto end = ComputeEndText(hour, minute, second, CBoxShiChang->currentText());
    if (!end) {
        services_.dialogs.message(kInvalidDurationMessage, kAppTitle);
        return;
    }
    auto* row = new QTreeWidgetItem(ListView1);
    // The start text joins the boxes as typed. After validation, this is the same H:MM:SS form
    // that the runner matches.
    setPlan(row, {hour + QLatin1Char(':') + minute + QLatin1Char(':') + second, *end,
                  CBoxDiantai->currentText()});
}

void frmDingshishouting::removeSelectedRows() {
    // The loop walks from the bottom up, so taking a row out does not shift the indices still to
    // be visited. Every selected row is removed, not only the current one.
    for (int row = ListView1->topLevelItemCount() - 1; row >= 0; --row)
        if (ListView1->topLevelItem(row)->isSelected())
            delete ListView1->takeTopLevelItem(row);
}

void frmDingshishouting::CmdDelete_Click() {
    // The button asks for confirmation only when a row is current. The menu entry below asks first
    // and checks afterwards.
    if (!ListView1->currentItem())
        return;
    if (services_.dialogs.question(QStringLiteral("你确定要删除所选收听计划吗？"), kAskTitle))
        removeSelectedRows();
}

void frmDingshishouting::mnuDelete_Click() {
    if (!services_.dialogs.question(QStringLiteral("你确定要删除所选收听计划吗？"), kAskTitle))
        return;
    if (ListView1->currentItem())
        removeSelectedRows();
}

void frmDingshishouting::CmdClear_Click() {
    // With an empty list, clearing is skipped and nothing is asked.
    if (ListView1->topLevelItemCount() == 0)
        return;
    if (services_.dialogs.question(QStringLiteral("你确定要清除所有收听计划吗？"), kAskTitle))
        ListView1->clear();
}

void frmDingshishouting::mnuEdit_Click() {
    // Only one editor is kept. Editing again shows and raises the open editor without loading it
    // again, so its values stay those of its first Form_Load.
    if (!editor_) {
        editor_ = new frmEdit(ListView1, this);
        editor_->setAttribute(Qt::WA_DeleteOnClose);
        editor_->Form_Load();
    }
    editor_->show();
    editor_->raise();
}

void frmDingshishouting::listRightPressed(const QPoint& position) {
    // A right press on a row makes that row current. On empty space the current row is kept, and
    // the menu opens only if some row is current.
    if (QTreeWidgetItem* row = ListView1->itemAt(position))
        ListView1->setCurrentItem(row);
    if (ListView1->currentItem())
        mnuPop->popup(ListView1->viewport()->mapToGlobal(position));
}

void frmDingshishouting::listDoubleClicked() {
    // A double click deletes the current row at once, without asking for confirmation.
    if (QTreeWidgetItem* row = ListView1->currentItem())
        delete row;
}

bool frmDingshishouting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) {
                listRightPressed(mouse->position().toPoint());
                // Returning true consumes the press, so the view does not handle it as well.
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

void frmDingshishouting::RunScheduleTick(const QDateTime& now) {
    // Only the clock text of now is matched, by exact comparison with each plan's start and end
    // texts.
    const TickActions actions = quillora::RunScheduleTick(schedule_, timeOfDayText(now.time()));
    if (actions.startStation) {
        // The station name is handed over through the hidden line edit before the host is told to
        // start.
        TBoxMingCheng->setText(*actions.startStation);
        services_.host.showMainWindow();
        services_.host.startListening();
    }
    if (actions.stop) {
        services_.host.showMainWindow();
        services_.host.stopListening();
    }
}

void frmDingshishouting::RefreshClockLabel(const QDateTime& now) {
    时间标签->setText(services_.dateTimeText.text(now));
}

void frmDingshishouting::Form_Unload() {
    // The schedule is saved on every close. A failure shows a warning with the file name and the
    // reason.
    const SaveOutcome outcome = SaveSchedule(schedule_, services_.scheduleFile);
    if (!outcome.saved)
        services_.dialogs.message(QStringLiteral("收听计划未能保存到文件 %1：%2")
                                      .arg(services_.scheduleFile, outcome.reason),
                                  kAppTitle, BoxIcon::Warning);
    // An open editor is closed together with the schedule window.
    if (editor_)
        editor_->close();
}

void frmDingshishouting::closeEvent(QCloseEvent* event) {
    // The close is accepted before saving, so a failed save only warns and cannot keep the window
    // open.
    event->accept();
    Form_Unload();
}

} // namespace quillora
