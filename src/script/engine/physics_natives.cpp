#include "src/script/engine/physics_natives.h"

namespace zrn {

// Nothing is bound yet: scripts that declare physics natives see them as
// unlinked until the physics natives exist.
void RegisterPhysicsNatives(QuillonScriptContext& /*context*/) {}

}  // namespace zrn
