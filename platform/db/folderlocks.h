// Whether a folder keeps the locks SQLite needs. Two stations writing one database file stay
// safe only while each sees the other's write lock; a network folder mounted without working
// locks (SMB/CIFS with nobrl, NFS with nolock or no lock daemon) lets them both write, and the
// file is damaged. The check makes a small probe database in the folder, takes a write lock on
// one connection and expects a second one to be refused; the probe goes at the end.
#pragma once

#include <QString>

namespace db {

// Throws DbError whose message says why the folder is refused and what to do instead; returns
// when the locks work. Costs a few small file operations in the folder.
void CheckFolderLocks(const QString& folder);

// The SQLite VFS the probe opens its connections through (nullptr: the default). For tests that
// stand in a file system whose locks fail or are ignored; returns the one it replaces.
const char* SetFolderLockProbeVfs(const char* vfs);

} // namespace db
