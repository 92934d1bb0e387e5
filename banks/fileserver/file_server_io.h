#pragma once
// The system calls behind the file server's worker: opening a file, one
// scatter read of whole pages, and one page read for the page-by-page
// recovery. Failures are Windows error numbers (platform/system_error.h),
// the classes the worker recovers from. Tests install a layer of their own to
// produce those failures or to count what was read.

#include <cstdint>
#include <string_view>

#include "platform/file.h"
#include "platform/system_error.h"

// Windows error numbers the worker treats apart.
inline constexpr uint32_t kErrorOutOfMemory = 14;
inline constexpr uint32_t kErrorHandleEof = 38;
inline constexpr uint32_t kErrorInvalidName = 123;
inline constexpr uint32_t kErrorNoSystemResources = 1450;
inline constexpr uint32_t kErrorNonpagedSystemResources = 1451;
inline constexpr uint32_t kErrorPagedSystemResources = 1452;
inline constexpr uint32_t kErrorIoIncomplete = 996;
inline constexpr uint32_t kErrorNoAccess = platform::kErrorNoAccess;
inline constexpr uint32_t kErrorComOutOfMemory = 0x8007000E;

class FileServerIo {
 public:
  virtual ~FileServerIo() = default;

  // Opens the engine path for positioned reads; a closed file tells why.
  virtual platform::ReadOnlyFile Open(std::string_view name);
  // Reads count pages of pageSize bytes from the position into the pages in
  // order. Returns the bytes transferred (fewer at the end of the file) and
  // the error in *error, 0 when none.
  virtual uint64_t ReadScatter(const platform::ReadOnlyFile& file, char* const* pages, int count,
                               uint64_t pageSize, uint64_t position, uint32_t* error);
  // Reads one page; the same results.
  virtual uint64_t ReadPage(const platform::ReadOnlyFile& file, char* page, uint64_t pageSize,
                            uint64_t position, uint32_t* error);
  // Reads size bytes into the caller's memory, on the caller's thread; the
  // same results.
  virtual uint64_t ReadInto(const platform::ReadOnlyFile& file, char* destination, uint64_t size,
                            uint64_t position, uint32_t* error);
};

// The layer that does the system calls.
FileServerIo& SystemFileServerIo();
