#include "core/memory/default_heap.h"

#include <atomic>

#include "core/memory/mem_heap.h"

namespace {

std::atomic<DefaultPageHeap*> gDefaultHeap{nullptr};
std::atomic<bool> gProgramHeapCreated{false};

// The program's heap exists before anything else is installed, so that the
// heap an installer gets back (and later restores) is the program's.
void EnsureProgramHeap() {
  if (!gProgramHeapCreated.load(std::memory_order_acquire)) CreateProgramDefaultHeap();
}

}  // namespace

DefaultPageHeap* DefaultHeap() {
  EnsureProgramHeap();
  return gDefaultHeap.load(std::memory_order_acquire);
}

DefaultPageHeap* SetDefaultHeap(DefaultPageHeap* heap) {
  EnsureProgramHeap();
  return gDefaultHeap.exchange(heap);
}

void InstallProgramDefaultHeap(DefaultPageHeap* heap) {
  gDefaultHeap.store(heap, std::memory_order_release);
  gProgramHeapCreated.store(true, std::memory_order_release);
}
