/*
 * Loads a shader's samples, volume and frequency from configuration, then compiles its
 * expressions, evaluates them and picks samples by probability. Load decides for volume and
 * frequency separately whether each is a constant or an expression, and records that in the flags.
 * A shader with expressions must go through Compile before Evaluate, which reads the compiled code
 * without checking the compiled flags. For constants the compiled flags are set from the start, so
 * Compile has nothing to do.
 */
#include "sound/definitions/sound_shader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "banks/search_paths.h"
#include "config/param_array.h"
#include "config/param_entry_ptr.h"
#include "config/param_readers.h"
#include "config/readers/float_readers.h"
#include "sound/definitions/sound_conversions.h"
#include "sound/definitions/sound_error_report.h"

namespace sound_shader {
namespace {

// A decibel constant is written "db<number>" or "dB<number>".
bool IsDecibelText(const char* text) {
  // The tests run left to right and stop at the first mismatch, so a short text is not read past
  // its terminator. A bare "dB" fails the last test.
  return text != nullptr && text[0] == 'd' && (text[1] == 'B' || text[1] == 'b') && text[2] != 0;
}

bool ReadNumber(const char* text, float& value) {
  char* end = nullptr;
  const float read = std::strtof(text, &end);
  // An unmoved end means no number was found. The finite test also refuses "inf", "nan" and values
  // too large for a float. The output is written only on success.
  if (end == text || !std::isfinite(read)) return false;
  value = read;
  return true;
}

const ShaderSample& InvalidSample() {
  static const ShaderSample sample{InternedString("Invalid shader sample"), 0.0f};
  return sample;
}

}  // namespace
}  // namespace sound_shader

bool SoundShader::Load(const ParamEntry& shaderClass) {
  InternString(name_, shaderClass.GetName().CStr() != nullptr ? shaderClass.GetName().CStr() : "");
  ReadSamples(shaderClass);
  // Needs the complete sample list, so it runs after ReadSamples.
  NormalizeProbabilities();
  ReadVolume(shaderClass);
  ReadFrequency(shaderClass);
  if (const Ref<Sound::SoundCurve> curve = Sound::GetSoundCurve(shaderClass, "rangeCurve"))
    rangeCurve_ = curve;
  // Changes only the limitation bit; the expression and compiled bits that ReadVolume and
  // ReadFrequency have just set must survive.
  flags_ =
      ReadBool(shaderClass, "limitation", false) ? flags_ | kLimitation : flags_ & ~kLimitation;
  range_ = FloatOr(shaderClass, "range", 0.0f);
  RString category = "3D";
  if (const ParamEntryPtr found = shaderClass.FindEntry("category");
      found && found->IsTextValue()) {
    category = found->GetValueText();
  }
  InternString(category_, category.CStr() != nullptr ? category.CStr() : "");
  // The other fields are filled in even when this is false, so the result speaks only for the
  // samples.
  return !samples_.Empty();
}

void SoundShader::ReadSamples(const ParamEntry& shaderClass) {
  samples_.Clear();
  const ParamEntryPtr samples = shaderClass.FindEntry("samples");
  if (!samples || !samples->IsArray()) return;
  const int size = samples->GetSize();
  for (int i = 0; i < size; ++i) {
    const IParamArrayValue& item = samples->GetItem(i);
    if (!item.IsArrayValue() || item.GetItemCount() < 2) continue;
    // Tested after the shape check, so malformed items neither use up the cap nor trigger the
    // report.
    if (samples_.Size() == kMaxShaderSamples) {
      SoundErrorReportF("%s: more than %d samples, the rest dropped",
                        shaderClass.GetContext().CStr(), kMaxShaderSamples);
      break;
    }
    const RString file = NormalizeSoundName(item.GetItem(0)->GetValue().CStr());
    ShaderSample sample;
    InternString(sample.name, file.CStr() != nullptr ? file.CStr() : "");
    sample.probability = item.GetItem(1)->GetFloat();
    samples_.Add(std::move(sample));
  }
  samples_.Realloc(samples_.Size());
}

