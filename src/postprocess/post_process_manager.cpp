/*
 * Makes each screen effect on its first request by class name and hands the same object to later
 * callers, each with a reference of its own. Factories registered at construction supply the
 * objects; GetEffect lists a new one through AddEffect, and RemoveEffect unlists it. Settings and
 * shader reloads go to the effects listed at that moment. The address-sorted list and each
 * effect's owner pointer must change together, since adding and removing both test the owner
 * first. The install function hooks the manager and the material classes into start-up.
 */
#include "src/postprocess/post_process_manager.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "src/postprocess/clouds_effect.h"
#include "src/postprocess/color_effects.h"
#include "src/postprocess/depth_of_field.h"
#include "src/postprocess/gauss_filter_effect.h"
#include "src/postprocess/glow_effect.h"
#include "src/postprocess/god_rays_effect.h"
#include "src/postprocess/radial_blur.h"
#include "src/postprocess/rain_effect.h"
#include "src/postprocess/rot_blur_effect.h"
#include "src/postprocess/screen_blur_effects.h"
#include "src/postprocess/smaa_effect.h"
#include "src/postprocess/ssao_effect.h"
#include "src/postprocess/underwater_effect.h"
#include "src/postprocess/wet_distort_effect.h"
#include "src/system/engine_events.h"
#include "src/system/engine_start_up.h"

