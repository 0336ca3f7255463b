// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/ui/podcast_window.h"

#include "podcast/core/podcast_model.h"
#include "podcast/ui/artwork_icons.h"
#include "product/titles.h"
#include "skin/ui/skinner.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QStyledItemDelegate>

namespace quillora {

namespace {

// Gives each button a fixed object name beside its caption, so the control is found by name and
// not by the listener's text.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The download column: a progress bar while a download with a known length runs, its text
// otherwise.
class ProgressDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Takes the percentage from the model's ProgressRole and the bar's label from DisplayRole, so
    // bar and text always agree.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int percent = index.data(ProgressRole).toInt();
        // -1 means no known length or no download. The cell is then drawn as ordinary text, such
        // as a byte count.
        if (percent < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionProgressBar bar;
        // The bar is inset 2 pixels on each side, so neighbouring rows' bars do not touch.
        bar.rect = option.rect.adjusted(2, 2, -2, -2);
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = percent;
        bar.text = index.data(Qt::DisplayRole).toString();
        bar.textVisible = true;
        // Without State_Horizontal some styles draw the bar vertically.
        bar.state = option.state | QStyle::State_Horizontal;
        const QWidget* view = option.widget;
        // The view's own style is used, so a skinned window draws its bars in its skin; the
        // application style is used only when there is no widget.
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, view);
    }
};

} // namespace

// The steps must run in this order. bindModel needs the views and their selection models that
// makeControls creates, and the skin is applied last so every named widget exists.
PodcastWindow::PodcastWindow(PodcastModel& model, Skinner& skin, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("frmPodcasts"));
    setWindowTitle(QStringLiteral("播客_") + kShortTitle);
    // Qt::Window keeps it a separate top-level window even though it has a parent.
    setWindowFlags(Qt::Window);
    resize(960, 600);
    makeControls();
    bindModel();
    skin.skinWindow(this);
}

