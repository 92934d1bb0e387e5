/*
 * Reads memory figures from /proc and the address-space limit from getrlimit. The Read functions
 * load a file into a stack buffer and pass the text to the matching Parse function, which works on
 * any zero-terminated text. ForEachMappedRegion streams the process's mappings through a fixed
 * buffer and hands each parsed line to a visitor. Parsers write their output only on success.
 */
#include "platform/memory_status.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr uint64_t kLowestAddress = 0x10000;
constexpr uint64_t kHighestAddress = 0x7FFFFFFFFFFFull;  // 47-bit user space

// Returns 0 and leaves the buffer untouched when the file cannot be opened, so callers must check
// the length before using the text. Longer files are cut to capacity - 1 bytes.
size_t ReadSmallFile(const char* path, char* buffer, size_t capacity) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_t length = 0;
  // A single read may return only part of the file, so reading goes on until the end, an error or
  // a full buffer; one byte stays free for the zero.
  while (length + 1 < capacity) {
    const ssize_t got = read(fd, buffer + length, capacity - 1 - length);
    if (got <= 0) break;
    length += static_cast<size_t>(got);
  }
  close(fd);
  buffer[length] = '\0';
  return length;
}

// Finds "key:" at the start of a line and reads its value in kB as bytes.
bool ReadKilobyteField(const char* text, const char* key, uint64_t& out) {
  const size_t keyLength = std::strlen(key);
  for (const char* line = text; line != nullptr && *line != '\0';) {
    // Requiring the colon stops a key from matching a longer name that begins with it. "VmRSS:
    // 1200 kB" yields 1200 * 1024 = 1228800.
    if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
      char* end = nullptr;
      const unsigned long long value = std::strtoull(line + keyLength + 1, &end, 10);
      if (end == line + keyLength + 1) return false;
      out = static_cast<uint64_t>(value) * 1024;
      return true;
    }
    line = std::strchr(line, '\n');
    if (line != nullptr) ++line;
  }
  return false;
}

// Advances cursor past the digits and stops at the first other character. Having no digits clears
// ok, which is never set back to true, so one flag can serve several calls.
uint64_t ParseHex(const char*& cursor, const char* end, bool& ok) {
  uint64_t value = 0;
  const char* start = cursor;
  for (; cursor < end; ++cursor) {
    const char c = *cursor;
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) break;
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  ok = ok && cursor > start;
  return value;
}

void SkipSpaces(const char*& cursor, const char* end) {
  while (cursor < end && *cursor == ' ') ++cursor;
}

void SkipField(const char*& cursor, const char* end) {
  while (cursor < end && *cursor != ' ') ++cursor;
  // Leaves the cursor on the first character of the next field, or at end.
  SkipSpaces(cursor, end);
}

}  // namespace

bool ParseSystemMemoryStatus(const char* text, SystemMemoryStatus& out) {
  SystemMemoryStatus status;
  if (!ReadKilobyteField(text, "MemTotal", status.totalPhysical)) return false;
  // Kernels before 3.14 have no MemAvailable; free memory is the nearest.
  if (!ReadKilobyteField(text, "MemAvailable", status.availablePhysical) &&
      !ReadKilobyteField(text, "MemFree", status.availablePhysical)) {
    return false;
  }
  // The results are ignored on purpose: a missing swap line does not fail the parse.
  ReadKilobyteField(text, "SwapTotal", status.totalSwap);
  ReadKilobyteField(text, "SwapFree", status.freeSwap);
  out = status;
  return true;
}

bool ParseProcessMemoryStatus(const char* text, ProcessMemoryStatus& out) {
  ProcessMemoryStatus status;
  if (!ReadKilobyteField(text, "VmSize", status.virtualSize) ||
      !ReadKilobyteField(text, "VmRSS", status.residentSize)) {
    return false;
  }
  ReadKilobyteField(text, "VmData", status.dataSize);
  ReadKilobyteField(text, "VmSwap", status.swapped);
  out = status;
  return true;
}

bool ReadSystemMemoryStatus(SystemMemoryStatus& out) {
  char text[8192];
  return ReadSmallFile("/proc/meminfo", text, sizeof text) > 0 &&
         ParseSystemMemoryStatus(text, out);
}

