// The codec as a VFS shim: registered as the default VFS over the platform's,
// it passes every call through and applies the page cipher to the files of
// keyed databases.

#include "codec/CodecVfs.h"

#include "codec/CodecFile.h"
#include "codec/CodecTestHooks.h"

#include <cassert>
#include <mutex>
#include <new>

namespace torvik::codec {

namespace {

// g_vfs is the shim registered as default, and g_platform is the VFS that was default before it,
// to which every call is forwarded. The address of g_methods marks a file as opened by the shim;
// vfsOpen and mainCodecFile test for it.
sqlite3_vfs g_vfs;
sqlite3_vfs *g_platform = nullptr;
sqlite3_io_methods g_methods;

// Size of CodecFile rounded up to a multiple of 16; the platform's file struct sits at this offset
// in the same allocation. For example, a size of 200 gives (215 / 16) * 16 = 208.
constexpr int realOffset()
{
    return int((sizeof(CodecFile) + 15) / 16 * 16);
}

// Valid because `base` sits at the start of CodecFile, as vfsOpen asserts.
CodecFile *asCodec(sqlite3_file *f)
{
    return reinterpret_cast<CodecFile *>(f);
}

const sqlite3_io_methods *realMethods(sqlite3_file *f)
{
    return asCodec(f)->real->pMethods;
}

// Checked in this order; temp files, subjournals and any other kind are Other and pass through
// untouched.
FileRole roleOf(int flags)
{
    if (flags & SQLITE_OPEN_MAIN_DB)
        return FileRole::MainDb;
    if (flags & SQLITE_OPEN_MAIN_JOURNAL)
        return FileRole::Journal;
    if (flags & SQLITE_OPEN_WAL)
        return FileRole::Wal;
    return FileRole::Other;
}

// With an I/O hook installed, any non-OK answer it gives replaces the operation; without one this
// is SQLITE_OK.
int testHook(CodecFile *c, bool write, sqlite3_int64 offset, int amount)
{
    auto &hook = testhooks::detail::ioHook();
    return hook ? hook({c->role, write, offset, amount}) : SQLITE_OK;
}

// Closing a journal clears the main file's rollbackPageSize learnt from it. The real file is
// closed only if its open set pMethods. The CodecFile is destroyed in place; the memory stays the
// engine's.
int ioClose(sqlite3_file *f)
{
    CodecFile *c = asCodec(f);
    if (c->role == FileRole::Journal && c->mainFile)
        c->mainFile->rollbackPageSize = 0;
    const int rc = c->real->pMethods ? c->real->pMethods->xClose(c->real) : SQLITE_OK;
    c->~CodecFile();
    return rc;
}

int ioRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    CodecFile *c = asCodec(f);
    if (const int hooked = testHook(c, false, offset, amount); hooked != SQLITE_OK)
        return hooked;
    // Only main database and journal reads go through the cipher; every other role reads the real
    // file directly.
    switch (c->role) {
    case FileRole::MainDb:
        return readMainDb(c, buffer, amount, offset);
    case FileRole::Journal:
        return readJournal(c, buffer, amount, offset);
    default:
        return c->real->pMethods->xRead(c->real, buffer, amount, offset);
    }
}

int ioWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    CodecFile *c = asCodec(f);
    if (const int hooked = testHook(c, true, offset, amount); hooked != SQLITE_OK)
        return hooked;
    switch (c->role) {
    case FileRole::MainDb:
        return writeMainDb(c, buffer, amount, offset);
    case FileRole::Journal:
        return writeJournal(c, buffer, amount, offset);
    default:
        return c->real->pMethods->xWrite(c->real, buffer, amount, offset);
    }
}

int ioTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return realMethods(f)->xTruncate(asCodec(f)->real, size);
}

int ioSync(sqlite3_file *f, int flags)
{
    return realMethods(f)->xSync(asCodec(f)->real, flags);
}

int ioFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return realMethods(f)->xFileSize(asCodec(f)->real, size);
}

// engineLock records the highest level the engine has obtained, so unpinLock knows what to
// restore.
int ioLock(sqlite3_file *f, int level)
{
    CodecFile *c = asCodec(f);
    const int rc = c->real->pMethods->xLock(c->real, level);
    if (rc == SQLITE_OK && level > c->engineLock)
        c->engineLock = level;
    return rc;
}

int ioUnlock(sqlite3_file *f, int level)
{
    CodecFile *c = asCodec(f);
    // While pinned, the real lock is left as it is; only the level the engine asked for is
    // recorded, and unpinLock applies it later.
    if (c->lockPinned) {
        c->engineLock = level;
        return SQLITE_OK;
    }
    const int rc = c->real->pMethods->xUnlock(c->real, level);
    if (rc == SQLITE_OK)
        c->engineLock = level;
    return rc;
}

int ioCheckReservedLock(sqlite3_file *f, int *out)
{
    return realMethods(f)->xCheckReservedLock(asCodec(f)->real, out);
}

