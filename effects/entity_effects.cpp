/*
 * Runs the lights, particles and sounds that a configuration list attaches to an entity, steered
 * by values the caller passes each step. EntityEffectsMaker wraps a list without loading it; the
 * first step loads it for the owner, and each step then goes on to EntityEffects::Simulate. Light
 * properties are compiled to expressions at load and evaluated again in each step, while particles
 * read the values through a shared variable record. Disabling a list turns its lights off and
 * leaves its particles and sounds unstepped.
 */
#include "effects/entity_effects.h"

#include <algorithm>
#include <cstring>

#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "effects/effects_source_type.h"
#include "entities/entity.h"
#include "entities/entity_visual_state.h"
#include "entities/lights/light_positioned_colored.h"
#include "entities/lights/scene_lights.h"

namespace entity_effects {
namespace {

// The key's configuration path; a missing class is named by its type.
void ReportCompileError(const ParamEntry* lightClass, const RString& type, const char* key) {
  if (lightClass != nullptr) {
    LstF("Error during compilation of %s", lightClass->GetContext(key).CStr());
  } else {
    LstF("Error during compilation of /CfgLights/%s.%s", type.CStr(), key);
  }
}

// The member itself is read while the pointer is held.
struct HeldMember {
  ParamEntryPtr held;
  const ParamEntry* Get() const { return held ? &*held : nullptr; }
};

// A null owner gives an empty member, so a missing light class ends in the defaults of the compile
// helpers below.
HeldMember MemberOf(const ParamEntry* owner, const char* key) {
  return {owner != nullptr ? owner->FindEntry(key) : ParamEntryPtr()};
}

RString MemberText(const ParamEntry& entry, const char* key) {
  const ParamEntryPtr found = entry.FindEntry(key);
  return found ? found->GetValueString() : RString();
}

// On failure each component is overwritten, so no half-compiled vector is kept; the light then
// sits at the owner's origin.
bool CompileLightVector(VectorExpression& code, const ParamEntry* entry, int32_t kind) {
  if (entry != nullptr && CompileVectorExpression(code, *entry, kind)) return true;
  for (SimpleExpressionCode& each : code) each.SetConstant(0.0f);
  return false;
}

// The fallback is 1 in each component, and the false return lets the caller report the key while
// the light still gets a colour.
bool CompileLightColor(ColorExpression& code, const ParamEntry* entry, int32_t kind) {
  if (entry != nullptr && CompileColorExpression(code, *entry, kind)) return true;
  for (SimpleExpressionCode& each : code) each.SetConstant(1.0f);
  return false;
}

bool CompileLightScalar(SimpleExpressionCode& code, const ParamEntry* entry, int32_t kind) {
  if (entry != nullptr && !entry->IsArray() && CompileScalarExpression(code, *entry, kind)) return true;
  code.SetConstant(1.0f);
  return false;
}

// The list as the entity layer steps it: loaded at the first step, when
// the owner is known.
class EntityEffectsOnOwner final : public EntityEffectsLink {
 public:
  EntityEffectsOnOwner(const ParamEntryPtr& effects, int32_t kind) : effects_(effects), kind_(kind) {}

  void Simulate(Entity& owner, float deltaT, std::span<const float> values, bool enabled) override {
    if (!loaded_) {
      // Set before loading, so the list is loaded at most once, even when there is no entry to
      // load. The entry pointer is then dropped, as later steps go through list_ alone.
      loaded_ = true;
      if (effects_) list_.Load(*effects_, &owner, kind_);
      effects_ = ParamEntryPtr();
    }
    list_.Simulate(deltaT, 0, values.data(), static_cast<int32_t>(values.size()), enabled);
  }

 private:
  ParamEntryPtr effects_;
  int32_t kind_;
  bool loaded_ = false;
  EntityEffects list_;
};

}  // namespace
}  // namespace entity_effects

void EffectLightSource::Load(const RString& type, int32_t kind) {
  light_ = Ref<LightPoint>(new LightPoint());
  TheSceneLights().AddLight(*light_);
  TheSceneLights().AddLightSecondary(*light_);
  // The light joins the scene switched off and waits for an enabled Update, which gives it a
  // position and colours first.
  light_->SetFlags(light_->Flags() & ~kLightOn);

  // Declared outside the if because the raw pointer taken from it below is used for the rest of
  // the method.
  ParamEntryPtr lightClass;
  if (const ParamEntryPtr lights = GlobalConfig().GetEntry("CfgLights"); lights && lights->IsClass()) {
    lightClass = lights->GetEntry(type.CStr());
  }
  const ParamEntry* const found = lightClass && lightClass->IsClass() && !lightClass->IsError() ? &*lightClass : nullptr;
  if (!entity_effects::CompileLightVector(position_, entity_effects::MemberOf(found, "position").Get(), kind)) {
    entity_effects::ReportCompileError(found, type, "position");
  }
  if (!entity_effects::CompileLightColor(diffuse_, entity_effects::MemberOf(found, "diffuse").Get(), kind)) {
    entity_effects::ReportCompileError(found, type, "diffuse");
  }
  if (!entity_effects::CompileLightColor(ambient_, entity_effects::MemberOf(found, "ambient").Get(), kind)) {
    entity_effects::ReportCompileError(found, type, "ambient");
  }
  if (!entity_effects::CompileLightScalar(brightness_, entity_effects::MemberOf(found, "brightness").Get(), kind)) {
    entity_effects::ReportCompileError(found, type, "brightness");
  }
}

