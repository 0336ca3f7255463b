// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/core/user_stations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace quillora {

UserStationStore::UserStationStore(QString filePath) : path_(std::move(filePath)) {}

void UserStationStore::load() {
    QMutexLocker lock(&mutex_);
    stations_.clear();
    problem_.clear();
    QFile file(path_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        problem_ = QStringLiteral("无法读取我的电台文件 %1：%2").arg(path_, file.errorString());
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    const QJsonValue list = document.object().value(QStringLiteral("stations"));
    if (error.error == QJsonParseError::NoError && list.isArray()) {
        stations_ = stationsFromJson(list.toArray());
        return;
    }
    const QString aside = path_ + QStringLiteral(".bad");
    QFile::remove(aside);
    if (QFile::rename(path_, aside))
        problem_ = QStringLiteral("我的电台文件已损坏，已另存为 %1").arg(aside);
    else
        problem_ = QStringLiteral("我的电台文件 %1 已损坏，也无法另存").arg(path_);
}

QList<StationEntry> UserStationStore::stations() const {
    QMutexLocker lock(&mutex_);
    return stations_;
}

bool UserStationStore::replace(const QList<StationEntry>& stations) {
    QMutexLocker lock(&mutex_);
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    const QByteArray text =
        QJsonDocument(QJsonObject{{QStringLiteral("stations"), toJson(stations)}}).toJson();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        problem_ = QStringLiteral("无法保存我的电台文件 %1：%2").arg(path_, file.errorString());
        return false;
    }
    stations_ = stations;
    problem_.clear();
    return true;
}

QString UserStationStore::problem() const {
    QMutexLocker lock(&mutex_);
    return problem_;
}

} // namespace quillora
