/*
 * Wraps the Linux mapping calls that move a range of pages through its states. A range starts
 * mapped without access, gains read and write access when committed, and can lose its memory while
 * staying mapped until munmap ends it. Apart from the cached page size no state is kept, so the
 * caller must track which pages are committed.
 */
#include "platform/virtual_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

size_t VirtualPageSize() {
  static const size_t pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return pageSize;
}

size_t VirtualAllocationGranularity() {
  return VirtualPageSize();
}

void* ReserveAddressSpace(size_t size, void* hint) {
  void* const address =
      mmap(hint, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return address == MAP_FAILED ? nullptr : address;
}

bool CommitPages(void* address, size_t size) {
  return mprotect(address, size, PROT_READ | PROT_WRITE) == 0;
}

bool DecommitPages(void* address, size_t size) {
  // The pages read as zero afterwards, like freshly committed ones.
  if (madvise(address, size, MADV_DONTNEED) != 0) return false;
  return mprotect(address, size, PROT_NONE) == 0;
}

bool DiscardPages(void* address, size_t size) {
  return madvise(address, size, MADV_DONTNEED) == 0;
}

bool AdviseHugePages(void* address, size_t size) {
  return madvise(address, size, MADV_HUGEPAGE) == 0;
}

bool PopulatePages(void* address, size_t size) {
#ifdef MADV_POPULATE_WRITE
  return madvise(address, size, MADV_POPULATE_WRITE) == 0;
#else
  (void)address;
  (void)size;
  return false;
#endif
}

bool ReleaseAddressSpace(void* address, size_t size) {
  return munmap(address, size) == 0;
}

size_t ResidentPages(const void* address, size_t size) {
  const size_t pageSize = VirtualPageSize();
  // mincore wants a page-aligned start, and the mask works because page sizes are powers of two.
  const auto start = reinterpret_cast<uintptr_t>(address) & ~(pageSize - 1);
  const auto end = reinterpret_cast<uintptr_t>(address) + size;
  size_t resident = 0;
  unsigned char vector[256];
  for (uintptr_t at = start; at < end;) {
    // Rounds up so that a partly covered last page counts: 5000 bytes starting 100 into a
    // 4096-byte page touch 2 pages.
    const size_t pages = (end - at + pageSize - 1) / pageSize;
    const size_t chunk = pages < sizeof vector ? pages : sizeof vector;
    // A failed query ends the count early with what was found so far.
    if (mincore(reinterpret_cast<void*>(at), chunk * pageSize, vector) != 0) return resident;
    for (size_t i = 0; i < chunk; ++i) resident += vector[i] & 1;
    at += chunk * pageSize;
  }
  return resident;
}

}  // namespace platform
