/*
 * Loads the allocator test library on first use and binds its entry points plus two control
 * symbols of its own, aborting the process when the load or either lookup fails, so that callers
 * of Get see a fully bound object.
 */
#include "tests/core/memory/test_allocator_library.h"

#include <cstdlib>

#include "platform/dynamic_library.h"

namespace vorn::test {

TestAllocatorLibrary& TestAllocatorLibrary::Get() {
  static TestAllocatorLibrary library;
  return library;
}

TestAllocatorLibrary::TestAllocatorLibrary() {
  InstallDefaultEntryPoints(entries_);
  if (!LoadAllocatorDll(entries_, "vorn_test_allocator")) std::abort();
  failNext_ = reinterpret_cast<void (*)(int)>(
      platform::FindLibrarySymbol(entries_.library, "TestAllocatorFailNext"));
  allocations_ = reinterpret_cast<uint64_t (*)()>(
      platform::FindLibrarySymbol(entries_.library, "TestAllocatorAllocations"));
  if (failNext_ == nullptr || allocations_ == nullptr) std::abort();
}

}  // namespace vorn::test