// Probabilities that give no share to divide (a sum of 0 or less, or no
// number) become equal shares.
void SoundShader::NormalizeProbabilities() {
  if (samples_.Size() == 1) {
    // A lone sample gets the whole share whatever its configured number, even 0 or below, and
    // without a report.
    samples_[0].probability = 1.0f;
    return;
  }
  float sum = 0.0f;
  for (const ShaderSample& sample : samples_) sum += sample.probability;
  // Written as a negation so that a NaN sum is caught too. An empty list also lands here with sum
  // 0, skips the report and leaves without dividing.
  if (!(sum > 0.0f) || !std::isfinite(sum)) {
    if (!samples_.Empty()) {
      SoundErrorReportF("%s: sample probabilities sum to %g, the samples share equally",
                        name_.CStr(), sum);
    }
    for (ShaderSample& sample : samples_)
      sample.probability = 1.0f / static_cast<float>(samples_.Size());
    return;
  }
  // Weights of 1 and 3 become 0.25 and 0.75.
  for (ShaderSample& sample : samples_) sample.probability /= sum;
}

void SoundShader::ReadVolume(const ParamEntry& shaderClass) {
  const ParamEntryPtr volume = shaderClass.FindEntry("volume");
  if (!volume) return;
  if (!volume->IsTextValue()) {
    volume_ = FloatOr(shaderClass, "volume", volume_);
    return;
  }
  const RString text = volume->GetValueText();
  const char* const chars = text.CStr() != nullptr ? text.CStr() : "";
  if (sound_shader::IsDecibelText(chars)) {
    float db = 0.0f;
    // Skips the two prefix characters, so "db-6" is read as −6. If no number follows, the error is
    // reported and the whole text is kept as an expression below.
    if (sound_shader::ReadNumber(chars + 2, db)) {
      volume_ = DbToLinear(db);
      return;
    }
    SoundErrorReportF("invalid db value %s", chars);
  }
  volumeText_ = text;
  // Clearing the compiled bit is what makes Compile process the text; the expression bit makes
  // Evaluate use the code instead of volume_.
  flags_ = (flags_ | kVolumeExpression) & ~kVolumeCompiled;
}

void SoundShader::ReadFrequency(const ParamEntry& shaderClass) {
  const ParamEntryPtr frequency = shaderClass.FindEntry("frequency");
  if (!frequency) return;
  if (!frequency->IsTextValue()) {
    frequency_ = FloatOr(shaderClass, "frequency", frequency_);
    return;
  }
  // Any text is taken as an expression; there is no decibel form as there is for volume.
  frequencyText_ = frequency->GetValueText();
  flags_ = (flags_ | kFrequencyExpression) & ~kFrequencyCompiled;
}

// Frequency goes first and its flag is kept even if volume then fails, so a repeated call retries
// only the volume. Names passed later have no effect on an expression that is already compiled.
bool SoundShader::Compile(const char* const* names, int32_t count) {
  if ((flags_ & kFrequencyCompiled) == 0) {
    if (!CompileSimpleExpression(frequencyCode_,
                                 frequencyText_.CStr() != nullptr ? frequencyText_.CStr() : "",
                                 names, count)) {
      return false;
    }
    flags_ |= kFrequencyCompiled;
  }
  if ((flags_ & kVolumeCompiled) == 0) {
    if (!CompileSimpleExpression(
            volumeCode_, volumeText_.CStr() != nullptr ? volumeText_.CStr() : "", names, count)) {
      return false;
    }
    flags_ |= kVolumeCompiled;
  }
  return true;
}

void SoundShader::Evaluate(const float* values, int32_t count, float& volume,
                           float& frequency) const {
  if ((flags_ & kFrequencyExpression) != 0) {
    EvaluateSimpleExpression(frequencyCode_, frequency, values, count);
  } else {
    frequency = frequency_;
  }
  if ((flags_ & kVolumeExpression) != 0) {
    EvaluateSimpleExpression(volumeCode_, volume, values, count);
  } else {
    volume = volume_;
  }
}

bool SoundShader::SelectSample(float x, int32_t& index) const {
  const int32_t count = samples_.Size();
  if (count == 0) {
    index = -1;
    return false;
  }
  // The first sample that takes x below 0, else the last: counted over
  // every sample without a branch on where the random x falls.
  int32_t before = 0;
  int32_t above = 1;
  for (int32_t i = 0; i < count; ++i) {
    // With probabilities 0.25 and 0.75 and x = 0.5, the first step leaves 0.25 and before becomes
    // 1. The second leaves −0.5, above drops to 0 and before stays 1, so index 1 is chosen. Once
    // above is 0 it stays 0.
    x -= samples_[i].probability;
    above &= x < 0.0f ? 0 : 1;
    before += above;
  }
  // Rounding can leave x at 0 or more after the last sample, making before equal to count; the
  // minimum then picks the last sample.
  index = std::min(before, count - 1);
  return true;
}

const ShaderSample& SoundShader::GetSample(int32_t index) const {
  if (index < 0 || index >= samples_.Size()) return sound_shader::InvalidSample();
  return samples_[index];
}
