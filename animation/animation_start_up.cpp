#include "animation/animation_start_up.h"

#include <cstring>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_log.h"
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
  AnimationSystem* const system = core->ReleaseSystem();
  system->AdoptOwner(std::move(core));
  system->SetScriptIntVariables(&ScriptContextIntVariables());
  if (system->LoadSkeletons(kSkeletonDefinitionsPath))
    AnimLog(kAnimLogProgress, "Skeleton definition sucesfully loaded (%s)", kSkeletonDefinitionsPath);
  return system;
}

}  // namespace animation_start_up

AnimScriptIntVariables& ScriptContextIntVariables() {
  static animation_start_up::QuillonIntGlobals variables;
  return variables;
}

void InstallAnimationSystem() {
  SetStandardModuleFactory(StandardModule::kAnimationSystem, &animation_start_up::CreateAnimationSystem);
}

CountedRef<ResourceLoader> MakeAnimationResourceLoader() {
  return MakeANMResourceLoader();
}

CountedRef<ResourceLoader> MakeCompiledAnimationResourceLoader() {
  return MakeAnimSysResourceLoader();
}

}  // namespace zrn
