/*
 * The constructor looks up the current default file system, fills a table whose entries forward to
 * it and registers that table as the default; the destructor undoes this. Every file opened
 * through the table points back to the disk object, so a write or truncation checks the failure
 * flag at that moment, even on a file opened before the flag changed. The read-only flag is looked
 * at only while a file is being opened. Connections made meanwhile must be closed before the
 * object goes, because their files still reach into it.
 */
#pragma once
// A disk for SQLite that can be made to refuse writes as a full disk does,
// or to let database files be opened for reading only, as a file without
// write permission is: a file system layer over the default one, installed
// as SQLite's default for the object's life, so every connection opened
// meanwhile goes through it. Writes and truncations fail with SQLITE_FULL
// while FailWrites is on.

#include <sqlite3.h>

#include <atomic>
#include <stdexcept>

namespace vorn::test {

class FaultySqliteDisk {
 public:
  FaultySqliteDisk() : real_(sqlite3_vfs_find(nullptr)) {
    if (real_ == nullptr) throw std::runtime_error("no SQLite file system");
    // Version 1 keeps SQLite from using the table's later entries, which stay null here.
    vfs_.iVersion = 1;
    // SQLite allocates this many bytes for each file it opens, so the size must cover our File and
    // the real system's file behind it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = "vorn-faulty-disk";
    // The callbacks are plain functions without captures; this pointer is how they find the
    // object.
    vfs_.pAppData = this;
    vfs_.xOpen = &Open;
    // The forwards pass the real table as the first argument, not ours, since the real functions
    // expect their own data there.
    vfs_.xDelete = [](sqlite3_vfs* vfs, const char* name, int sync) {
      return Real(vfs)->xDelete(Real(vfs), name, sync);
    };
    vfs_.xAccess = [](sqlite3_vfs* vfs, const char* name, int flags, int* out) {
      return Real(vfs)->xAccess(Real(vfs), name, flags, out);
    };
    vfs_.xFullPathname = [](sqlite3_vfs* vfs, const char* name, int size, char* out) {
      return Real(vfs)->xFullPathname(Real(vfs), name, size, out);
    };
    vfs_.xDlOpen = [](sqlite3_vfs* vfs, const char* name) { return Real(vfs)->xDlOpen(Real(vfs), name); };
    vfs_.xDlError = [](sqlite3_vfs* vfs, int size, char* out) { Real(vfs)->xDlError(Real(vfs), size, out); };
    vfs_.xDlSym = [](sqlite3_vfs* vfs, void* handle, const char* symbol) {
      return Real(vfs)->xDlSym(Real(vfs), handle, symbol);
    };
    vfs_.xDlClose = [](sqlite3_vfs* vfs, void* handle) { Real(vfs)->xDlClose(Real(vfs), handle); };
    vfs_.xRandomness = [](sqlite3_vfs* vfs, int size, char* out) {
      return Real(vfs)->xRandomness(Real(vfs), size, out);
    };
    vfs_.xSleep = [](sqlite3_vfs* vfs, int micro) { return Real(vfs)->xSleep(Real(vfs), micro); };
    vfs_.xCurrentTime = [](sqlite3_vfs* vfs, double* out) {
      return Real(vfs)->xCurrentTime(Real(vfs), out);
    };
    vfs_.xGetLastError = [](sqlite3_vfs* vfs, int size, char* out) {
      return Real(vfs)->xGetLastError(Real(vfs), size, out);
    };
    if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK) throw std::runtime_error("cannot register");
  }
  ~FaultySqliteDisk() {
    sqlite3_vfs_unregister(&vfs_);
    // Registering a table that is already known only makes it the default again.
    sqlite3_vfs_register(real_, 1);
  }
  // SQLite holds the address of vfs_ and the files hold that of the disk, so the object must not
  // be copied or moved.
  FaultySqliteDisk(const FaultySqliteDisk&) = delete;
  FaultySqliteDisk& operator=(const FaultySqliteDisk&) = delete;

  // May be switched while another thread is writing through SQLite; the file methods load the flag
  // atomically on each call.
  void FailWrites(bool fail) { failWrites_.store(fail, std::memory_order_release); }
  void OpenReadOnly(bool readOnly) { openReadOnly_.store(readOnly, std::memory_order_release); }

 private:
  // Our file, followed in the same block by the real file system's.
  struct File {
    // Has to be the first member: SQLite passes a pointer to it, and Of casts that pointer back to
    // the whole File.
    sqlite3_file base;
    FaultySqliteDisk* disk;
    // The address just past our own File. With 8-byte pointers File takes 16 bytes, so the real
    // file begins at byte 16 of the block.
    sqlite3_file* Inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };

