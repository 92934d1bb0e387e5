#pragma once
// What the renderer and its pipeline reach of the material system, which
// lies above them: the material class registered under a name.
//
// The material system installs its lookup at start-up. Until one is
// installed every name answers null (no class: the quad clear then clears
// nothing) and the first question writes one report line.

namespace zrn {

class MaterialClass;

// The registered class of that name, or null.
using MaterialClassLookup = MaterialClass* (*)(const char* name);

// Null takes the lookup back out.
void SetMaterialClassLookup(MaterialClassLookup lookup);

// The class the installed lookup answers, or null.
MaterialClass* FindMaterialClass(const char* name);

// The engine-common class: the shaders of the quad clear, the shadow
// resolves, the textured quad and the stencil view.
inline constexpr const char* kEngineCommonClass = "__EngineCommon__";

// ---- the quad clear's shaders ----
// The material system installs, beside its class lookup, how the renderer
// reads the clear shaders of the engine-common class; until then a class
// found answers none and the quad clear clears nothing.

class RenderShader;

struct ClearShaders {
  const RenderShader* vertex = nullptr;
  // The pixel shader of a colour clear.
  const RenderShader* colourPixel = nullptr;
};

using ClearShaderLookup = ClearShaders (*)(MaterialClass& engineCommon);

// Null takes the lookup back out.
void SetClearShaderLookup(ClearShaderLookup lookup);

// The shaders of the engine-common class, none without a class or a lookup.
ClearShaders FindClearShaders();

}  // namespace zrn
