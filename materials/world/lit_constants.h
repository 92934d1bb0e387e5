#pragma once
// The per-material pixel constants of the lit object classes (super, skin,
// multi-layer, simple PBR) and of the grass, road and shore classes: one
// block per class family and pass, in rows of four 32-bit words.
//
// All families share the head rows (time, blend, alpha reference) and the
// lighting rows' order; they differ in the emissive term, the specular
// normalisation and how many rows follow. Words a block leaves unwritten
// stay 0.

#include <cstdint>

#include "materials/world/material_constants.h"

namespace zrn {

enum class LitClassKind : uint8_t { kSuper, kSkin, kMulti, kSimplePbr, kGrass, kRoad, kShore };

// The two-layer skin values the skin blocks end with.
struct SkinLayerValues {
  float unscatteredColour[4] = {0.6f, 0.8f, 1.0f, 1.0f};
  float unscatteredWeight = 0.2f;
  float epidermalWeight = 0.4f;
  float subdermalWeight = 0.4f;
  float hemisphereSpecLevel = 1.0f;
  float epidermalMul = 1.6f;
  float epidermalAdd = 0.8f;
  float epidermalRimDark = 0.3f;
  float subdermalMul = 1.3f;
  float subdermalAdd = 0.65f;
  float subdermalRimDark = 0.7f;
};

// The block of one pass; `skin` is read by the skin family only. A pass
// without a block answers a block of 0 bytes.
MaterialConstants FillLitConstants(LitClassKind kind, int32_t pass, const Material& material,
                                   const WorldLighting& lighting, const WorldLightCounts& counts,
                                   float timeSeconds, const SkinLayerValues* skin = nullptr);

// The alpha reference the shaders compare with: values above 0.999 (the
// float widened to double) become the highest reference an 8-bit alpha
// passes.
float LitAlphaReference(float alphaTest);

// The specular normalisation of a power limited to `limit`; 1 without a
// power.
float LimitedSpecularNormalisation(float specularPow, float limit);

}  // namespace zrn
