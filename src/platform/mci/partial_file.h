// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillora {

// A file made beside its target under a short name of its own, put in the target's place only
// once complete: whatever name the file system takes for the target, the file can be made, and a
// failed save leaves neither half a file under the target's name nor a changed earlier file.
// While it exists it is listed in listFolder (among the spools), the entry written before the
// file is made and dropped once it is renamed or removed: a run that ends in between leaves the
// entry for the next start, which removes the file (removeLeftPartialFiles).
class PartialFile {
public:
    PartialFile(QString target, QString listFolder);
    ~PartialFile(); // removes the file and its entry, unless the file was put in place
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Makes the file, empty, for writing: its descriptor, which the caller closes; -1 on failure.
    int create();
    // Makes the file a second name of existing (a hard link); false where the file system cannot.
    bool linkTo(const QString& existing);
    // Makes the file a copy of existing; false when it could not be written whole.
    bool copyFrom(const QString& existing);
    QString path() const { return path_; }
    // Renames the file onto the target; false when that failed (the file then goes).
    bool putInPlace();

private:
    template <typename Make> bool make(Make&& makeAt);
    bool list();
    void noteMade();
    void dropEntry();

    const QString target_;
    const QString listFolder_;
    QString path_;
    QString entryPath_;
    int entry_ = -1; // held open and locked while the file is being made
    bool made_ = false;
    bool placed_ = false;
};

// Removes the files that earlier runs listed and left: only a file that is still the very file
// listed (a file put under that name since is not the program's), and nothing of a save still
// under way in a running program.
void removeLeftPartialFiles(const QString& listFolder);

} // namespace quillora
