// The post-process effects a character asks of the world's picture (its
// wounds, blur, colours): each entry's parameters, read within the count
// its kind takes, go into the world's effect of that kind through the
// drawing engine. An engine that draws nothing makes no effect, so on the
// server every handle is -1 and nothing is set.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "engine/engine.h"
#include "game/characters/man/man.h"

namespace man_post_process {
namespace {

enum EffectKind : int32_t {
  kUnknown = 0,
  kRadialBlur = 1,
  kChromAberration = 2,
  kWetDistortion = 3,
  kColorCorrections = 4,
  kDynamicBlur = 5,
  kFilmGrain = 7,
  kGodRays = 8,
  kRain = 9,
  kColorGrading = 10,
};
constexpr int32_t kKindCount = 11;

struct NamedKind {
  const char* name;
  EffectKind kind;
};
constexpr NamedKind kKinds[] = {{"RadialBlur", kRadialBlur},
                                {"ChromAberration", kChromAberration},
                                {"WetDistortion", kWetDistortion},
                                {"ColorCorrections", kColorCorrections},
                                {"DynamicBlur", kDynamicBlur},
                                {"FilmGrain", kFilmGrain},
                                {"GodRays", kGodRays},
                                {"Rain", kRain},
                                {"ColorGrading", kColorGrading}};
// The effects characters use, which ClearPostProcessEffects turns off.
constexpr EffectKind kCharacterKinds[] = {kColorCorrections, kChromAberration, kFilmGrain,
                                          kWetDistortion,    kColorGrading,    kRadialBlur};
constexpr int32_t kEffectPriority = 0;
// Film grain of a smaller size than this is drawn without its own sampling.
constexpr float kFineGrain = 0.01f;

EffectKind KindOfName(const RString& name) {
  for (const NamedKind& entry : kKinds) {
    if (StrICmp(entry.name, name.CStr()) == 0) return entry.kind;
  }
  return kUnknown;
}

// The world's effect of each kind, made on the engine the first time a
// character asks for it; forgotten when another engine draws.
class WorldEffects {
 public:
  int32_t HandleOf(Engine& engine, int32_t kind, bool make) {
    if (&engine != engine_) {
      engine_ = &engine;
      std::fill(std::begin(handles_), std::end(handles_), -1);
    }
    int32_t& handle = handles_[kind];
    if (handle < 0 && make) handle = engine.CreatePostEffect(kind, kEffectPriority);
    return handle;
  }

 private:
  const Engine* engine_ = nullptr;
  int32_t handles_[kKindCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

WorldEffects& TheWorldEffects() {
  static WorldEffects effects;
  return effects;
}

float FiniteOrZero(float value) {
  return std::isfinite(value) ? value : 0.0f;
}

// The engine's parameter block of an entry; false when the entry's count
// does not fit its kind (then nothing is applied).
bool ParametersOf(EffectKind kind, const Man::PostProcessEntry& entry, AutoArray<float>& out) {
  const int32_t count = std::clamp(entry.count, 0, Man::PostProcessEntry::kMaxParameters);
  const auto take = [&](int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i)
      out.Add(FiniteOrZero(entry.parameters[static_cast<size_t>(i)]));
  };
  switch (kind) {
    case kRadialBlur:
      take(0, std::min(count, 4));
      return true;
    case kChromAberration:
      if (count != 2) return false;
      take(0, 2);
      return true;
    case kWetDistortion:
      take(0, count);
      return true;
    case kColorCorrections:
      if (count != 15) return false;
      // A float, two values, then three colours; the first two colours'
      // fourth float goes again as a parameter of its own.
      take(0, 3);
      take(3, 7);
      take(6, 7);
      take(7, 11);
      take(10, 11);
      take(11, 15);
      return true;
    case kFilmGrain:
      take(0, std::min(count, 5));
      if (count >= 5)
        out.Add(std::fabs(FiniteOrZero(entry.parameters[4])) < kFineGrain ? 1.0f : 0.0f);
      return true;
    case kColorGrading:
      return count == 3;
    default:
      return false;
  }
}

}  // namespace
}  // namespace man_post_process

bool Man::AddPostProcessEntry(const PostProcessEntry& entry) {
  if (postProcessEntries.Size() >= kMaxPostProcessEntries) return false;
  PostProcessEntry kept = entry;
  kept.count = std::clamp(kept.count, 0, PostProcessEntry::kMaxParameters);
  postProcessEntries.Add(kept);
  return true;
}

void Man::ApplyPostProcessEffects(AutoArray<int32_t>& handles) {
  const int32_t count = std::min(postProcessEntries.Size(), kMaxPostProcessEntries);
  handles.Resize(count);
  Engine* const engine = GetDrawingEngine();
  for (int32_t i = 0; i < count; ++i) {
    handles[i] = -1;
    const PostProcessEntry& entry = postProcessEntries[i];
    const man_post_process::EffectKind kind = man_post_process::KindOfName(entry.name);
    if (kind == man_post_process::kDynamicBlur || kind == man_post_process::kGodRays ||
        kind == man_post_process::kRain)
      continue;
    if (kind == man_post_process::kUnknown) {
      LstF("Unrecognized post process type");
      continue;
    }
    AutoArray<float> parameters;
    if (!man_post_process::ParametersOf(kind, entry, parameters) || engine == nullptr) continue;
    const int32_t handle = man_post_process::TheWorldEffects().HandleOf(*engine, kind, true);
    if (handle < 0) continue;
    if (parameters.Size() > 0)
      engine->SetPostEffectParameters(handle, parameters.Data(), parameters.Size());
    engine->EnablePostEffect(handle, true);
    handles[i] = handle;
  }
}

void Man::ClearPostProcessEffects() {
  if (Engine* const engine = GetDrawingEngine()) {
    for (const man_post_process::EffectKind kind : man_post_process::kCharacterKinds) {
      const int32_t handle = man_post_process::TheWorldEffects().HandleOf(*engine, kind, false);
      if (handle >= 0) engine->EnablePostEffect(handle, false);
    }
  }
  ppeHndls.Clear();
}
