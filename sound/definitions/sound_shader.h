#pragma once
// A sound shader, one class of "CfgSoundShaders": alternative sample files
// with their probabilities, a volume and a frequency that are constants or
// simple expressions over a sound's controller variables, an audible range
// with its curve, and a scene category. Sound sets hold their shaders by
// value.
//
// A loaded shader has 1 .. kMaxShaderSamples samples whose probabilities
// sum to 1. Its expressions are compiled once, over the names a sound
// object builder gives, with no other variables and no side effects.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "core/strings/rstring.h"
#include "exprscript/simple_expression.h"
#include "sound/definitions/sound_curve.h"

class ParamEntry;

inline constexpr int32_t kMaxShaderSamples = 64;

struct ShaderSample {
  // The normalized file name.
  InternedString name;
  float probability = 0.0f;
};

template <>
struct IsTriviallyRelocatable<ShaderSample> : std::true_type {};

class SoundShader {
 public:
  enum Flags : int32_t {
    kVolumeExpression = 1 << 0,
    kFrequencyExpression = 1 << 1,
    kLimitation = 1 << 2,
    kVolumeCompiled = 1 << 3,
    kFrequencyCompiled = 1 << 4,
  };

  // True when the shader has a sample.
  bool Load(const ParamEntry& shaderClass);
  // Compiles the expressions not compiled yet over the names; false when
  // one that is needed does not compile.
  bool Compile(const char* const* names, int32_t count);
  // The volume and frequency: the compiled expressions over the values,
  // else the constants.
  void Evaluate(const float* values, int32_t count, float& volume, float& frequency) const;
  // The sample x in [0, 1) falls on by the probabilities; false (index −1)
  // without samples.
  bool SelectSample(float x, int32_t& index) const;
  // The sample after index, around the end.
  void NextSample(int32_t& index) const {
    const int32_t count = samples_.Size();
    const int32_t next = index + 1;
    if (count <= 1) {
      index = 0;
    } else if (next < 0 || next > count) [[unlikely]] {
      index = next % count;
    } else {
      index = next == count ? 0 : next;
    }
  }
  // The sample, or the shared "Invalid shader sample" for an index out of
  // range.
  const ShaderSample& GetSample(int32_t index) const;

  const InternedString& GetName() const { return name_; }
  int32_t Flags() const { return flags_; }
  bool HasExpressions() const { return (flags_ & (kVolumeExpression | kFrequencyExpression)) != 0; }
  float Range() const { return range_; }
  const InternedString& Category() const { return category_; }
  int32_t SampleCount() const { return samples_.Size(); }
  float Volume() const { return volume_; }
  float Frequency() const { return frequency_; }
  const RString& VolumeExpression() const { return volumeText_; }
  const RString& FrequencyExpression() const { return frequencyText_; }
  const Sound::SoundCurve* RangeCurve() const { return rangeCurve_.Get(); }

 private:
  void ReadSamples(const ParamEntry& shaderClass);
  void NormalizeProbabilities();
  void ReadVolume(const ParamEntry& shaderClass);
  void ReadFrequency(const ParamEntry& shaderClass);

  InternedString name_;
  int32_t flags_ = kVolumeCompiled | kFrequencyCompiled;
  float range_ = 0.0f;
  InternedString category_;
  AutoArray<ShaderSample> samples_;
  float volume_ = 0.0f;
  RString volumeText_;
  SimpleExpressionCode volumeCode_;
  float frequency_ = 1.0f;
  RString frequencyText_;
  SimpleExpressionCode frequencyCode_;
  Ref<Sound::SoundCurve> rangeCurve_;
};
