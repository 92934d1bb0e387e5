#pragma once
// The game object's natives that make world objects: "CreateObject" (an
// entity of a type name through the missions' vehicle creation, placed on
// the surface, finished, announced unless local) and
// "CreateSoundOnObject" (refused where this process is not authoritative:
// a sound on the object, at its place, filed and sent to the clients).

#include "src/script/vm/script_types.h"

namespace game {

void NativeCreateObject(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeCreateSoundOnObject(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
