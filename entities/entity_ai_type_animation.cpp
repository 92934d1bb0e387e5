// The inventory type's animation sources: the weapon sources its
// "AnimationSources" members name, and the old-style "reload" word.

#include <utility>

#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/entity_ai_type.h"
#include "entities/weapon_animation_sources.h"
#include "entities/weapons_state.h"
#include "modelanim/parts/animation_type.h"

namespace entity_ai_type_animation {
namespace {

// The weapon type of the class; null for a class that is none.
Ref<EntityType> WeaponTypeNamed(const RString& className) {
  // An empty name gives a null reference without a search of the weapon items. The old-style path
  // in GetAnimationSource relies on this when its member is missing.
  if (className.IsEmpty()) return Ref<EntityType>();
  return CurrentWeaponItems().FindWeaponType(className.CStr());
}

}  // namespace
}  // namespace entity_ai_type_animation

Ref<AnimationSource> EntityAIType::CreateAnimationSource(const AnimationType& animation, const ParamEntry& entry) {
  using namespace entity_ai_type_animation;
  const RString source = entry.GetEntry("source")->GetValueString();
  const char* const kind = source.CStr();
  // Whole words are compared without regard to case, so "Reload" matches here while
  // "reloadmagazine" does not.
  const bool reload = StrICmp(kind, "reload") == 0;
  const bool revolving = StrICmp(kind, "revolving") == 0;
  const bool magazine = StrICmp(kind, "reloadmagazine") == 0;
  if (reload || revolving || magazine) {
    // Looked up once for the three weapon kinds. Only one of the returns below runs, so the
    // reference is moved from once.
    Ref<EntityType> weapon = WeaponTypeNamed(entry.GetEntry("weapon")->GetValueString());
    const RString& name = entry.GetName();
    if (reload) return Ref<AnimationSource>(new AnimationSourceReload(name, std::move(weapon)));
    if (revolving) return Ref<AnimationSource>(new AnimationSourceRevolving(name, std::move(weapon)));
    return Ref<AnimationSource>(new AnimationSourceReloadMagazine(name, std::move(weapon)));
  }
  if (StrICmp(kind, "user") == 0) return CreateUserSource(entry);
  if (StrICmp(kind, "direct") == 0) return CreateDirectSource(&entry.GetName());
  // Words not handled above go to the base type, so a word listed here takes precedence over the
  // base type's handling of it.
  return EntityType::CreateAnimationSource(animation, entry);
}

Ref<AnimationSource> EntityAIType::GetAnimationSource(const AnimationType& animation, const InternedString& word) {
  using namespace entity_ai_type_animation;
  const ParamEntryPtr& config = GetConfigClass();
  // Without a config class, or without an "AnimationSources" class in it, "reload" falls through
  // to the base type like other words.
  if (config && StrICmp(word.CStr(), "reload") == 0) {
    const ParamEntryPtr sources = config->FindEntry("AnimationSources");
    if (sources && sources->IsClass()) {
      // The member is found by the animation's own name, since the word here is just "reload".
      const ParamEntryPtr member = sources->GetEntry(animation.Name().CStr());
      // A missing member leaves the weapon name empty; the reload source is still created, with a
      // null weapon type.
      const RString weapon = member->IsError() ? RString() : member->GetEntry("weapon")->GetValueString();
      LstF("Old style reload used in %s", sources->GetContext().CStr());
      return Ref<AnimationSource>(new AnimationSourceReload(RString(""), WeaponTypeNamed(weapon)));
    }
  }
  return EntityType::GetAnimationSource(animation, word);
}