void PodcastWindow::makeControls() {
    auto* commands = new QHBoxLayout;
    addButton_ = button(this, "cmdAddSubscription", QStringLiteral("添加订阅"));
    unsubscribeButton_ = button(this, "cmdUnsubscribe", QStringLiteral("取消订阅"));
    refreshButton_ = button(this, "cmdRefreshAll", QStringLiteral("全部更新"));
    searchButton_ = button(this, "cmdSearchPodcasts", QStringLiteral("搜索播客"));
    QPushButton* importButton = button(this, "cmdImportOpml", QStringLiteral("导入 OPML"));
    QPushButton* exportButton = button(this, "cmdExportOpml", QStringLiteral("导出 OPML"));
    QPushButton* settingsButton = button(this, "cmdPodcastSettings", QStringLiteral("设置"));
    // The order here is the order of the buttons on screen, left to right.
    for (QPushButton* b : {addButton_, unsubscribeButton_, refreshButton_, searchButton_,
                           importButton, exportButton, settingsButton})
        commands->addWidget(b);
    commands->addStretch();

    // The list shows the identity proxy, not the model, so its rows and row numbers are the
    // subscriptions' own, with artwork put in for the icon.
    subscriptionIcons_ = new ArtworkIcons(this);
    subscriptionIcons_->setSourceModel(&model_.subscriptions());
    subscriptions_ = new QListView(this);
    subscriptions_->setObjectName(QStringLiteral("lstSubscriptions"));
    subscriptions_->setAccessibleName(QStringLiteral("订阅"));
    subscriptions_->setModel(subscriptionIcons_);
    subscriptions_->setIconSize(QSize(48, 48));
    subscriptions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    subscriptions_->setWordWrap(true);

    feedLabel_ = new QLabel(this);
    feedLabel_->setObjectName(QStringLiteral("lblFeed"));
    feedLabel_->setTextFormat(Qt::PlainText);
    feedLabel_->setWordWrap(true);
    episodes_ = new QTreeView(this);
    episodes_->setObjectName(QStringLiteral("lstEpisodes"));
    episodes_->setAccessibleName(QStringLiteral("节目"));
    // The episodes use the model's table directly: their row numbers are the ones handed back to
    // the model's episode commands.
    episodes_->setModel(&model_.episodes());
    episodes_->setRootIsDecorated(false);
    episodes_->setUniformRowHeights(true); // a feed may have thousands of episodes
    episodes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    episodes_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The delegate is parented to the view, so it is deleted with it.
    episodes_->setItemDelegateForColumn(EpisodeTable::ProgressColumn,
                                        new ProgressDelegate(episodes_));
    QHeaderView* header = episodes_->header();
    // The title column takes all spare width and the other columns keep the fixed widths set
    // below.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(EpisodeTable::TitleColumn, QHeaderView::Stretch);
    header->resizeSection(EpisodeTable::DateColumn, 90);
    header->resizeSection(EpisodeTable::LengthColumn, 70);
    header->resizeSection(EpisodeTable::SizeColumn, 80);
    header->resizeSection(EpisodeTable::StateColumn, 150);
    header->resizeSection(EpisodeTable::ProgressColumn, 100);
    // Plain text: a description never loads a picture or runs anything.
    description_ = new QPlainTextEdit(this);
    description_->setObjectName(QStringLiteral("txtDescription"));
    description_->setAccessibleName(QStringLiteral("节目简介"));
    description_->setReadOnly(true);
    // Caps the description's height, so the episode list keeps most of the side's height.
    description_->setMaximumHeight(110);

    auto* episodeCommands = new QHBoxLayout;
    downloadButton_ = button(this, "cmdDownload", QStringLiteral("下载"));
    deleteButton_ = button(this, "cmdDelete", QStringLiteral("删除"));
    playedButton_ = button(this, "cmdMarkPlayed", QStringLiteral("标为已听"));
    playButton_ = button(this, "cmdPlay", QStringLiteral("播放"));
    episodeCommands->addStretch();
    for (QPushButton* b : {downloadButton_, deleteButton_, playedButton_, playButton_})
        episodeCommands->addWidget(b);

    auto* feedSide = new QWidget(this);
    auto* feedLayout = new QVBoxLayout(feedSide);
    feedLayout->setContentsMargins(0, 0, 0, 0);
    feedLayout->addWidget(feedLabel_);
    feedLayout->addWidget(episodes_, 1);
    feedLayout->addWidget(description_);
    feedLayout->addLayout(episodeCommands);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(subscriptions_);
    splitter->addWidget(feedSide);
    // When the window grows, the feed side gets three parts of the extra width for each part the
    // list gets.
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({260, 700});

    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("lblNotice"));
    notice_->setTextFormat(Qt::PlainText);
    // Lets the listener select and copy a notice, such as an error, with the mouse.
    notice_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(splitter, 1);
    layout->addWidget(notice_);

    // Each command only passes the intent to the model; what follows shows up through the model's
    // signals handled in bindModel.
    connect(addButton_, &QPushButton::clicked, this, [this] { model_.askToAddSubscription(); });
    connect(unsubscribeButton_, &QPushButton::clicked, this,
            [this] { model_.unsubscribe(model_.currentFeed()); });
    connect(refreshButton_, &QPushButton::clicked, this, [this] { model_.refreshAll(); });
    connect(searchButton_, &QPushButton::clicked, this, &PodcastWindow::openSearch);
    connect(importButton, &QPushButton::clicked, this, [this] { model_.askToImportOpml(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { model_.askToExportOpml(); });
    connect(settingsButton, &QPushButton::clicked, this, &PodcastWindow::openSettings);
    // currentEpisodeRow gives -1 when no episode is current. The buttons it feeds are disabled in
    // that case by showCurrentEpisode.
    connect(downloadButton_, &QPushButton::clicked, this,
            [this] { model_.downloadEpisode(currentEpisodeRow()); });
    connect(deleteButton_, &QPushButton::clicked, this,
            [this] { model_.deleteEpisode(currentEpisodeRow()); });
    connect(playedButton_, &QPushButton::clicked, this,
            [this] { model_.markPlayed(currentEpisodeRow()); });
    connect(playButton_, &QPushButton::clicked, this,
            [this] { model_.playEpisode(currentEpisodeRow()); });
    // A double-click plays the clicked row, which need not be the current one.
    connect(episodes_, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { model_.playEpisode(index.row()); });
}

void PodcastWindow::bindModel() {
    // Fires when the selection model's current row changes, whether by a click or by
    // showCurrentFeed.
    connect(subscriptions_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index, as after the list is emptied, is not passed on as a feed
                // choice.
                if (current.isValid())
                    model_.selectFeed(current.row());
            });
    // The feed part is redrawn when the model picks another feed and after any reset or change of
    // the subscriptions. A title, error or refusal can change while the feed stays current.
    connect(&model_, &PodcastModel::currentFeedChanged, this, &PodcastWindow::showCurrentFeed);
    connect(&model_.subscriptions(), &QAbstractItemModel::modelReset, this,
            &PodcastWindow::showCurrentFeed);
    connect(&model_.subscriptions(), &QAbstractItemModel::dataChanged, this,
            &PodcastWindow::showCurrentFeed);
    // The description and episode buttons follow the current episode row as well as resets and
    // changes of the table.
    connect(episodes_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &PodcastWindow::showCurrentEpisode);
    connect(&model_.episodes(), &QAbstractItemModel::modelReset, this,
            &PodcastWindow::showCurrentEpisode);
    connect(&model_.episodes(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                const int row = currentEpisodeRow();
                if (row >= from.row() && row <= to.row())
                    showCurrentEpisode();
            });
    connect(&model_, &PodcastModel::noticeChanged, notice_, &QLabel::setText);
    // The refresh button is disabled and relabelled for as long as the model reports a refresh
    // running.
    connect(&model_, &PodcastModel::refreshingChanged, this, [this](bool refreshing) {
        refreshButton_->setEnabled(!refreshing);
        refreshButton_->setText(refreshing ? QStringLiteral("正在更新…")
                                           : QStringLiteral("全部更新"));
    });
    // The window can be opened while a refresh or notice is already under way, so the current
    // state is read once here. The signals above carry later changes.
    notice_->setText(model_.notice());
    refreshButton_->setEnabled(!model_.refreshing());
    // Whether the directory is enabled is read only here; the search button keeps this state for
    // the window's life.
    searchButton_->setEnabled(model_.directoryEnabled());
    if (!model_.directoryEnabled())
        searchButton_->setToolTip(kPodcastDirectoryOffTip);
    showCurrentFeed();
}

