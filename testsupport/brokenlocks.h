// A file system without working locks, for db::CheckFolderLocks's probe only, while the object
// lives: every call goes to the real one except the locks, which it ignores (as a share mounted
// without working locks) or fails (as NFS without its lock daemon). The company files themselves
// open as ever.
//
//   testsupport::BrokenFolderLocks broken(testsupport::BrokenLocks::Ignored);
//   EXPECT_THROW(db::CheckFolderLocks(folder), db::DbError);
#pragma once

namespace testsupport {

enum class BrokenLocks { Ignored, Failing };

class BrokenFolderLocks {
public:
    explicit BrokenFolderLocks(BrokenLocks kind);
    ~BrokenFolderLocks();
    BrokenFolderLocks(const BrokenFolderLocks&) = delete;
    BrokenFolderLocks& operator=(const BrokenFolderLocks&) = delete;

private:
    const char* m_previous;
};

} // namespace testsupport