  static sqlite3_vfs* Real(sqlite3_vfs* vfs) { return Disk(vfs)->real_; }
  static FaultySqliteDisk* Disk(sqlite3_vfs* vfs) { return static_cast<FaultySqliteDisk*>(vfs->pAppData); }
  static File* Of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
  static sqlite3_file* Inner(sqlite3_file* file) { return Of(file)->Inner(); }
  static bool Failing(sqlite3_file* file) {
    return Of(file)->disk->failWrites_.load(std::memory_order_acquire);
  }

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File* const ours = Of(file);
    // Cleared before anything can fail, because SQLite calls xClose after a failed open if the
    // methods are set.
    ours->base.pMethods = nullptr;
    ours->disk = Disk(vfs);
    constexpr int kWriting = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // Only a main database asked for with write access is changed; journals and write-ahead logs
    // keep their flags. Read-write with create becomes read-only, and create has to go too because
    // it is valid only together with read-write.
    if ((flags & SQLITE_OPEN_MAIN_DB) != 0 && (flags & SQLITE_OPEN_READWRITE) != 0 &&
        ours->disk->openReadOnly_.load(std::memory_order_acquire)) {
      flags = (flags & ~kWriting) | SQLITE_OPEN_READONLY;
    }
    const int opened = Real(vfs)->xOpen(Real(vfs), name, ours->Inner(), flags, outFlags);
    // Set only on success, so the forwards below do not run on a real file that never opened.
    if (opened == SQLITE_OK) ours->base.pMethods = &kMethods;
    return opened;
  }

  // The entries are matched by position, so their order must stay that of sqlite3_io_methods. The
  // leading 3 is the interface version, which tells SQLite that the shared memory and fetch
  // entries are there to be called.
  static constexpr sqlite3_io_methods kMethods = {
      3,
      [](sqlite3_file* file) {
        sqlite3_file* const inner = Inner(file);
        return inner->pMethods != nullptr ? inner->pMethods->xClose(inner) : SQLITE_OK;
      },
      [](sqlite3_file* file, void* out, int size, sqlite3_int64 offset) {
        return Inner(file)->pMethods->xRead(Inner(file), out, size, offset);
      },
      [](sqlite3_file* file, const void* bytes, int size, sqlite3_int64 offset) {
        // Refused before the real call, so none of the bytes reach the file. Reads, syncs and
        // locks go on working meanwhile.
        if (Failing(file)) return SQLITE_FULL;
        return Inner(file)->pMethods->xWrite(Inner(file), bytes, size, offset);
      },
      [](sqlite3_file* file, sqlite3_int64 size) {
        if (Failing(file)) return SQLITE_FULL;
        return Inner(file)->pMethods->xTruncate(Inner(file), size);
      },
      [](sqlite3_file* file, int flags) { return Inner(file)->pMethods->xSync(Inner(file), flags); },
      [](sqlite3_file* file, sqlite3_int64* size) {
        return Inner(file)->pMethods->xFileSize(Inner(file), size);
      },
      [](sqlite3_file* file, int lock) { return Inner(file)->pMethods->xLock(Inner(file), lock); },
      [](sqlite3_file* file, int lock) { return Inner(file)->pMethods->xUnlock(Inner(file), lock); },
      [](sqlite3_file* file, int* out) {
        return Inner(file)->pMethods->xCheckReservedLock(Inner(file), out);
      },
      [](sqlite3_file* file, int operation, void* argument) {
        return Inner(file)->pMethods->xFileControl(Inner(file), operation, argument);
      },
      [](sqlite3_file* file) { return Inner(file)->pMethods->xSectorSize(Inner(file)); },
      [](sqlite3_file* file) { return Inner(file)->pMethods->xDeviceCharacteristics(Inner(file)); },
      [](sqlite3_file* file, int region, int size, int extend, void volatile** out) {
        // Connections in write-ahead mode change this mapped memory directly, without xWrite, so
        // FailWrites does not stop those changes.
        return Inner(file)->pMethods->xShmMap(Inner(file), region, size, extend, out);
      },
      [](sqlite3_file* file, int offset, int count, int flags) {
        return Inner(file)->pMethods->xShmLock(Inner(file), offset, count, flags);
      },
      [](sqlite3_file* file) { Inner(file)->pMethods->xShmBarrier(Inner(file)); },
      [](sqlite3_file* file, int deleteFlag) {
        return Inner(file)->pMethods->xShmUnmap(Inner(file), deleteFlag);
      },
      [](sqlite3_file* file, sqlite3_int64 offset, int size, void** out) {
        return Inner(file)->pMethods->xFetch(Inner(file), offset, size, out);
      },
      [](sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
        return Inner(file)->pMethods->xUnfetch(Inner(file), offset, pointer);
      },
  };

  sqlite3_vfs* const real_;
  sqlite3_vfs vfs_{};
  std::atomic<bool> failWrites_{false};
  std::atomic<bool> openReadOnly_{false};
};

}  // namespace vorn::test
