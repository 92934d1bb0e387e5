#pragma once
// The material files' script references answered from the process's script
// context: its classes with their instance members, and the context's own
// globals and constants.
//
// Each variable found gets one record kept for the life of the scope, so a
// material value bound to it never outlives its source record; the storage
// it points at lives as long as the script that declares it.

namespace zrn {
class MaterialScriptScope;
}

// The scope over the current script context (none: nothing resolves).
const zrn::MaterialScriptScope& ServerMaterialScriptScope();
