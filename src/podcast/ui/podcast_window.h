// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

namespace quillora {

class ArtworkIcons;
class PodcastModel;
class Skinner;

inline const QString kPodcastDirectoryOffTip =
    QStringLiteral("播客目录搜索已关闭（安装设置 installation.ini 中的 PodcastDirectory 为空）");

// The podcasts window: the subscriptions with their artwork and new episodes, the current feed's
// episodes with their state and download progress, and the listener's commands. It only shows
// the model and hands it the listener's intents.
class PodcastWindow final : public QWidget {
    Q_OBJECT
public:
    PodcastWindow(PodcastModel& model, Skinner& skin, QWidget* parent = nullptr);

    PodcastModel& model() { return model_; }
    // The search and settings boxes, while they are open.
    QDialog* searchDialog() const { return search_; }
    QDialog* settingsDialog() const { return settings_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void makeControls();
    void bindModel();
    int currentEpisodeRow() const;
    void showCurrentFeed();
    void showCurrentEpisode();
    void openSearch();
    void openSettings();

    PodcastModel& model_;
    ArtworkIcons* subscriptionIcons_ = nullptr;
    QListView* subscriptions_ = nullptr;
    QLabel* feedLabel_ = nullptr;
    QTreeView* episodes_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QLabel* notice_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* unsubscribeButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* downloadButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* playedButton_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QPointer<QDialog> search_;
    QPointer<QDialog> settings_;
};

// 搜索播客: words, the directory's answers with their artwork, and 订阅 on each.
class PodcastSearchDialog final : public QDialog {
    Q_OBJECT
public:
    PodcastSearchDialog(PodcastModel& model, QWidget* parent);

private:
    void showResults();

    PodcastModel& model_;
    ArtworkIcons* icons_;
    QLineEdit* words_;
    QPushButton* searchButton_;
    QLabel* notice_;
    QWidget* results_;
    QVBoxLayout* resultRows_;
};

// 播客设置: how often feeds are refreshed, how many new episodes are downloaded, when played
// episodes are removed.
class PodcastSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    PodcastSettingsDialog(PodcastModel& model, QWidget* parent);

private:
    PodcastModel& model_;
    QSpinBox* refreshHours_;
    QSpinBox* newest_;
    QSpinBox* removeDays_;
};

} // namespace quillora
