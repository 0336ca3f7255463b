// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings_store.h"

#include <QSettings>

namespace quillora {

namespace {
// Every key goes under this one group, so the store's values share a single section of the
// settings file.
const QString kGroup = QStringLiteral("StartUp");

// Prefixes the key with the group, so "PlayerBookmarks" becomes "StartUp/PlayerBookmarks".
QString qualified(const QString& key) {
    return kGroup + QLatin1Char('/') + key;
}
} // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(
          std::make_unique<QSettings>(QStringLiteral("Quillora"), QStringLiteral("Quillora"))) {}

QtSettingsStore::~QtSettingsStore() = default;

std::optional<QString> QtSettingsStore::read(const QString& key) const {
    const QVariant value = settings_->value(qualified(key));
    // A key never written gives an invalid variant, which reads as nothing rather than as an empty
    // string.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void QtSettingsStore::write(const QString& key, const QString& text) {
    settings_->setValue(qualified(key), text);
}

bool QtSettingsStore::flush() {
    // sync writes the pending values out, and status() then reports any access or format error
    // from that write.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

} // namespace quillora
