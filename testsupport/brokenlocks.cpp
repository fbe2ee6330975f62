/*
 * Registers with SQLite a second file system that wraps the default one, and while a
 * BrokenFolderLocks lives, hands its name to db::SetFolderLockProbeVfs. Each shim file keeps the
 * real file's handle in memory just past itself. Reads, writes, sync, size and file controls pass
 * straight through to that handle, while locking either reports success without locking or fails
 * with an I/O lock error. One such file system per kind is made and registered on first use and
 * stays for the rest of the process. The destructor gives back the name the constructor received.
 */
#include "testsupport/brokenlocks.h"

#include "db/folderlocks.h"

#include <sqlite3.h>
#include <stdexcept>

namespace testsupport {

namespace {

// base must come first so that SQLite's sqlite3_file pointer is also the ShimFile pointer; the
// real file's storage follows this struct in the same block.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    BrokenLocks locks;
};

sqlite3_vfs* RealVfs() { return sqlite3_vfs_find(nullptr); }
// Only valid once ShimOpen has set real.
sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int ShimClose(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int ShimRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), p, n, o); }
int ShimWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) { return Real(f)->pMethods->xWrite(Real(f), p, n, o); }
int ShimTruncate(sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); }
int ShimSync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int ShimFileSize(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
// Ignored answers SQLITE_OK without taking any lock, so two connections can both believe they hold
// it; Failing refuses every lock level with SQLITE_IOERR_LOCK.
int ShimLock(sqlite3_file* f, int)
{
    return reinterpret_cast<ShimFile*>(f)->locks == BrokenLocks::Ignored ? SQLITE_OK : SQLITE_IOERR_LOCK;
}
// No lock was ever taken, so unlocking always succeeds and no reserved lock is ever reported.
int ShimUnlock(sqlite3_file*, int) { return SQLITE_OK; }
int ShimCheckReserved(sqlite3_file*, int* out)
{
    *out = 0;
    return SQLITE_OK;
}
int ShimFileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int ShimSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int ShimDevice(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

// Version 1: no shared memory, which the probe (rollback journal) never asks for.
const sqlite3_io_methods kShimMethods = {1,           ShimClose,       ShimRead,   ShimWrite,        ShimTruncate,
                                         ShimSync,    ShimFileSize,    ShimLock,   ShimUnlock,       ShimCheckReserved,
                                         ShimFileControl, ShimSectorSize, ShimDevice, nullptr, nullptr,
                                         nullptr,     nullptr,         nullptr,    nullptr};

template <BrokenLocks L>
int ShimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*>(f);
    // Cleared first because SQLite calls xClose only on a file whose pMethods is set, so a failed
    // real open leaves nothing to close.
    shim->base.pMethods = nullptr;
    // shim + 1 is the first byte past the ShimFile inside the szOsFile-sized block SQLite
    // allocated.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->locks = L;
    const int rc = RealVfs()->xOpen(RealVfs(), name, shim->real, flags, outFlags);
    if (shim->real->pMethods)
        shim->base.pMethods = &kShimMethods;
    return rc;
}

template <BrokenLocks L>
const char* ShimVfs(const char* name)
{
    // Static per instantiation, so each kind has its own file system; the name passed on the first
    // call is the one kept.
    static sqlite3_vfs vfs = [&] {
        sqlite3_vfs v = *RealVfs();
        // If the default file system's szOsFile were 100, SQLite would allocate sizeof(ShimFile) +
        // 100 bytes per file, leaving exactly room for the real file after the shim.
        v.szOsFile = int(sizeof(ShimFile)) + RealVfs()->szOsFile;
        v.zName = name;
        v.pNext = nullptr;
        v.xOpen = ShimOpen<L>;
        return v;
    }();
    // Registered once per kind; 0 keeps the default file system the default, so only opens that
    // name this one use it.
    static const int registered = sqlite3_vfs_register(&vfs, 0);
    if (registered != SQLITE_OK)
        throw std::runtime_error("cannot register the test file system");
    return vfs.zName;
}

} // namespace

BrokenFolderLocks::BrokenFolderLocks(BrokenLocks kind)
    : m_previous(db::SetFolderLockProbeVfs(kind == BrokenLocks::Ignored
                                               ? ShimVfs<BrokenLocks::Ignored>("cvtest-locks-ignored")
                                               : ShimVfs<BrokenLocks::Failing>("cvtest-locks-failing")))
{
}

BrokenFolderLocks::~BrokenFolderLocks()
{
    db::SetFolderLockProbeVfs(m_previous);
}

} // namespace testsupport
