#pragma once
// The native object of the script class "Human": a character on the
// animation graph, on the type the script object is made for (an empty
// human type, posing nothing, when that is no human type).

#include "bindings/scripting/class_descriptors.h"

namespace game {

const NativeEntityFactory& ScriptHumanFactory();

}  // namespace game
