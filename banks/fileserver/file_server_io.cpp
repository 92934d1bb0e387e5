#include "banks/fileserver/file_server_io.h"

#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/system_error.h"

namespace {

// The most segments one preadv call takes.
constexpr int kMaxSegmentsPerCall = 1024;

}  // namespace

platform::ReadOnlyFile FileServerIo::Open(std::string_view name) {
  return platform::ReadOnlyFile::Open(name);
}

uint64_t FileServerIo::ReadScatter(const platform::ReadOnlyFile& file, char* const* pages,
                                   int count, uint64_t pageSize, uint64_t position,
                                   uint32_t* error) {
  *error = platform::kErrorSuccess;
  if (!file.IsOpen()) {
    *error = platform::kErrorInvalidHandle;
    return 0;
  }
  std::vector<iovec> segments(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) segments[static_cast<size_t>(i)] = {pages[i], pageSize};

  // One call per batch of segments; a short transfer continues inside the
  // segment where it stopped, and a transfer of nothing is the end of file.
  uint64_t done = 0;
  const uint64_t total = pageSize * static_cast<uint64_t>(count);
  while (done < total) {
    const size_t first = static_cast<size_t>(done / pageSize);
    const uint64_t skip = done % pageSize;
    iovec* const batch = segments.data() + first;
    const int batchCount = std::min<int>(count - static_cast<int>(first), kMaxSegmentsPerCall);
    batch[0].iov_base = pages[first] + skip;
    batch[0].iov_len = pageSize - skip;
    const ssize_t got =
        preadv(file.NativeHandle(), batch, batchCount, static_cast<off_t>(position + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      *error = platform::SystemErrorFromErrno(errno, platform::IoKind::Read);
      if (errno == EFAULT) *error = kErrorNoAccess;
      break;
    }
    if (got == 0) break;
    done += static_cast<uint64_t>(got);
  }
  return done;
}

uint64_t FileServerIo::ReadPage(const platform::ReadOnlyFile& file, char* page, uint64_t pageSize,
                                uint64_t position, uint32_t* error) {
  uint32_t code = platform::kErrorSuccess;
  const uint64_t got = file.ReadAt(page, position, pageSize, &code);
  *error = code;
  return got;
}

FileServerIo& SystemFileServerIo() {
  static FileServerIo io;
  return io;
}
