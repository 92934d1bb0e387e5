/*
 * Runs an effect in a fixed order per buffer: take the newest block, tell the effect, then zero or
 * process the samples, with LockForProcess needed first for the channel count.
 */
#include "sound/effects/effect_processor.h"

#include <algorithm>

namespace Sound {

EffectProcessorBase::EffectProcessorBase(const void* initial, size_t size)
    : parametersSize_(std::min(size, kMaxParametersBytes)) {
  // Reset does not mark the block as fresh, so OnSetParameters is not called for the initial
  // values.
  if (initial != nullptr) blocks_.Reset(initial, parametersSize_);
}

bool EffectProcessorBase::SetParameters(const void* block, size_t size) {
  if (size != parametersSize_ || (size > 0 && block == nullptr)) return false;
  blocks_.Write(block, size);
  return true;
}

void EffectProcessorBase::LockForProcess(uint32_t sampleRate, uint32_t channels) {
  sampleRate_ = sampleRate;
  channels_ = channels;
}

void EffectProcessorBase::Process(float* samples, uint32_t frames, bool enabled,
                                  EffectBufferFlags flags) {
  // Returning before Take leaves a waiting block for the first buffer after enabling.
  if (!enabled || samples == nullptr) return;
  if (blocks_.Take()) OnSetParameters(blocks_.Front());
  if (flags == EffectBufferFlags::kSilent) {
    std::fill(samples, samples + static_cast<size_t>(frames) * channels_, 0.0f);
    return;
  }
  DoProcess(blocks_.Front(), samples, frames, channels_);
}

}  // namespace Sound
