#pragma once
// The native object of the script class "VornPlayer": a player character
// for a type whose simulation is "humantemp" or "vornplayer", a plain
// soldier for any other.

#include "bindings/scripting/class_descriptors.h"

namespace game {

const NativeEntityFactory& ScriptVornPlayerFactory();

}  // namespace game
