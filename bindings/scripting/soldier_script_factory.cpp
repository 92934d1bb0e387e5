/*
 * Supplies the entity factory for script-made soldiers: the instance size lets the caller provide
 * the memory, and the construct function builds a Soldier in it from the given parameters.
 */
#include "bindings/scripting/soldier_script_factory.h"

#include "game/characters/soldier/soldier.h"

namespace game {
namespace soldier_script_factory {
namespace {

zrn::Instance* ConstructScriptSoldier(void* memory, const ScriptConstructParams& params) {
  return ConstructSoldierInPlace(memory, params.type, params.createFlag, params.id);
}

const NativeEntityFactory kScriptSoldiers{sizeof(Soldier), &ConstructScriptSoldier};

}  // namespace
}  // namespace soldier_script_factory

const NativeEntityFactory& ScriptSoldierFactory() { return soldier_script_factory::kScriptSoldiers; }

}  // namespace game
