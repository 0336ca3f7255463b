// SPDX-License-Identifier: GPL-3.0-or-later
#include "podcast/ui/artwork_icons.h"

#include "podcast/core/podcast_lists.h"

#include <QApplication>
#include <QImageReader>
#include <QPixmap>
#include <QStyle>

namespace quillora {

namespace {
// Covers are decoded straight to this size, so a 3000×1500 picture is read as 64×32.
constexpr int kIconSide = 64;
} // namespace

ArtworkIcons::ArtworkIcons(QObject* parent)
    : QIdentityProxyModel(parent),
      placeholder_(QApplication::style()->standardIcon(QStyle::SP_MediaVolume)) {}

// Only column 0's picture is replaced; every other role and column passes through unchanged.
QVariant ArtworkIcons::data(const QModelIndex& index, int role) const {
    if (role != Qt::DecorationRole || index.column() != 0)
        return QIdentityProxyModel::data(index, role);
    // An empty file name means the row has no artwork yet, and it shows the placeholder.
    const QString file = QIdentityProxyModel::data(index, ArtworkFileRole).toString();
    return file.isEmpty() ? placeholder_ : iconOf(file);
}

// Read once and scaled down: covers are often 3000 pixels on a side.
QIcon ArtworkIcons::iconOf(const QString& file) const {
    // Each file is decoded only once. A file that cannot be read is cached as the placeholder, so
    // it is not tried again.
    const auto known = icons_.constFind(file);
    if (known != icons_.constEnd())
        return *known;
    QImageReader reader(file);
    const QSize size = reader.size();
    // The size comes from the header without decoding. When it is unknown, the picture is read at
    // full size.
    if (size.isValid())
        reader.setScaledSize(size.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    const QIcon icon = image.isNull() ? placeholder_ : QIcon(QPixmap::fromImage(image));
    icons_.insert(file, icon);
    return icon;
}

} // namespace quillora
