#pragma once
// A sound object is one playing instance of a sound set: per shader the
// chosen sample with the shader's current volume and frequency, and for the
// whole set a randomized gain and detune, a place, a velocity, obstruction,
// a wave kind and a scene category. A sound object builder belongs to one
// holder of a set (a weapon, a vehicle part, an environment manager): it
// keeps the holder's controller variables, compiles the shaders'
// expressions over their names once, and prepares each new object so that
// consecutive instances of a shader never repeat a sample back to back.
//
// Objects and builders come from one fixed-size allocator, since weapons
// and vehicles make an object per shot or event; up to 6 items and 8 last
// samples live inside them.

#include <cstdint>

#include "core/containers/array_allocators.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "sound/definitions/sound_enums.h"
#include "sound/definitions/sound_params.h"
#include "sound/definitions/sound_variables.h"

class RandomGenerator;
struct SimpleExpressionCode;

namespace Sound {

// What a 3D processor's expression reads of the sound's place.
using SoundVariableProvider = float (*)(const Vector3& position, int32_t count,
                                        const SimpleExpressionCode* expression);

// The chosen sample and its shader point into the set, which outlives the
// object (the invalid sample lives as long as the process).
struct SoundObjectItem {
  const ShaderSample* sample = nullptr;
  float volume = 0.0f;
  float frequency = 0.0f;
  const SoundShader* shader = nullptr;

  // The sample's file name; empty before a selection.
  const InternedString& SampleName() const;
};

class SoundObject : public RefCount {
 public:
  explicit SoundObject(SoundParams* set) : set_(set) {}
  SoundObject(const SoundObject&) = delete;
  SoundObject& operator=(const SoundObject&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  // Chooses a sample per shader and the set-level gain and detune: with
  // names, the shaders are compiled over them; with values, the volumes and
  // frequencies come from the expressions, else from the constants; with
  // last samples, a choice equal to the last moves on by one. The draws
  // are one per shader, then two for volume, then two for frequency. False
  // (no items, volume 0) when a shader has no sample or does not compile.
  bool Select(const char* const* names, const float* values, int32_t count, int32_t* lastSamples,
              int32_t lastCount);
  bool Select(const char* const* names, const float* values, int32_t count) {
    return Select(names, values, count, nullptr, 0);
  }
  bool Select() { return Select(nullptr, nullptr, 0, nullptr, 0); }
  bool Select(const float* values, int32_t count, int32_t* lastSamples, int32_t lastCount) {
    return Select(nullptr, values, count, lastSamples, lastCount);
  }
  bool Select(int32_t* lastSamples, int32_t lastCount) {
    return Select(nullptr, nullptr, 0, lastSamples, lastCount);
  }
  // Evaluates every item's volume and frequency again over the values,
  // keeping the samples; false without items.
  bool UpdateValues(const float* values, int32_t count);
  // One item per shader of the set.
  bool IsComplete() const { return set_ && items_.Size() == set_->ShaderCount(); }

  void SetPosition(const Vector3& position) { position_ = position; }
  void SetOrientation(const Vector3& front, const Vector3& up) { front_ = front, up_ = up; }
  void SetVelocity(const Vector3& velocity) { velocity_ = velocity; }
  void SetObstruction(float obstruction, float occlusion) {
    obstruction_ = obstruction, occlusion_ = occlusion;
  }
  void SetWaveKind(WaveKind kind) { waveKind_ = kind; }
  void SetEveryFrame(bool on) { everyFrame_ = on ? 1 : 0; }
  void SetLoadAtOnce(bool on) { loadAtOnce_ = on ? 1 : 0; }
  void SetSceneCategory(int32_t category) { sceneCategory_ = category; }
  void SetVariableProvider(SoundVariableProvider provider) { variableProvider_ = provider; }

  const SoundParams* Set() const { return set_.Get(); }
  const SoundSetParams& Parameters() const { return set_->Parameters(); }
  int32_t ShaderCount() const { return set_->ShaderCount(); }
  int32_t StreamKind() const { return set_->StreamKind(); }
  int32_t ItemCount() const { return items_.Size(); }
  const SoundObjectItem& Item(int32_t index) const { return items_[index]; }
  float Volume() const { return volume_; }
  float Frequency() const { return frequency_; }
  const Vector3& Position() const { return position_; }
  const Vector3& Front() const { return front_; }
  const Vector3& Up() const { return up_; }
  const Vector3& Velocity() const { return velocity_; }
  float Obstruction() const { return obstruction_; }
  float Occlusion() const { return occlusion_; }
  WaveKind GetWaveKind() const { return waveKind_; }
  bool EveryFrame() const { return everyFrame_ != 0; }
  bool LoadAtOnce() const { return loadAtOnce_ != 0; }
  int32_t SceneCategory() const { return sceneCategory_; }
  SoundVariableProvider VariableProvider() const { return variableProvider_; }

 private:
  bool SelectItems(RandomGenerator& random, const char* const* names, const float* values,
                   int32_t count, int32_t* lastSamples, int32_t lastCount);
  void DrawVolumeAndFrequency(RandomGenerator& random);
  bool Fail();

  Ref<SoundParams> set_;
  AutoArray<SoundObjectItem, MemAllocLocal<SoundObjectItem, 6>> items_;
  float volume_ = 0.0f;
  float frequency_ = 0.0f;
  Vector3 position_;
  Vector3 up_;
  Vector3 front_;
  Vector3 velocity_{0.0f, 0.0f, 0.0f};
  float obstruction_ = 1.0f;
  float occlusion_ = 1.0f;
  WaveKind waveKind_ = WaveEffect;
  uint8_t everyFrame_ = 0;
  uint8_t loadAtOnce_ = 0;
  int32_t sceneCategory_ = 2;
  SoundVariableProvider variableProvider_ = nullptr;
};

class SoundObjectBuilder : public RefCount {
 public:
  explicit SoundObjectBuilder(SoundParams* set) : set_(set) {}
  SoundObjectBuilder(const SoundObjectBuilder&) = delete;
  SoundObjectBuilder& operator=(const SoundObjectBuilder&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  // Sets or appends each named value.
  void SetVariables(const InternedString* names, const float* values, int32_t count);
  // Chooses the object's samples and values: on the first success the
  // shaders are compiled over the variables' names (a failure is tried
  // again on the next call). True when the object got an item per shader.
  bool Prepare(SoundObject& object);

  SoundParams* Set() const { return set_.Get(); }
  const SoundVariables& Variables() const { return variables_; }
  bool HasExpressions() const { return (flags_ & kHasExpressions) != 0; }
  int32_t LastSample(int32_t shader) const { return lastSamples_[shader]; }

 private:
  enum Flags : uint32_t {
    kPrepared = 1u << 0,
    kHasExpressions = 1u << 1,
  };

  bool PrepareOnce();
  void SizeLastSamples();

  uint32_t flags_ = 0;
  Ref<SoundParams> set_;
  SoundVariables variables_;
  AutoArray<int32_t, MemAllocLocal<int32_t, 8>> lastSamples_;
};

}  // namespace Sound
