/*
 * Counts references down without a lock and calls Release once neither a reference nor the hold
 * remains.
 */
#include "game/scripting/native_objects.h"

namespace game {

int32_t CountedNative::ReleaseReference() {
  int32_t count = references_.load(std::memory_order_relaxed);
  // A release without a counted reference changes nothing.
  do {
    // A failed exchange reloads count, so this test runs again on the fresh value and the count
    // never drops below zero.
    if (count <= 0) return 0;
  } while (!references_.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
  if (count == 1 && !held_.load(std::memory_order_relaxed)) Release();
  return count - 1;
}

void CountedNative::GiveBackHold() {
  held_.store(false, std::memory_order_relaxed);
  if (references_.load(std::memory_order_relaxed) <= 0) Release();
}

}  // namespace game
