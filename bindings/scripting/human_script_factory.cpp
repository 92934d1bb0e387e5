/*
 * Pairs the size of HumanTemp with a function that constructs one in memory supplied by the
 * caller.
 */
#include "bindings/scripting/human_script_factory.h"

#include "game/characters/human/human_temp.h"

namespace game {
namespace human_script_factory {
namespace {

zrn::Instance* ConstructScriptHuman(void* memory, const ScriptConstructParams& params) {
  return ConstructHumanTempInPlace(memory, params.type, params.createFlag, params.id);
}

// Size and constructor must name the same class, or the object could overrun its memory.
const NativeEntityFactory kScriptHumans{sizeof(HumanTemp), &ConstructScriptHuman};

}  // namespace
}  // namespace human_script_factory

const NativeEntityFactory& ScriptHumanFactory() { return human_script_factory::kScriptHumans; }

}  // namespace game
