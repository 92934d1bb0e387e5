#include "src/system/file_access.h"

#include <atomic>

namespace zrn {
namespace {

std::atomic<FileOpener*> gFileSystem{nullptr};

}  // namespace

FileOpener* GetFileSystem() {
  return gFileSystem.load(std::memory_order_acquire);
}

void SetFileSystem(FileOpener* fileSystem) {
  gFileSystem.store(fileSystem, std::memory_order_release);
}

}  // namespace zrn
