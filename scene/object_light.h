#pragma once
// A light's visible shape in the draw list for one frame: a reflector's
// cone or a lamp's halo, whose model glows through one emissive material
// that the object tints with its own colour while it is drawn.
//
// Animate and Deanimate bracket the drawing of a level and change the
// model's material, so every Animate is followed by its Deanimate before
// another object of the same model draws. The shadow pass leaves the
// material alone.

#include <cstdint>

#include "core/math/color.h"
#include "objects/object_variants.h"

class ObjectLight final : public ObjectColored {
 public:
  ObjectLight(LODShape* shape, const CreationRecord& record) : ObjectColored(shape, record) {}

  // True when the level has a material to tint.
  bool IsAnimated(int32_t level, bool shadowPass) const override;
  // Saves the level's emissive colour and multiplies it by the object's.
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;
  // Gives the level its saved emissive colour back.
  void Deanimate(int32_t level, bool shadowPass) override;
  // Light shapes keep their detail half as long: min(factor / 2, 1).
  float AdjustLodFactor(float factor) const override;
  size_t MemorySize() const override { return sizeof(ObjectLight); }

 private:
  Color savedEmissive_{0.0f, 0.0f, 0.0f, 1.0f};
};
