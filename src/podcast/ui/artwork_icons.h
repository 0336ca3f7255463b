// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QIcon>
#include <QIdentityProxyModel>

namespace quillora {

// A podcast list as a view shows it: the artwork the model names by file, as a picture.
class ArtworkIcons final : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit ArtworkIcons(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QIcon iconOf(const QString& file) const;

    QIcon placeholder_;
    mutable QHash<QString, QIcon> icons_;
};

} // namespace quillora
