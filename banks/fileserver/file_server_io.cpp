/*
 * Passes each file operation of the worker straight to platform::ReadOnlyFile and keeps no state
 * of its own between calls.
 */
#include "banks/fileserver/file_server_io.h"

#include "platform/system_error.h"

platform::ReadOnlyFile FileServerIo::Open(std::string_view name) {
  return platform::ReadOnlyFile::Open(name);
}

uint64_t FileServerIo::ReadScatter(const platform::ReadOnlyFile& file, char* const* pages,
                                   int count, uint64_t pageSize, uint64_t position,
                                   uint32_t* error) {
  return file.ReadScatterAt(pages, count, pageSize, position, error);
}

uint64_t FileServerIo::ReadPage(const platform::ReadOnlyFile& file, char* page, uint64_t pageSize,
                                uint64_t position, uint32_t* error) {
  // Starts at success, so *error is overwritten with a defined code even when ReadAt reports
  // nothing, and one left from an earlier call cannot linger.
  uint32_t code = platform::kErrorSuccess;
  const uint64_t got = file.ReadAt(page, position, pageSize, &code);
  *error = code;
  return got;
}

uint64_t FileServerIo::ReadInto(const platform::ReadOnlyFile& file, char* destination,
                                uint64_t size, uint64_t position, uint32_t* error) {
  uint32_t code = platform::kErrorSuccess;
  const uint64_t got = file.ReadAt(destination, position, size, &code);
  *error = code;
  return got;
}

FileServerIo& SystemFileServerIo() {
  // Built on the first call, which C++ makes safe from several threads at once.
  static FileServerIo io;
  return io;
}