bool ReadProcessMemoryStatus(ProcessMemoryStatus& out) {
  char text[8192];
  return ReadSmallFile("/proc/self/status", text, sizeof text) > 0 &&
         ParseProcessMemoryStatus(text, out);
}

// For "1000-3000 rw-p 0 08:01 42 /x" this gives start 0x1000, end 0x3000, accessible and
// file-backed. An inode of 0 means that no file is behind the region.
bool ParseMappedRegion(const char* line, size_t length, MappedRegion& out) {
  const char* cursor = line;
  const char* end = line + length;
  bool ok = true;
  MappedRegion region;
  region.start = ParseHex(cursor, end, ok);
  if (!ok || cursor >= end || *cursor != '-') return false;
  ++cursor;
  region.end = ParseHex(cursor, end, ok);
  if (!ok || region.end < region.start) return false;
  SkipSpaces(cursor, end);
  if (end - cursor < 4) return false;
  // Any one of read, write or execute is enough; only a region such as "---p" counts as
  // inaccessible.
  region.accessible = cursor[0] != '-' || cursor[1] != '-' || cursor[2] != '-';
  SkipField(cursor, end);  // permissions
  SkipField(cursor, end);  // offset
  SkipField(cursor, end);  // device
  if (cursor >= end) return false;
  char* inodeEnd = nullptr;
  // The line is not zero-terminated, but the inode is followed by a space or
  // the end of a line that the reader terminated.
  region.fileBacked = std::strtoull(cursor, &inodeEnd, 10) != 0;
  if (inodeEnd == cursor) return false;
  out = region;
  return true;
}

// The context is passed to the visitor unchanged. The visitor runs in the middle of the scan, with
// the map file still open.
bool ForEachMappedRegion(MappedRegionVisitor visit, void* context) {
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[8192];
  size_t filled = 0;
  bool skippingLongLine = false;
  for (;;) {
    // The byte held back leaves room for the zero that ends an overlong line.
    const ssize_t got = read(fd, buffer + filled, sizeof buffer - 1 - filled);
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
    size_t start = 0;
    for (;;) {
      char* newline = static_cast<char*>(std::memchr(buffer + start, '\n', filled - start));
      if (newline == nullptr) break;
      *newline = '\0';
      MappedRegion region;
      // While the flag is set, the text up to this newline is the tail of an overlong line that
      // was already reported, so it is dropped and normal parsing resumes after it.
      if (!skippingLongLine &&
          ParseMappedRegion(buffer + start, static_cast<size_t>(newline - (buffer + start)),
                            region)) {
        visit(region, context);
      }
      skippingLongLine = false;
      start = static_cast<size_t>(newline - buffer) + 1;
    }
    // start is 0 only when the buffer held no newline, so a full buffer here is one unfinished
    // line.
    if (start == 0 && filled == sizeof buffer - 1) {
      // A line longer than the buffer: its fields came first, so parse them
      // now and drop the rest of the line.
      buffer[filled] = '\0';
      MappedRegion region;
      if (!skippingLongLine && ParseMappedRegion(buffer, filled, region)) visit(region, context);
      skippingLongLine = true;
      filled = 0;
      continue;
    }
    // Moves the unfinished last line to the front, so the next read completes it. The two ranges
    // can overlap, which rules out memcpy.
    std::memmove(buffer, buffer + start, filled - start);
    filled -= start;
  }
  close(fd);
  return true;
}

uint64_t LowestApplicationAddress() {
  return kLowestAddress;
}
uint64_t HighestApplicationAddress() {
  return kHighestAddress;
}

uint64_t AddressSpaceLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    return static_cast<uint64_t>(limit.rlim_cur);
  }
  // Both bounds are usable addresses, hence the + 1: 0x800000000000 - 0x10000 = 0x7FFFFFFF0000
  // bytes.
  return kHighestAddress + 1 - kLowestAddress;
}

bool AddressSpaceLimited() {
  rlimit limit{};
  // A limit that cannot be read counts as limited here, whereas AddressSpaceLimit then answers
  // with the whole range.
  return getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY;
}

void ValidateProcessHeap() {
  (void)mallinfo2();
}

}  // namespace platform