int PodcastWindow::currentEpisodeRow() const {
    const QModelIndex current = episodes_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// The model's current feed drives the list, not the other way round.
void PodcastWindow::showCurrentFeed() {
    const int row = model_.currentFeed();
    const QModelIndex index = subscriptionIcons_->index(row, 0);
    // The current index is set only when it differs. Setting it fires currentChanged, which would
    // hand the same row back to selectFeed.
    if (subscriptions_->currentIndex() != index)
        subscriptions_->setCurrentIndex(index);
    const Subscription* s = model_.currentSubscription();
    // Unsubscribe is enabled only when there is a current subscription.
    unsubscribeButton_->setEnabled(s != nullptr);
    if (!s) {
        feedLabel_->clear();
        showCurrentEpisode();
        return;
    }
    // The first line is the title, with " — author" added only when the feed names one.
    QStringList lines{s->author.isEmpty() ? s->title
                                          : QStringLiteral("%1 — %2").arg(s->title, s->author)};
    if (!s->error.isEmpty())
        lines << s->error;
    // The feed's error line, when it has one, comes first, then the refusals, all joined one per
    // line into the label's plain text.
    lines << s->refusals;
    feedLabel_->setText(lines.join(QLatin1Char('\n')));
    // The episode part also depends on the feed, so it is redrawn with it.
    showCurrentEpisode();
}

void PodcastWindow::showCurrentEpisode() {
    const Subscription* s = model_.currentSubscription();
    const int row = currentEpisodeRow();
    // The view's row indexes the current subscription's episodes directly. A row out of range, or
    // no subscription, counts as no episode.
    const EpisodeRecord* e =
        s && row >= 0 && row < s->episodes.size() ? &s->episodes[row] : nullptr;
    if (!e) {
        // With no episode chosen, the feed's own description is shown and all four episode buttons
        // are disabled.
        description_->setPlainText(s ? s->description : QString());
        for (QPushButton* b : {downloadButton_, deleteButton_, playedButton_, playButton_})
            b->setEnabled(false);
        return;
    }
    // Any stage but None means the episode is waiting in the download queue or being downloaded.
    const DownloadState download = model_.downloadState(s->id, e->feed.key);
    const bool busy = download.stage != DownloadState::Stage::None;
    description_->setPlainText(e->feed.description);
    // Download needs no local file, nothing queued and an enclosure address to fetch.
    downloadButton_->setEnabled(e->file.isEmpty() && !busy && !e->feed.enclosureUrl.isEmpty());
    // Delete is enabled for a downloaded file and for an episode the queue holds.
    deleteButton_->setEnabled(!e->file.isEmpty() || busy);
    playedButton_->setEnabled(!e->played);
    // Play works from the local file, or from the enclosure address when nothing is downloaded.
    playButton_->setEnabled(!e->file.isEmpty() || !e->feed.enclosureUrl.isEmpty());
}

// Each time this window becomes active again, the model is asked to update the positions shown in
// the episodes.
void PodcastWindow::changeEvent(QEvent* event) {
    // Back from the player: where the listener stopped shows in the episodes.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        model_.updatePositions();
    // The base handler still runs for every change event.
    QWidget::changeEvent(event);
}

// The QPointer becomes null once the dialog deletes itself on close, so the next click builds a
// fresh one. While it is open, the same dialog is reused.
void PodcastWindow::openSearch() {
    if (!search_) {
        search_ = new PodcastSearchDialog(model_, this);
        search_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // raise and activateWindow bring a dialog that is already open to the front.
    search_->show();
    search_->raise();
    search_->activateWindow();
}

// open() shows the dialog window-modal. Since it is deleted on close, each opening builds it anew
// and reads the current settings.
void PodcastWindow::openSettings() {
    if (!settings_) {
        settings_ = new PodcastSettingsDialog(model_, this);
        settings_->setAttribute(Qt::WA_DeleteOnClose);
    }
    settings_->open();
}

// --- 搜索播客 -----------------------------------------------------------------------------

PodcastSearchDialog::PodcastSearchDialog(PodcastModel& model, QWidget* parent)
    : QDialog(parent), model_(model), icons_(new ArtworkIcons(this)) {
    setObjectName(QStringLiteral("frmPodcastSearch"));
    setWindowTitle(QStringLiteral("搜索播客"));
    resize(560, 480);
    // The results go through their own ArtworkIcons, so found podcasts get covers and placeholders
    // the same way subscriptions do.
    icons_->setSourceModel(&model_.searchResults());
    words_ = new QLineEdit(this);
    words_->setObjectName(QStringLiteral("txtSearchWords"));
    words_->setPlaceholderText(QStringLiteral("节目名称或关键词，例如 English news"));
    searchButton_ = button(this, "cmdSearchDirectory", QStringLiteral("搜索"));
    searchButton_->setDefault(true);
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("lblSearchNotice"));
    notice_->setTextFormat(Qt::PlainText);
    // The results widget has no parent until setWidget hands it to the scroll area, which then
    // owns it.
    results_ = new QWidget;
    resultRows_ = new QVBoxLayout(results_);
    // The stretch is always the layout's last item. The rows are inserted before it, which keeps
    // them packed at the top.
    resultRows_->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("lstResults"));
    // The rows are widened to the scroll area's width; only their height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setWidget(results_);

    auto* top = new QHBoxLayout;
    top->addWidget(words_, 1);
    top->addWidget(searchButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(notice_);
    layout->addWidget(scroll, 1);

    // A button click and Return in the words both start the same search.
    const auto search = [this] { model_.search(words_->text()); };
    connect(searchButton_, &QPushButton::clicked, this, search);
    connect(words_, &QLineEdit::returnPressed, this, search);
    // The notice and whether searching is allowed follow the model's search state.
    connect(&model_, &PodcastModel::searchChanged, this, [this] {
        notice_->setText(model_.searchNotice());
        searchButton_->setEnabled(!model_.searching());
    });
    // Any reset or data change of the results rebuilds every row, new covers included.
    connect(icons_, &QAbstractItemModel::modelReset, this, &PodcastSearchDialog::showResults);
    connect(icons_, &QAbstractItemModel::dataChanged, this, &PodcastSearchDialog::showResults);
    // With the directory turned off, the notice explains why and the button stays disabled.
    if (!model_.directoryEnabled()) {
        notice_->setText(kPodcastDirectoryOffTip);
        searchButton_->setEnabled(false);
    }
    // Builds rows for any results the model already holds when the dialog opens.
    showResults();
}

// One row for each podcast found: its cover, title and author, and 订阅.
void PodcastSearchDialog::showResults() {
    // Takes every item but the trailing stretch, the one item left once count() is 1, and deletes
    // each row's widget as well as its layout item.
    while (resultRows_->count() > 1) {
        QLayoutItem* item = resultRows_->takeAt(0);
        delete item->widget();
        delete item;
    }
    // The rows are built in the results' order, one for each row of the proxy.
    for (int row = 0; row < icons_->rowCount(); ++row) {
        const QModelIndex index = icons_->index(row, 0);
        auto* line = new QWidget(results_);
        line->setObjectName(QStringLiteral("resultRow"));
        auto* layout = new QHBoxLayout(line);
        auto* cover = new QLabel(line);
        cover->setFixedSize(48, 48);
        cover->setAlignment(Qt::AlignCenter);
        // The proxy's icon, a cover or the placeholder, is drawn as a 48×48 pixmap.
        cover->setPixmap(index.data(Qt::DecorationRole).value<QIcon>().pixmap(48, 48));
        auto* text = new QLabel(index.data(Qt::DisplayRole).toString(), line);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        // The full DisplayRole text stays plain, so markup in a podcast's title is shown as it is.
        text->setToolTip(index.data(Qt::ToolTipRole).toString());
        QPushButton* subscribe = button(line, "cmdSubscribe", QStringLiteral("订阅"));
        // Each button carries the row number it was built for. Every change of the results
        // rebuilds the rows, so the number stays in step with the model.
        connect(subscribe, &QPushButton::clicked, this,
                [this, row] { model_.subscribeToResult(row); });
        layout->addWidget(cover);
        layout->addWidget(text, 1);
        layout->addWidget(subscribe);
        // The row goes in at its own position, before the trailing stretch.
        resultRows_->insertWidget(row, line);
    }
}

// --- 播客设置 -----------------------------------------------------------------------------

PodcastSettingsDialog::PodcastSettingsDialog(PodcastModel& model, QWidget* parent)
    : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("frmPodcastSettings"));
    setWindowTitle(QStringLiteral("播客设置"));
    // A copy of the model's settings at the time this dialog was built; the spin boxes start from
    // it.
    const PodcastSettings settings = model_.settings();
    // Builds a named spin box with its range, starting value and unit suffix.
    const auto spin = [this](const char* name, int lowest, int highest, int value,
                             const QString& suffix) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(lowest, highest);
        box->setValue(value);
        box->setSuffix(suffix);
        return box;
    };
    // The limits: 1 to 168 hours between refreshes, 0 to 100 newest episodes per feed, and 0 to
    // 3650 days to keep played episodes.
    refreshHours_ = spin("spnRefreshHours", 1, 168, settings.refreshHours, QStringLiteral(" 小时"));
    newest_ = spin("spnNewestToDownload", 0, 100, settings.newestToDownload, QStringLiteral(" 集"));
    removeDays_ = spin("spnRemovePlayedAfterDays", 0, 3650, settings.removePlayedAfterDays,
                       QStringLiteral(" 天后删除"));
    // The special text replaces the minimum, 0, so 0 days reads as keeping played episodes for
    // good.
    removeDays_->setSpecialValueText(QStringLiteral("一直保留"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("每隔多久更新订阅："), refreshHours_);
    form->addRow(QStringLiteral("每个订阅自动下载最新的："), newest_);
    form->addRow(QStringLiteral("已听完的节目："), removeDays_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(
        new QLabel(QStringLiteral("还留有播放位置或听写等学习记录的节目不会被删除。"), this));
    layout->addWidget(buttons);
    // Only OK sends the three values to the model, in the struct's order: hours, newest, days. It
    // then closes the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        model_.setSettings(
            PodcastSettings{refreshHours_->value(), newest_->value(), removeDays_->value()});
        accept();
    });
    // Cancel closes the dialog without touching the model's settings.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

} // namespace quillora
