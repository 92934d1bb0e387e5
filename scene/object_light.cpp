/*
 * Tints a model's emissive colour while one level is drawn. IsAnimated, Animate and Deanimate find
 * the material by the same search, so a pair of calls needs the same level and pass to restore
 * what it changed.
 */
#include "scene/object_light.h"

#include <algorithm>

#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_ref.h"
#include "textures/tex_material.h"

namespace object_light_detail {
namespace {

// The level's first material; null without a model, level or material.
TexMaterial* FirstMaterial(const Object& object, int32_t level) {
  const LODShape* const model = object.GetShape();
  if (model == nullptr) return nullptr;
  const ShapeRefLock lock(model->LevelRef(level));
  const Shape* const shape = lock.GetShape();
  if (shape == nullptr) return nullptr;
  // Sections without a material are passed over, and materials after the first one found keep
  // their own glow.
  for (const ShapeSection& section : shape->Sections()) {
    if (section.material) return section.material.Get();
  }
  return nullptr;
}

Color Modulated(const Color& a, const Color& b) {
  return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

}  // namespace
}  // namespace object_light_detail

bool ObjectLight::IsAnimated(int32_t level, bool shadowPass) const {
  if (shadowPass) return false;
  return object_light_detail::FirstMaterial(*this, level) != nullptr;
}

void ObjectLight::Animate(AnimationContext&, int32_t level, bool shadowPass, Object*) {
  if (shadowPass) return;
  TexMaterial* const material = object_light_detail::FirstMaterial(*this, level);
  if (material == nullptr) return;
  // There is one saved colour per object, so a second Animate before Deanimate would save the
  // tinted value.
  savedEmissive_ = material->emmisive;
  material->emmisive = object_light_detail::Modulated(material->emmisive, GetColor());
}

void ObjectLight::Deanimate(int32_t level, bool shadowPass) {
  if (shadowPass) return;
  TexMaterial* const material = object_light_detail::FirstMaterial(*this, level);
  if (material != nullptr) material->emmisive = savedEmissive_;
}

// A factor of 0.6 gives 0.3; from 2 upwards the result stays 1.
float ObjectLight::AdjustLodFactor(float factor) const {
  return std::min(factor * 0.5f, 1.0f);
}
