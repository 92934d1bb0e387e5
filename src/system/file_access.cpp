/*
 * Holds the process-wide file opener in an atomic pointer, and builds the base ReadAt and GetLine
 * from a file's own Seek, GetPos and Read.
 */
#include "src/system/file_access.h"

#include <atomic>

namespace zrn {
namespace {

std::atomic<FileOpener*> gFileSystem{nullptr};

}  // namespace

uint32_t VFile::ReadAt(void* destination, uint32_t offset, uint32_t count) {
  const uint32_t position = GetPos();
  if (!Seek(offset, 0)) return 0;
  const uint32_t read = Read(destination, count);
  Seek(position, 0);
  return read;
}

char* VFile::GetLine(char* buffer, uint32_t capacity) {
  if (capacity == 0) return nullptr;
  uint32_t stored = 0;
  // One place stays free for the terminator: capacity 4 takes up to three characters, while
  // capacity 1 reads nothing and returns null.
  while (stored + 1 < capacity) {
    char c;
    if (Read(&c, 1) != 1) break;
    buffer[stored++] = c;
    if (c == '\n') break;
  }
  buffer[stored] = '\0';
  return stored != 0 ? buffer : nullptr;
}

FileOpener* GetFileSystem() {
  return gFileSystem.load(std::memory_order_acquire);
}

void SetFileSystem(FileOpener* fileSystem) {
  gFileSystem.store(fileSystem, std::memory_order_release);
}

}  // namespace zrn
