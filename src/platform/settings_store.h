// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>
#include <optional>

class QSettings;

namespace quillora {

// The per-user store of the recording settings: one section of text values.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text of a key, or nothing when the key is missing.
    virtual std::optional<QString> read(const QString& key) const = 0;
    virtual void write(const QString& key, const QString& text) = 0;
    // Makes the written values durable before the process ends. False when they could not be
    // written (an unwritable settings file or folder).
    virtual bool flush() = 0;
};

// QSettings under organisation and application "Quillora", group "StartUp".
class QtSettingsStore final : public SettingsStore {
public:
    QtSettingsStore();
    ~QtSettingsStore() override;
    std::optional<QString> read(const QString& key) const override;
    void write(const QString& key, const QString& text) override;
    bool flush() override;

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace quillora
