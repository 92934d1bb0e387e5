#include "sound/definitions/sound_object.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

#include "core/memory/fast_alloc.h"
#include "core/random/random_generator.h"
#include "sound/definitions/sound_conversions.h"
#include "sound/definitions/surround_panner.h"

namespace Sound {
namespace sound_object {
namespace {

constexpr size_t kBlockSize = std::max(sizeof(SoundObject), sizeof(SoundObjectBuilder));

// Never destroyed: objects held by static holders may go during exit after
// this function's statics would have.
FastAlloc& Blocks() {
  alignas(FastAlloc) static unsigned char storage[sizeof(FastAlloc)];
  static FastAlloc* const blocks = ::new (storage) FastAlloc(kBlockSize, "SoundObject");
  return *blocks;
}

void* Allocate(size_t size) {
  // A class derived elsewhere may be larger than the blocks.
  if (size > kBlockSize) return ::operator new(size);
  void* const block = Blocks().Alloc();
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void Free(void* block, size_t size) {
  if (size > kBlockSize) {
    ::operator delete(block);
  } else {
    Blocks().Free(block);
  }
}

// A random amount between low and high with a random sign, set on the
// sign bit rather than by a branch that would go either way at random.
inline float SignedDraw(RandomGenerator& random, float low, float high) {
  const float amount = random.RandomFloat() * (high - low) + low;
  const uint32_t negative = random.RandomFloat() < 0.5f ? 1u : 0u;
  return std::bit_cast<float>(std::bit_cast<uint32_t>(amount) ^ (negative << 31));
}

}  // namespace
}  // namespace sound_object

const InternedString& SoundObjectItem::SampleName() const {
  static const InternedString none;
  return sample != nullptr ? sample->name : none;
}

void* SoundObject::operator new(size_t size) {
  return sound_object::Allocate(size);
}
void SoundObject::operator delete(void* block, size_t size) {
  sound_object::Free(block, size);
}
void* SoundObjectBuilder::operator new(size_t size) {
  return sound_object::Allocate(size);
}
void SoundObjectBuilder::operator delete(void* block, size_t size) {
  sound_object::Free(block, size);
}

bool SoundObject::Select(const char* const* names, const float* values, int32_t count,
                         int32_t* lastSamples, int32_t lastCount) {
  if (!set_) return Fail();
  if (SurroundPanner* const panner = set_->Parameters().SurroundPannerProcessor()) {
    if (!CompileSurroundPanner(*panner, names, names != nullptr ? count : 0)) return Fail();
  }
  // The program-wide generator, looked up once for the object's draws.
  RandomGenerator& random = GlobalRandomGenerator();
  if (!SelectItems(random, names, values, count, lastSamples, lastCount)) return Fail();
  DrawVolumeAndFrequency(random);
  return true;
}

bool SoundObject::SelectItems(RandomGenerator& random, const char* const* names,
                              const float* values, int32_t count, int32_t* lastSamples,
                              int32_t lastCount) {
  AutoArray<SoundShader>& shaders = set_->Shaders();
  items_.Resize(shaders.Size());
  for (int32_t i = 0; i < shaders.Size(); ++i) {
    SoundShader& shader = shaders[i];
    SoundObjectItem& item = items_[i];
    if (names != nullptr && !shader.Compile(names, count)) return false;
    if (values != nullptr) {
      shader.Evaluate(values, count, item.volume, item.frequency);
    } else {
      item.volume = shader.Volume();
      item.frequency = shader.Frequency();
    }
    int32_t choice = -1;
    if (!shader.SelectSample(random.RandomFloat(), choice)) return false;
    if (lastSamples != nullptr && i < lastCount) {
      // The sample after a repeated one, chosen without a branch: which
      // sample the draw gave is random.
      int32_t next = choice;
      shader.NextSample(next);
      choice = choice == lastSamples[i] ? next : choice;
      lastSamples[i] = choice;
    }
    item.sample = &shader.GetSample(choice);
    item.shader = &shader;
  }
  return true;
}

// The set boosts or cuts each instance by a random number of decibels
// between its two volume randomizers, and detunes it by a random number of
// semitones between its two frequency randomizers, each with a random sign.
void SoundObject::DrawVolumeAndFrequency(RandomGenerator& random) {
  const SoundSetParams& parameters = set_->Parameters();
  const float db = sound_object::SignedDraw(random, parameters.volumeRandomizerMinDb,
                                            parameters.volumeRandomizerDb);
  volume_ = parameters.volumeFactor * DbToLinear(db);
  const float semitones = sound_object::SignedDraw(random, parameters.frequencyRandomizerMin,
                                                   parameters.frequencyRandomizer);
  frequency_ = parameters.frequencyFactor * SemitonesToRatio(semitones);
}

bool SoundObject::Fail() {
  volume_ = 0.0f;
  items_.Clear();
  return false;
}

bool SoundObject::UpdateValues(const float* values, int32_t count) {
  if (items_.Empty()) return false;
  for (SoundObjectItem& item : items_) {
    if (item.shader != nullptr && item.shader->SampleCount() > 0) {
      item.shader->Evaluate(values, count, item.volume, item.frequency);
    }
  }
  return true;
}

void SoundObjectBuilder::SetVariables(const InternedString* names, const float* values,
                                      int32_t count) {
  for (int32_t i = 0; i < count; ++i) variables_.Set(names[i], values[i]);
}

bool SoundObjectBuilder::PrepareOnce() {
  AutoArray<SoundShader>& shaders = set_->Shaders();
  const bool expressions =
      std::any_of(shaders.begin(), shaders.end(),
                  [](const SoundShader& shader) { return shader.HasExpressions(); });
  if (expressions) {
    flags_ |= kHasExpressions;
    const char* names[kMaxSoundVariables];
    const int32_t count = variables_.Count();
    for (int32_t i = 0; i < count; ++i) names[i] = variables_[i].name.CStr();
    for (SoundShader& shader : shaders) {
      if (!shader.Compile(names, count)) return false;
    }
  } else {
    flags_ &= ~kHasExpressions;
  }
  lastSamples_.Resize(shaders.Size());
  std::fill(lastSamples_.begin(), lastSamples_.end(), -1);
  flags_ |= kPrepared;
  return true;
}

// A set whose shader count changed since is followed; new shaders have no
// last sample yet.
void SoundObjectBuilder::SizeLastSamples() {
  const int32_t before = lastSamples_.Size();
  lastSamples_.Resize(set_->ShaderCount());
  for (int32_t i = before; i < lastSamples_.Size(); ++i) lastSamples_[i] = -1;
}

bool SoundObjectBuilder::Prepare(SoundObject& object) {
  if (!set_) return false;
  if ((flags_ & kPrepared) == 0 && !PrepareOnce()) return false;
  SizeLastSamples();
  bool selected = false;
  if ((flags_ & kHasExpressions) == 0) {
    selected = object.Select(lastSamples_.Data(), lastSamples_.Size());
  } else {
    float values[kMaxSoundVariables];
    const int32_t count = variables_.Count();
    variables_.CopyValues(values, count);
    selected = object.Select(values, count, lastSamples_.Data(), lastSamples_.Size());
  }
  return selected && object.IsComplete();
}

}  // namespace Sound
