#pragma once
// The native object of the script class "Man": always a soldier, on the
// type the script object is made for (an empty character type when that
// is no character type).

#include "bindings/scripting/class_descriptors.h"

namespace game {

const NativeEntityFactory& ScriptSoldierFactory();

}  // namespace game
