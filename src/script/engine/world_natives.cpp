#include "src/script/engine/world_natives.h"

namespace zrn {

// Nothing is bound yet: scripts that declare these natives see them as
// unlinked until the world natives exist.
void RegisterShapeMethods(QuillonScriptContext& /*context*/) {}
void RegisterObjectNatives(QuillonScriptContext& /*context*/) {}
void RegisterEntityMethods(QuillonScriptContext& /*context*/) {}
void RegisterWorldGlobals(QuillonScriptContext& /*context*/) {}
void RegisterMaterialMethods(QuillonScriptContext& /*context*/) {}
void RegisterFindEntityByName(QuillonScriptContext& /*context*/) {}

}  // namespace zrn
