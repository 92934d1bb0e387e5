/*
 * Holds one optional callback, loaded once per run so the pointer tested is the one called.
 */
#include "world/radio_stream_step.h"

#include <atomic>

namespace {

std::atomic<RadioStreamStep> gStep{nullptr};

}  // namespace

RadioStreamStep InstallRadioStreamStep(RadioStreamStep step) {
  return gStep.exchange(step);
}

void RunRadioStreamStep(bool audible) {
  if (const RadioStreamStep step = gStep.load(std::memory_order_acquire)) step(audible);
}
