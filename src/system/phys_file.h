#pragma once
// A file on disk read through the file system's page cache. Reads copy out
// of 32 KB pages; a read that runs to the end of a page asks for the next
// four pages ahead. Several threads may ReadAt one file at once; Read, Seek
// and writes belong to one thread at a time. The platform layer supplies the
// disk reads (FillPage), writes, closing and the file's record.

#include <cstdint>
#include <utility>
#include <vector>

#include "src/system/file_access.h"

namespace zrn {

class IFileSystem;
class PageCache;
struct CachePage;

class PhysFile : public VFile {
 public:
  uint32_t Read(void* destination, uint32_t count) override;
  uint32_t ReadAt(void* destination, uint32_t offset, uint32_t count) override;
  void Prefetch(uint32_t offset, uint32_t count) override;
  uint32_t GetPos() const override { return position_; }
  uint32_t GetSize() const override { return size_; }
  // Origin 1 adds to the position, any other sets it; the position stays
  // within 32 bits.
  bool Seek(int64_t offset, int origin) override;

  // Reads straight from the disk into the destination, leaving the pages
  // alone: for a handle opened to load a whole file once, which has no
  // pages of its own, so copying through the pool would only double the
  // work. Answers the bytes read; an I/O error is recorded as ReadAt does.
  uint32_t ReadPastCache(void* destination, uint32_t offset, uint32_t count);

  // Reads size bytes at offset into a page buffer; 0 or an I/O error code,
  // the bytes read in delivered.
  virtual int32_t FillPage(void* buffer, uint32_t offset, uint32_t size, uint32_t& delivered) = 0;

 protected:
  PhysFile(IFileSystem& fileSystem, uint32_t size) : fileSystem_(fileSystem), size_(size) {}
  // The pages must have been given back (ReleaseFilePages) by then.
  ~PhysFile() = default;

  IFileSystem& FileSystem() const { return fileSystem_; }
  void SetSize(uint32_t size) { size_ = size; }
  void SetPosition(uint32_t position) { position_ = position; }

 private:
  friend class PageCache;

  // Under the cache lock: asks for the pages after the one at offset that
  // are not cached yet and hands them out pinned for filling.
  uint32_t RequestAhead(PageCache& cache, uint32_t offset, CachePage** ahead);
  // Fills and unpins the pages RequestAhead handed out.
  void FillAhead(CachePage** ahead, uint32_t count);

  IFileSystem& fileSystem_;
  uint32_t size_;
  uint32_t position_ = 0;
  // The file's cached pages by offset, guarded by the cache lock.
  std::vector<std::pair<uint32_t, CachePage*>> pages_;
};

}  // namespace zrn
