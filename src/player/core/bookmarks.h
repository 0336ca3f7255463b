// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVector>
#include <optional>

namespace quillora {

class MediaPlayer;
class SettingsStore;

// A place the learner named in a recording: a bookmark, or a saved A-B loop when it has an end.
struct Bookmark {
    QString name;
    qint64 startMs = 0;
    std::optional<qint64> endMs;
    bool isLoop() const { return endMs.has_value(); }
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// The bookmarks and saved loops of every recording, in the settings store beside the remembered
// positions (a key of their own, which a settings file from before bookmarks simply lacks). A
// value that cannot be read counts as no bookmarks; an entry that cannot is skipped.
class BookmarkStore {
public:
    explicit BookmarkStore(SettingsStore& store) : store_(store) {}
    // By their starts.
    QVector<Bookmark> bookmarksOf(const QString& file) const;
    // An empty list forgets the recording.
    void setBookmarksOf(const QString& file, const QVector<Bookmark>& bookmarks);

private:
    SettingsStore& store_;
};

// The bookmarks of the recording now open, as a list by their starts: added at the player's
// position (书签) or from the loop now set (复读), renamed, removed and picked. A bookmark picked
// plays from its place; a loop picked is handed on (loopPicked) for the loop to take.
class BookmarksModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool canSaveLoop READ canSaveLoop NOTIFY canSaveLoopChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, StartRole, EndRole, IsLoopRole };

    BookmarksModel(SettingsStore& store, MediaPlayer& player, QObject* parent = nullptr);

    // The recording now open; an empty path closes it.
    void setRecording(const QString& file);
    bool hasRecording() const { return !file_.isEmpty(); }
    // The loop now set, which 保存复读 saves; without both ends there is none to save.
    void setCurrentLoop(std::optional<qint64> startMs, std::optional<qint64> endMs);
    bool canSaveLoop() const { return currentLoop_.has_value() && !file_.isEmpty(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Editing a row's name renames it.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    std::optional<Bookmark> bookmark(int row) const;
    const QVector<Bookmark>& bookmarks() const { return bookmarks_; }

    // Each returns the new row, -1 when there is no recording (or no loop).
    int addBookmarkHere();
    int saveCurrentLoop();
    // False when the row is not there or the name is empty once trimmed.
    bool rename(int row, const QString& name);
    void remove(int row);
    void pick(int row);

Q_SIGNALS:
    void loopPicked(qint64 startMs, qint64 endMs);
    void canSaveLoopChanged(bool can);

private:
    int add(Bookmark bookmark);
    QString nextName(const QString& stem, bool loops) const;
    void save();

    BookmarkStore store_;
    MediaPlayer& player_;
    QString file_;
    QVector<Bookmark> bookmarks_;
    std::optional<std::pair<qint64, qint64>> currentLoop_;
};

} // namespace quillora
