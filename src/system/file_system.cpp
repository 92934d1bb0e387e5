/*
 * Keeps the global FileSystem pointer and registers the same object as the FileOpener, so code
 * that knows only the smaller interface reaches it too.
 */
#include "src/system/file_system.h"

#include <atomic>

namespace zrn {
namespace {

std::atomic<FileSystem*> gEngineFileSystem{nullptr};

}  // namespace

const TypeInfo FileSystem::kTypeInfo{"FileSystem"};

void FileSystem::Register() {
  SetEngineFileSystem(this);
}

FileSystem* GetEngineFileSystem() {
  return gEngineFileSystem.load(std::memory_order_acquire);
}

bool HasFileSystem() {
  return GetEngineFileSystem() != nullptr;
}

void SetEngineFileSystem(FileSystem* fileSystem) {
  gEngineFileSystem.store(fileSystem, std::memory_order_release);
  SetFileSystem(fileSystem);
}

void ClearEngineFileSystem(FileSystem* fileSystem) {
  FileSystem* expected = fileSystem;
  // The exchange succeeds only while this object is still the global one, so a late clear cannot
  // remove its successor.
  if (gEngineFileSystem.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel) &&
      GetFileSystem() == fileSystem) {
    SetFileSystem(nullptr);
  }
}

}  // namespace zrn