int ioFileControl(sqlite3_file *f, int op, void *arg)
{
    CodecFile *c = asCodec(f);
    if (op == SQLITE_FCNTL_PRAGMA && c->role == FileRole::MainDb) {
        auto **args = static_cast<char **>(arg);
        int rc = runKeyPragma(c, args);
        if (rc == SQLITE_NOTFOUND && c->state)
            rc = guardKeyedPragma(args);
        if (rc != SQLITE_NOTFOUND)
            return rc;
    }
    return c->real->pMethods->xFileControl(c->real, op, arg);
}

int ioSectorSize(sqlite3_file *f)
{
    return realMethods(f)->xSectorSize(asCodec(f)->real);
}

int ioDeviceCharacteristics(sqlite3_file *f)
{
    return realMethods(f)->xDeviceCharacteristics(asCodec(f)->real);
}

int ioShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    const sqlite3_io_methods *m = realMethods(f);
    // Shared-memory methods exist only from iVersion 2 of the real file's methods; older ones get
    // the matching shared-memory error.
    return m->iVersion >= 2 ? m->xShmMap(asCodec(f)->real, region, size, extend, out) : SQLITE_IOERR_SHMMAP;
}

int ioShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    const sqlite3_io_methods *m = realMethods(f);
    return m->iVersion >= 2 ? m->xShmLock(asCodec(f)->real, offset, n, flags) : SQLITE_IOERR_SHMLOCK;
}

void ioShmBarrier(sqlite3_file *f)
{
    const sqlite3_io_methods *m = realMethods(f);
    if (m->iVersion >= 2)
        m->xShmBarrier(asCodec(f)->real);
}

int ioShmUnmap(sqlite3_file *f, int deleteFlag)
{
    const sqlite3_io_methods *m = realMethods(f);
    return m->iVersion >= 2 ? m->xShmUnmap(asCodec(f)->real, deleteFlag) : SQLITE_OK;
}

int ioFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    CodecFile *c = asCodec(f);
    const sqlite3_io_methods *m = c->real->pMethods;
    // A mapped page would reach the engine enciphered: a keyed file is never
    // mapped, and the engine falls back to reading it.
    if (c->codec() || m->iVersion < 3) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return m->xFetch(c->real, offset, amount, out);
}

int ioUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *page)
{
    CodecFile *c = asCodec(f);
    const sqlite3_io_methods *m = c->real->pMethods;
    // Below version 3 nothing was ever fetched, so there is nothing to release.
    return m->iVersion >= 3 ? m->xUnfetch(c->real, offset, page) : SQLITE_OK;
}

int vfsOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    if (auto &hook = testhooks::detail::openHook())
        hook(flags, name);
    // Builds the CodecFile in the engine's buffer of szOsFile bytes.
    auto *c = new (f) CodecFile();
    // The engine's sqlite3_file is the codec file itself. The type holds
    // owning members, so offsetof cannot check this at compile time.
    assert(static_cast<void *>(&c->base) == static_cast<void *>(f));
    // Kept null until the real open succeeds, so a failed open makes the engine skip xClose on
    // this file.
    c->base.pMethods = nullptr;
    c->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(f) + realOffset());
    c->real->pMethods = nullptr;
    c->role = roleOf(flags);
    // A journal or WAL file is tied to its main database's CodecFile, but only when that main file
    // was opened through this shim.
    if ((c->role == FileRole::Journal || c->role == FileRole::Wal) && name) {
        sqlite3_file *main = sqlite3_database_file_object(name);
        if (main && main->pMethods == &g_methods)
            c->mainFile = asCodec(main);
    }
    // Frame checksums of a log chain over the plain images, so a keyed
    // database is kept out of WAL mode altogether.
    if (c->role == FileRole::Wal && c->codec()) {
        c->~CodecFile();
        // Destroyed first so the null pMethods leaves nothing for the engine to close.
        return SQLITE_CANTOPEN;
    }
    // The platform may set real pMethods even when it fails. Taking over pMethods then lets xClose
    // close both layers; otherwise the codec file is torn down here.
    const int rc = g_platform->xOpen(g_platform, name, c->real, flags, outFlags);
    if (c->real->pMethods) {
        c->base.pMethods = &g_methods;
    } else {
        c->~CodecFile();
        f->pMethods = nullptr;
    }
    return rc;
}

int vfsDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return g_platform->xDelete(g_platform, name, syncDir);
}

int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_platform->xAccess(g_platform, name, flags, out);
}

int vfsFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return g_platform->xFullPathname(g_platform, name, n, out);
}

void *vfsDlOpen(sqlite3_vfs *, const char *name)
{
    return g_platform->xDlOpen(g_platform, name);
}

void vfsDlError(sqlite3_vfs *, int n, char *out)
{
    g_platform->xDlError(g_platform, n, out);
}

void (*vfsDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return g_platform->xDlSym(g_platform, handle, symbol);
}

void vfsDlClose(sqlite3_vfs *, void *handle)
{
    g_platform->xDlClose(g_platform, handle);
}

int vfsRandomness(sqlite3_vfs *, int n, char *out)
{
    return g_platform->xRandomness(g_platform, n, out);
}

int vfsSleep(sqlite3_vfs *, int micros)
{
    return g_platform->xSleep(g_platform, micros);
}

