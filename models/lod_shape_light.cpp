// A light's visible shape (a reflector's cone, a lamp's halo): drawn
// unlit, its colour all emissive, so that the object drawing it can tint
// the glow by the light's colour.

#include <cstdint>

#include "core/math/color.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_ref.h"
#include "textures/material_enums.h"
#include "textures/tex_material.h"

namespace light_shape_detail {
namespace {

constexpr uint32_t kLightShapeFlags = 0x8028C930u;
constexpr float kFullGlow = 1.0f;
constexpr float kFaintGlow = 0.005f;

Ref<TexMaterial> LightMaterial(int32_t mode) {
  Ref<TexMaterial> material(new TexMaterial());
  const float glow = mode == 1 ? kFullGlow : kFaintGlow;
  material->emmisive = Color(glow, glow, glow, 1.0f);
  material->ambient = Color(0.0f, 0.0f, 0.0f, 0.0f);
  material->diffuse = Color(0.0f, 0.0f, 0.0f, 0.0f);
  material->mainLight = MainLight::None;
  material->fogMode = FogMode::Alpha;
  return material;
}

}  // namespace
}  // namespace light_shape_detail

void LODShape::SetupLightShape(int32_t mode) {
  MakeLevelsPermanent();
  if (LevelCount() <= 0) return;
  AddSpecialFlags(light_shape_detail::kLightShapeFlags);
  const ShapeRefLock lock(LevelRef(0));
  Shape* const level = lock.GetShape();
  if (level == nullptr) return;
  level->SetSectionMaterial(light_shape_detail::LightMaterial(mode));
  // The new material may need other vertex components.
  level->vertexDeclarationChosen = false;
}
