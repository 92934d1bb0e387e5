/*
 * Connects the animation layer to the engine and the resource layer through a few small factories
 * and adapters. The module factory builds a core, detaches the system from it and then makes that
 * system the core's owner, so one release ends both. The link and the script globals adapter hold
 * no state: where they need the current system or script context they look it up at the call, and
 * give an empty answer when there is none.
 */
#include "animation/animation_start_up.h"

#include <cstring>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "animation/compiled/anim_system.h"
#include "src/script/host/quillon_script_context.h"
#include "src/script/vm/script_types.h"
#include "src/system/engine_start_up.h"

namespace zrn {
namespace animation_start_up {

// The integer globals of the engine's script context.
class QuillonIntGlobals final : public AnimScriptIntVariables {
 public:
  // Hands out the address of each global's own integer, so a visitor's write changes the script
  // variable at once. Static arrays are passed over because value.i is used here as one single
  // integer.
  void ForEach(const std::function<void(const AnimScriptIntVariable&)>& visit) override {
    QuillonScriptContext* const context = QuillonScriptContext::Global();
    if (context == nullptr) return;
    for (Variable* variable : context->Globals()) {
      if (variable == nullptr || variable->name == nullptr || variable->Kind() != kKindInt ||
          variable->IsStaticArray())
        continue;
      visit({variable->name, &variable->value.i, (variable->flags & kVarConst) == 0});
    }
  }
};

Module* CreateAnimationSystem(Engine& engine) {
  std::unique_ptr<AnimCore> core = AnimCore::Create(&engine, 0);
  core->SetDebugMode(0);
  // The raw pointer is taken while core is still set, since the move in the next statement empties
  // it. After that the system owns the core, and the returned pointer stands for both.
  AnimationSystem* const system = core->ReleaseSystem();
  system->AdoptOwner(std::move(core));
  system->SetScriptIntVariables(&ScriptContextIntVariables());
  return system;
}

}  // namespace animation_start_up

AnimScriptIntVariables& ScriptContextIntVariables() {
  // Built on the first call and kept until the program ends, so the address handed to a system
  // does not go stale.
  static animation_start_up::QuillonIntGlobals variables;
  return variables;
}

void InstallAnimationSystem() {
  SetStandardModuleFactory(StandardModule::kAnimationSystem, &animation_start_up::CreateAnimationSystem);
}

namespace animation_layer_link {

// Every answer comes from the animation system current at the call, so
// the link may be installed before the engine makes the module.
class LayerLink final : public AnimationLink {
 public:
  bool FindBoneEntry(std::string_view name, AnimationLinkBone& bone) const override {
    const AnimationSystem* const system = CurrentAnimationSystem();
    const AnimBoneEntry* const entry = system != nullptr ? system->FindBoneEntry(name) : nullptr;
    if (entry == nullptr) return false;
    bone = {entry->globalIndex, entry->secondIndex, entry->movement};
    return true;
  }
  int32_t FindBoneSlot(std::string_view name) const override {
    const AnimationSystem* const system = CurrentAnimationSystem();
    return system != nullptr ? system->FindBoneSlot(name) : -1;
  }
  void ResolveEvents(void* entity, std::span<const std::string_view> events,
                     std::span<int32_t> ids) const override {
    if (const AnimationSystem* const system = CurrentAnimationSystem()) {
      system->ResolveEvents(entity, events, ids);
      return;
    }
    // Without a system each id is still written, so the caller does not take a leftover value for
    // an event.
    for (int32_t& id : ids) id = -1;
  }
  void FireEvent(void* entity, int32_t id, const void* record) const override {
    if (const AnimationSystem* const system = CurrentAnimationSystem()) system->FireEvent(entity, id, record);
  }
  void DispatchAnimEvent(void* context, int32_t eventIndex, const void* event) const override {
    if (const AnimationSystem* const system = CurrentAnimationSystem())
      system->DispatchAnimEvent(context, eventIndex, event);
  }
  void NotifyAnimationSet(void* meshInstance) const override {
    if (const AnimationSystem* const system = CurrentAnimationSystem()) system->NotifyAnimationSet(meshInstance);
  }
  const AnimationClipView* ClipView(const ResourceObject* resource) const override {
    // The type test must pass before the cast. Returning the result then converts it to the clip's
    // AnimationClipView base, which a plain reinterpretation of the resource pointer would miss.
    return resource != nullptr && resource->IsKindOf(&Animation::kTypeInfo) ? static_cast<const Animation*>(resource)
                                                                              : nullptr;
  }
};

}  // namespace animation_layer_link

const AnimationLink& AnimationLayerLink() {
  static const animation_layer_link::LayerLink link;
  return link;
}

CountedRef<ResourceLoader> MakeAnimationResourceLoader() {
  return MakeANMResourceLoader();
}

CountedRef<ResourceLoader> MakeCompiledAnimationResourceLoader() {
  return MakeAnimSysResourceLoader();
}

}  // namespace zrn