int vfsCurrentTime(sqlite3_vfs *, double *out)
{
    return g_platform->xCurrentTime(g_platform, out);
}

int vfsGetLastError(sqlite3_vfs *, int n, char *out)
{
    // The platform may leave xGetLastError null; 0 is answered then.
    return g_platform->xGetLastError ? g_platform->xGetLastError(g_platform, n, out) : 0;
}

int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return g_platform->xCurrentTimeInt64(g_platform, out);
}

int vfsSetSystemCall(sqlite3_vfs *, const char *name, sqlite3_syscall_ptr call)
{
    return g_platform->xSetSystemCall(g_platform, name, call);
}

sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs *, const char *name)
{
    return g_platform->xGetSystemCall(g_platform, name);
}

const char *vfsNextSystemCall(sqlite3_vfs *, const char *name)
{
    return g_platform->xNextSystemCall(g_platform, name);
}

// Runs as every connection opens: ties its main database file to it, so
// that pragmas reaching the file can act on the connection.
int linkConnection(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    // Does nothing for a connection whose main file did not come through the shim.
    if (CodecFile *main = mainCodecFile(db)) {
        main->db = db;
        installTempStoreGuard(db, main);
    }
    return SQLITE_OK;
}

void registerVfs()
{
    // A null name gives the current default VFS. Without one, nothing is registered and every
    // later database opens without the codec.
    g_platform = sqlite3_vfs_find(nullptr);
    if (!g_platform)
        return;

    g_methods = sqlite3_io_methods{};
    // Version 3 so the engine calls xFetch, which refuses mapping for keyed files.
    g_methods.iVersion = 3;
    g_methods.xClose = ioClose;
    g_methods.xRead = ioRead;
    g_methods.xWrite = ioWrite;
    g_methods.xTruncate = ioTruncate;
    g_methods.xSync = ioSync;
    g_methods.xFileSize = ioFileSize;
    g_methods.xLock = ioLock;
    g_methods.xUnlock = ioUnlock;
    g_methods.xCheckReservedLock = ioCheckReservedLock;
    g_methods.xFileControl = ioFileControl;
    g_methods.xSectorSize = ioSectorSize;
    g_methods.xDeviceCharacteristics = ioDeviceCharacteristics;
    g_methods.xShmMap = ioShmMap;
    g_methods.xShmLock = ioShmLock;
    g_methods.xShmBarrier = ioShmBarrier;
    g_methods.xShmUnmap = ioShmUnmap;
    g_methods.xFetch = ioFetch;
    g_methods.xUnfetch = ioUnfetch;

    g_vfs = sqlite3_vfs{};
    // Capped at 3 and at the platform's version, so only calls the platform provides are filled in
    // and forwarded. A version-2 platform gets xCurrentTimeInt64 but no system-call hooks.
    g_vfs.iVersion = g_platform->iVersion < 3 ? g_platform->iVersion : 3;
    // The engine allocates this many bytes per open file: the padded CodecFile followed by the
    // platform's own file struct.
    g_vfs.szOsFile = realOffset() + g_platform->szOsFile;
    g_vfs.mxPathname = g_platform->mxPathname;
    g_vfs.zName = "torvik-codec";
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = vfsDlOpen;
    g_vfs.xDlError = vfsDlError;
    g_vfs.xDlSym = vfsDlSym;
    g_vfs.xDlClose = vfsDlClose;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    if (g_vfs.iVersion >= 2)
        g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    if (g_vfs.iVersion >= 3) {
        g_vfs.xSetSystemCall = vfsSetSystemCall;
        g_vfs.xGetSystemCall = vfsGetSystemCall;
        g_vfs.xNextSystemCall = vfsNextSystemCall;
    }
    // The 1 makes the shim the default VFS for connections that name none.
    sqlite3_vfs_register(&g_vfs, 1);
    // Runs linkConnection for every connection opened from now on.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(linkConnection));
}

} // namespace

void installCodecVfs()
{
    // Thread-safe and idempotent: later calls, from any thread, do nothing.
    static std::once_flag once;
    std::call_once(once, registerVfs);
}

CodecFile *mainCodecFile(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    // Asks the engine for the main database's file object; fails on a missing schema or null file.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file)
        return nullptr;
    // Only a file carrying the shim's method table is a CodecFile.
    return file->pMethods == &g_methods ? asCodec(file) : nullptr;
}

void pinLock(CodecFile *file)
{
    assert(file->role == FileRole::MainDb);
    file->lockPinned = true;
}

// Clears the pin. If the engine still holds more than SHARED, the real lock already matches its
// needs. Otherwise the level the engine last released to is applied to the real file; for example,
// an unlock to SHARED recorded while pinned becomes xUnlock(SHARED) here.
int unpinLock(CodecFile *file)
{
    if (!file->lockPinned)
        return SQLITE_OK;
    file->lockPinned = false;
    if (file->engineLock > SQLITE_LOCK_SHARED)
        return SQLITE_OK;
    return file->real->pMethods->xUnlock(file->real, file->engineLock);
}

} // namespace torvik::codec
