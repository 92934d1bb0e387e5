#pragma once
// An effect that works on a voice's audio in place, on the device's
// processing thread: the base takes parameter blocks handed over from the
// thread that changes the effect and calls the effect's own steps with the
// current one. Blocks have one fixed size per effect; a block of another
// size is refused.
//
// Everything but SetParameters runs on the processing thread.

#include <cstddef>
#include <cstdint>

#include "sound/effects/parameter_triple_buffer.h"

namespace Sound {

enum class EffectBufferFlags : uint8_t {
  kSilent,
  kValid,
};

class EffectProcessorBase {
 public:
  static constexpr size_t kMaxParametersBytes = 40;

  EffectProcessorBase(const EffectProcessorBase&) = delete;
  EffectProcessorBase& operator=(const EffectProcessorBase&) = delete;
  virtual ~EffectProcessorBase() = default;

  size_t ParametersSize() const { return parametersSize_; }
  // From the thread that changes effects; false for a block of another
  // size (nothing is handed over then).
  bool SetParameters(const void* block, size_t size);
  // The format the effect processes from now on.
  void LockForProcess(uint32_t sampleRate, uint32_t channels);
  // `samples`: frames x the locked channels, interleaved. A disabled effect
  // leaves them alone; a silent buffer is zeroed; a valid one processed.
  void Process(float* samples, uint32_t frames, bool enabled, EffectBufferFlags flags);

 protected:
  // `initial` is the block processing starts with, of `size` bytes.
  EffectProcessorBase(const void* initial, size_t size);
  uint32_t SampleRate() const { return sampleRate_; }
  // A fresh block arrived (before the next DoProcess).
  virtual void OnSetParameters(const uint8_t* block) {}
  virtual void DoProcess(const uint8_t* block, float* samples, uint32_t frames,
                         uint32_t channels) = 0;

 private:
  ParameterTripleBuffer<kMaxParametersBytes> blocks_;
  size_t parametersSize_;
  uint32_t sampleRate_ = 0;
  uint32_t channels_ = 0;
};

}  // namespace Sound