namespace zrn {

// IsKindOf compares the address of this object, so it must stay the single definition.
const TypeInfo PostProcessManager::kTypeInfo{"PostProcessManager"};

namespace {

// The "render" element's "postprocess" attribute, 0 when missing or empty.
int32_t ReadQuality(const TiXmlElement* settingsRoot) {
  if (settingsRoot == nullptr) return 0;
  const TiXmlElement* const render = settingsRoot->FirstChildElement("render");
  if (render == nullptr) return 0;
  const char* const text = render->Attribute("postprocess");
  // atol gives 0 for text that does not start with a number, so "2" reads as 2 and "high" as 0,
  // the same as a missing attribute.
  return text != nullptr ? static_cast<int32_t>(std::atol(text)) : 0;
}

// Each instantiation has the same signature, so one table of function pointers can serve unrelated
// material classes.
template <typename ClassType>
std::unique_ptr<MaterialClass> MakeClass(IMaterialSystem& system) {
  return std::make_unique<ClassType>(system);
}

Module* CreateManager(Engine&) {
  // The caller takes ownership of the raw pointer.
  return new PostProcessManager();
}

}  // namespace

// Only factories are registered here; no effect exists until GetEffect asks for it.
PostProcessManager::PostProcessManager() {
  AddFactory(FactoryT<SSAOEffect>::Instance());
  AddFactory(FactoryT<UnderWaterEffect>::Instance());
  AddFactory(FactoryT<DepthOfFieldEffect>::Instance());
  AddFactory(FactoryT<RotBlurEffect>::Instance());
  AddFactory(FactoryT<GodRaysEffect>::Instance());
  AddFactory(FactoryT<RainEffect>::Instance());
  AddFactory(FactoryT<FilmGrainEffect>::Instance());
  AddFactory(FactoryT<RadialBlurEffect>::Instance());
  AddFactory(FactoryT<ChromAberEffect>::Instance());
  AddFactory(FactoryT<WetDistortEffect>::Instance());
  AddFactory(FactoryT<DynamicBlurEffect>::Instance());
  AddFactory(FactoryT<ColorGradingEffect>::Instance());
  AddFactory(FactoryT<ColorsEffect>::Instance());
  AddFactory(FactoryT<GlowEffect>::Instance());
  AddFactory(FactoryT<SMAAEffect>::Instance());
  AddFactory(FactoryT<FXAAEffect>::Instance());
  AddFactory(FactoryT<CloudsEffect>::Instance());
  AddFactory(FactoryT<GaussFilterEffect>::Instance());
}

PostProcessManager::~PostProcessManager() {
  // Every holder released its effects before the engine ends; one still
  // listed keeps its holder's reference and only forgets its owner.
  for (PostProcessEffectBase* effect : effects_) effect->SetOwner(nullptr, nullptr);
}

// Returns null for a null name, a name that makes nothing, or an item that is no effect.
EffectRef PostProcessManager::GetEffect(const char* name) {
  if (name == nullptr) return nullptr;
  for (PostProcessEffectBase* effect : effects_) {
    const char* const own = effect->GetClassName();
    // The pointer test is a shortcut for a shared literal; strcmp decides for equal text stored
    // elsewhere.
    if (own == name || std::strcmp(own, name) == 0) {
      // EffectRef takes over a reference without adding one, so a listed effect needs its own
      // AddRef first. A new effect below skips this because its creation reference goes to the
      // caller.
      effect->AddRef();
      return EffectRef(effect);
    }
  }
  Item* const made = CreateByName(name);
  if (made == nullptr) return nullptr;
  if (!made->IsKindOf(&PostProcessEffectBase::kTypeInfo)) {
    // Drops the creation reference, the only one held here, so the rejected item does not leak.
    made->Release();
    return nullptr;
  }
  auto* const effect = static_cast<PostProcessEffectBase*>(made);
  AddEffect(effect);
  return EffectRef(effect);
}

// With several matches the lowest address wins, so the result does not follow creation order.
PostProcessEffectBase* PostProcessManager::FindEffectOfType(const TypeInfo* type) const {
  for (PostProcessEffectBase* effect : effects_)
    if (effect->IsKindOf(type)) return effect;
  return nullptr;
}

bool PostProcessManager::AddEffect(PostProcessEffectBase* effect) {
  if (effect == nullptr || effect->Owner() != nullptr) return false;
  // RemoveEffect finds entries by binary search, so insertion must keep the address order; a plain
  // push_back would break removal.
  const auto at = std::lower_bound(effects_.begin(), effects_.end(), effect);
  if (at == effects_.end() || *at != effect) effects_.insert(at, effect);
  effect->SetOwner(this, this);
  return true;
}

bool PostProcessManager::RemoveEffect(PostProcessEffectBase* effect) {
  // An effect of another owner, or of none, is left untouched.
  if (effect == nullptr || effect->Owner() != this) return false;
  const auto at = std::lower_bound(effects_.begin(), effects_.end(), effect);
  if (at != effects_.end() && *at == effect) effects_.erase(at);
  effect->SetOwner(nullptr, nullptr);
  return true;
}

bool PostProcessManager::ApplySettings(const TiXmlElement* settingsRoot) {
  // Stored before the loop so that an effect asking for the quality while it applies its settings
  // gets the new value. A null root resets it to 0.
  quality_ = ReadQuality(settingsRoot);
  bool all = true;
  // The call stands left of && so that one failure does not keep later effects from their
  // settings. Effects must not join or leave the list during this loop, as that would invalidate
  // its iterators.
  for (PostProcessEffectBase* effect : effects_) all = effect->ApplySettings(settingsRoot) && all;
  return all;
}

int32_t PostProcessManager::OnEvent(const Event& event) {
  if (event.IsKindOf(&ReloadShadersEvent::kTypeInfo))
    for (PostProcessEffectBase* effect : effects_) effect->ReloadShaders();
  return 0;
}

DownSizeShaders::~DownSizeShaders() {
  if (family_ != nullptr) family_->Release();
}

// A failed call also gives up the earlier family, leaving Family() null.
bool DownSizeShaders::Create(const char* name, int32_t index, const char* const* fixedDefines) {
  char samples[32];
  // Index 3 gives "SAMP[4]"; 32 bytes hold the longest int with room to spare.
  std::snprintf(samples, sizeof samples, "SAMP[%d]", index + 1);
  const char* const dimensions[] = {samples, "CLAMP", nullptr};
  ISuperShader* const made = system_.CreateSuperShader(name, 4, dimensions, fixedDefines);
  // Released only after the new family is made, so if both are the same shared object its count
  // does not reach zero in between.
  if (family_ != nullptr) family_->Release();
  family_ = made;
  if (family_ == nullptr) return false;
  family_->Precompile();
  return true;
}

// Only function pointers are handed over, so nothing is constructed yet. The classes do not pair
// one to one with the factories above: MatSunMask has no effect of that name there.
void InstallPostProcessManager() {
  SetStandardModuleFactory(StandardModule::kPostProcessManager, &CreateManager);
  AddBuiltInMaterialClass("MatDepthOfField", &MakeClass<MatDepthOfField>);
  AddBuiltInMaterialClass("MatFilmGrain", &MakeClass<MatFilmGrain>);
  AddBuiltInMaterialClass("MatRadialBlur", &MakeClass<MatRadialBlur>);
  AddBuiltInMaterialClass("MatChromAber", &MakeClass<MatChromAber>);
  AddBuiltInMaterialClass("MatDynamicBlur", &MakeClass<MatDynamicBlur>);
  AddBuiltInMaterialClass("MatColorGrading", &MakeClass<MatColorGrading>);
  AddBuiltInMaterialClass("MatColors", &MakeClass<MatColors>);
  AddBuiltInMaterialClass("MatFXAA", &MakeClass<MatFXAA>);
  AddBuiltInMaterialClass("MatUnderWater", &MakeClass<MatUnderWater>);
  AddBuiltInMaterialClass("MatSSAO", &MakeClass<MatSSAO>);
  AddBuiltInMaterialClass("MatRotBlur", &MakeClass<MatRotBlur>);
  AddBuiltInMaterialClass("MatWetDistort", &MakeClass<MatWetDistort>);
  AddBuiltInMaterialClass("MatSMAA", &MakeClass<MatSMAA>);
  AddBuiltInMaterialClass("MatGaussImageFilter", &MakeClass<MatGaussImageFilter>);
  AddBuiltInMaterialClass("MatGodRays", &MakeClass<MatGodRays>);
  AddBuiltInMaterialClass("MatRain", &MakeClass<MatRain>);
  AddBuiltInMaterialClass("MatGlow", &MakeClass<MatGlow>);
  AddBuiltInMaterialClass("MatSunMask", &MakeClass<MatSunMask>);
}

}  // namespace zrn