// A failed evaluation is logged and the step goes on, so one bad expression does not stop the
// other properties. They are set while disabled too; just the on flag differs.
void EffectLightSource::Update(Entity& owner, float, int32_t, const float* values, int32_t valueCount,
                               bool enabled) {
  if (light_ == nullptr) return;
  Vector3 position;
  if (!EvaluateVectorExpression(position_, position, values, valueCount)) {
    LstF("Error during evaluation of expression _position");
  }
  Color diffuse;
  if (!EvaluateColorExpression(diffuse_, diffuse, values, valueCount)) {
    LstF("Error during evaluation of expression _diffuse");
  }
  Color ambient;
  if (!EvaluateColorExpression(ambient_, ambient, values, valueCount)) {
    LstF("Error during evaluation of expression _ambient");
  }
  float brightness = 0.0f;
  if (!EvaluateSimpleExpression(brightness_, brightness, values, valueCount)) {
    LstF("Error during evaluation of expression _brightness");
  }
  // The expression gives a position in the owner's model space, which the render state's transform
  // carries to the world.
  light_->Frame().SetPosition(owner.GetRenderVisualState().Transform().TransformPoint(position));
  light_->SetDiffuse(diffuse);
  light_->SetAmbient(ambient);
  light_->SetBrightness(brightness);
  light_->SetFlags(enabled ? light_->Flags() | kLightOn : light_->Flags() & ~kLightOn);
}

void EntityEffects::Load(const ParamEntry& effects, Entity* owner, int32_t kind) {
  if (owner == nullptr) return;
  // The link tells whether the owner still exists, and the raw pointer spares a cast in each step.
  // Simulate must test the link before it uses the pointer.
  owner_ = ObjectLink(owner);
  ownerEntity_ = owner;
  kind_ = kind >= 0 && kind < kEffectVariableKinds ? kind : 0;
  stepValues_ = EffectVariables(kind_, 0.0f);
  const int count = effects.GetEntryCount();
  size_t entries = 0;
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr member = effects.GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    // The count takes in member classes of whatever kind; at the 257th the list is reported and
    // reading stops.
    if (entries == EffectsSourceType::kMaxEntries) {
      LstF("Effects list %s has more than %zu entries; the rest is ignored", effects.GetContext().CStr(),
           EffectsSourceType::kMaxEntries);
      break;
    }
    ++entries;
    const RString simulation = entity_effects::MemberText(*member, "simulation");
    const RString type = entity_effects::MemberText(*member, "type");
    if (std::strcmp(simulation.CStr(), "light") == 0) {
      lights_.emplace_back().Load(type, kind);
    } else if (std::strcmp(simulation.CStr(), "particles") == 0) {
      EffectParticleSource& particles = particles_.emplace_back();
      particles.Load(type.CStr(), kind_);
      particles.source.AttachObject(owner, Vector3());
    } else if (std::strcmp(simulation.CStr(), "sound") == 0) {
      sounds_.push_back(CurrentDynSoundObjects().Make(type));
    }
  }
  lights_.shrink_to_fit();
  particles_.shrink_to_fit();
  sounds_.shrink_to_fit();
}

void EntityEffects::Simulate(float deltaT, int32_t level, const float* values, int32_t valueCount, bool enabled) {
  if (owner_.Get() == nullptr || ownerEntity_ == nullptr) return;
  Entity& owner = *ownerEntity_;
  // Lights come before the enabled test because a disabled list must still switch them off.
  for (EffectLightSource& light : lights_) light.Update(owner, deltaT, level, values, valueCount, enabled);
  if (!enabled) return;
  if (!particles_.empty()) {
    // Copies no more than the record holds: with 6 values and room for 4, the last 2 are left out.
    // With fewer values than slots, the remaining slots keep what they held.
    const int32_t count = std::min<int32_t>(valueCount, stepValues_.Values().Size());
    for (int32_t i = 0; i < count; ++i) stepValues_.Set(i, values[i]);
    for (EffectParticleSource& particles : particles_) particles.Update(&owner, deltaT, stepValues_);
  }
  for (const std::unique_ptr<DynSoundObject>& sound : sounds_) {
    // A slot is null when no sound was made for its entry.
    if (sound != nullptr) sound->Simulate(owner, deltaT, level);
  }
}

// Gives null for a missing entry or one that is not a class, so callers must test the result.
std::unique_ptr<EntityEffectsLink> EntityEffectsMaker::Create(const ParamEntryPtr& effects, int32_t variableSet) {
  if (!effects || !effects->IsClass()) return nullptr;
  return std::make_unique<entity_effects::EntityEffectsOnOwner>(effects, variableSet);
}
