/*
 * Serves allocations from a fixed arena and records them, so tests can predict block addresses and
 * see what was freed. The entry points are plain functions and reach their data through one global
 * pointer that the constructor sets and the destructor clears, so only one fake heap may be alive
 * at a time.
 */
#include "tests/core/memory/fake_heap.h"

#include <cstdint>
#include <cstdlib>
#include <map>

namespace vorn::test {
namespace {

struct State {
  alignas(512) unsigned char arena[1 << 17];
  size_t cursor = 0;
  size_t offset = 0;
  std::map<void*, size_t> sizes;
  std::vector<void*> allocated;
  std::vector<void*> freed;
};
State* gState = nullptr;

void* Alloc(size_t size) {
  State& state = *gState;
  // Rounds the end of the last block up to 512 and skips another 512, leaving a gap before each
  // block. With offset 0 a first block of 100 bytes starts at 512 and ends at 612; the next starts
  // at 1024 + 512 = 1536.
  const size_t start = (state.cursor + 511) / 512 * 512 + 512 + state.offset;
  if (start + size > sizeof state.arena) return nullptr;
  void* const block = state.arena + start;
  state.cursor = start + size;
  state.sizes[block] = size;
  state.allocated.push_back(block);
  return block;
}

void Free(void* block) {
  // A block that is unknown or already freed stops the test program at once.
  if (gState->sizes.erase(block) != 1) std::abort();
  gState->freed.push_back(block);
}

size_t Size(void* block) {
  const auto found = gState->sizes.find(block);
  return found == gState->sizes.end() ? 0 : found->second;
}

uint64_t Total() {
  return 0;
}

}  // namespace

FakeHeap::FakeHeap() {
  gState = new State;
  InstallDefaultEntryPoints(entries_);
  entries_.alloc = &Alloc;
  entries_.free = &Free;
  entries_.size = &Size;
  entries_.totalCommitted = &Total;
  entries_.totalReserved = &Total;
}

FakeHeap::~FakeHeap() {
  delete gState;
  gState = nullptr;
}

void FakeHeap::SetOffset(size_t offset) {
  gState->offset = offset;
}
const std::vector<void*>& FakeHeap::Allocated() const {
  return gState->allocated;
}
const std::vector<void*>& FakeHeap::Freed() const {
  return gState->freed;
}

}  // namespace vorn::test
