/*
 * Ends a CountedNative's life by weighing the scripts' counted references against native code's
 * hold, with zrn::Instance::Release as the final step of each path.
 */
#include "bindings/scripting/native_objects.h"

namespace game {

int32_t CountedNative::ReleaseReference() {
  int32_t count = references_.load(std::memory_order_relaxed);
  // A release without a counted reference changes nothing.
  do {
    // A failed exchange reloads the count, so this test runs again on the fresh value and the
    // count never drops below zero.
    if (count <= 0) return 0;
  } while (!references_.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
  if (count == 1 && !held_.load(std::memory_order_relaxed)) zrn::Instance::Release();
  return count - 1;
}

void CountedNative::Release() {
  if (held_.load(std::memory_order_relaxed)) {
    deleteAsked_.store(true, std::memory_order_relaxed);
    return;
  }
  zrn::Instance::Release();
}

void CountedNative::GiveBackHold() {
  held_.store(false, std::memory_order_relaxed);
  if (deleteAsked_.load(std::memory_order_relaxed) || references_.load(std::memory_order_relaxed) <= 0) {
    zrn::Instance::Release();
  }
}

}  // namespace game
