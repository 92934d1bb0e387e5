#include "core/memory/default_heap.h"

#include <atomic>

namespace {
std::atomic<DefaultPageHeap*> gDefaultHeap{nullptr};
}  // namespace

DefaultPageHeap* DefaultHeap() {
  return gDefaultHeap.load(std::memory_order_acquire);
}

DefaultPageHeap* SetDefaultHeap(DefaultPageHeap* heap) {
  return gDefaultHeap.exchange(heap);
}
