// Arbitrary configuration text through the real parser, holding any of the
// five sound roots ("CfgSoundCurves", "CfgDistanceFilters",
// "CfgSound3DProcessors", "CfgSoundShaders", "CfgSoundSets"). Every class of
// "CfgSoundSets" (at most 64) is loaded through the set bank, asked for
// twice (the same object must come back), and two sound objects are
// prepared from it by a builder over three variables; a prepared object has
// an item per shader, and the set's filter, processor and curves are
// evaluated over a few distances. The caps must hold: at most 32 shaders
// per set, 64 samples per shader, 256 points per curve.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "fuzz/support/fuzz_entry.h"
#include "sound/definitions/distance_filter.h"
#include "sound/definitions/sound_curve.h"
#include "sound/definitions/sound_enums.h"
#include "sound/definitions/sound_object.h"
#include "sound/definitions/sound_params.h"
#include "sound/definitions/sound_processors.h"

namespace sound_config_fuzz {

namespace {

constexpr int kMaxSets = 64;
constexpr float kDistances[] = {-1.0f, 0.0f, 3.0f, 150.0f, 2000.0f, 1e30f};

void Check(bool condition) {
  if (!condition) std::abort();
}

void ClearBanks() {
  Sound::SoundParamsBank::GetInstance().Clear();
  Sound::TheSoundCurveBank().Clear();
  Sound::SoundEmitterBank::GetInstance().Clear();
  Sound::SoundPannerBank::GetInstance().Clear();
  Sound::SoundDistanceLPFBank::GetInstance().Clear();
}

void CheckCurve(const Sound::SoundCurve* curve) {
  if (curve == nullptr) return;
  Check(curve->GetPointCount() <= kMaxSoundCurvePoints);
  for (const float x : kDistances) curve->GetValue(x, 200.0f);
}

void EvaluateParameters(const SoundSetParams& parameters) {
  CheckCurve(parameters.volumeCurve.Get());
  for (const float distance : kDistances) {
    SoundVariables variables;
    variables.Set(Sound::DistanceVariableName(), distance);
    variables.Set(Sound::SampleRateVariableName(), 44100.0f);
    if (parameters.distanceFilter) parameters.distanceFilter->GetCutoff(variables);
    if (const Sound::MultiChannelEmitter* const emitter = parameters.EmitterProcessor()) {
      CheckCurve(emitter->RangeCurve());
      for (int32_t kind = 0; kind < 5; ++kind) emitter->GetChannelAzimuth(kind, variables);
      emitter->GetChannelRadius(variables);
    }
    if (const Sound::MultiChannelPanner* const panner = parameters.PannerProcessor()) {
      CheckCurve(panner->RangeCurve());
      panner->GetPanFactor(variables);
    }
  }
}

void PrepareObjects(Sound::SoundParams& set) {
  static const InternedString kNames[] = {InternedString("speed"), InternedString("rpm"),
                                          InternedString("distance")};
  const float values[] = {12.0f, 3000.0f, 80.0f};
  const Ref<Sound::SoundObjectBuilder> builder = new Sound::SoundObjectBuilder(&set);
  builder->SetVariables(kNames, values, 3);
  for (int i = 0; i < 2; ++i) {
    const Ref<Sound::SoundObject> object = new Sound::SoundObject(&set);
    if (builder->Prepare(*object)) {
      Check(object->ItemCount() == set.ShaderCount());
      for (int32_t item = 0; item < object->ItemCount(); ++item)
        Check(object->Item(item).shader != nullptr);
      object->UpdateValues(values, 3);
    } else {
      Check(object->ItemCount() == 0);
    }
  }
}

void LoadSet(const char* name) {
  const Ref<Sound::SoundParams> set = Sound::SoundParamsBank::GetInstance().Get(name);
  if (!set) return;
  Check(Sound::SoundParamsBank::GetInstance().Get(name).Get() == set.Get());
  Check(set->ShaderCount() <= kMaxSetShaders);
  for (const SoundShader& shader : set->Shaders()) {
    Check(shader.SampleCount() >= 1 && shader.SampleCount() <= kMaxShaderSamples);
    CheckCurve(shader.RangeCurve());
  }
  EvaluateParameters(set->Parameters());
  PrepareObjects(*set);
  SoundSetList list;
  list.LoadByKey(*GlobalConfig().FindEntry("CfgSoundSets"), name);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(sound_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  GlobalConfig().Clear();
  QIPreprocessedStream in(
      std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  if (GlobalConfig().ParseStream(in) == LSOK) {
    const ParamEntryPtr sets = GlobalConfig().FindEntry("CfgSoundSets");
    if (sets && sets->IsClass()) {
      for (int i = 0; i < sets->GetEntryCount() && i < kMaxSets; ++i) {
        const ParamEntryPtr member = sets->GetEntryByIndex(i);
        if (member && member->IsClass()) LoadSet(member->GetName().CStr());
      }
    }
  }
  ClearBanks();
  GlobalConfig().Clear();
  return 0;
}

}  // namespace sound_config_fuzz
