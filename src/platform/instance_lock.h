// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace quillora {

// Tells whether another copy of the program is running for this user.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    virtual bool anotherInstanceRunning() = 0;
};

// A lock file in the user's runtime folder, held for the life of the process. A lock left by a
// copy that ended without removing it (a crash, a kill) is taken over.
class RuntimeFolderLock final : public InstanceLock {
public:
    explicit RuntimeFolderLock(const QString& path = defaultPath());
    bool anotherInstanceRunning() override { return !held_; }
    static QString defaultPath();

private:
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

// Whether a running process holds the lock at path, read without taking it.
bool runtimeFolderLockHeld(const QString& path = RuntimeFolderLock::defaultPath());

} // namespace quillora
