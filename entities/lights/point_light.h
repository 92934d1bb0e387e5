#pragma once
// The object that draws a light's glow sprite: the landscape's point
// drawing at its position with its colour and size. The server draws
// nothing.

#include <cstddef>
#include <cstdint>

#include "core/math/color.h"
#include "objects/object.h"

class LODShape;

class PointLight : public Object {
 public:
  PointLight(LODShape* shape, int64_t objectId);

  const Color& SpriteColor() const { return color_; }
  float SpriteSize() const { return size_; }
  void SetSpriteColor(const Color& color) { color_ = color; }
  void SetSpriteSize(float size) { size_ = size; }
  size_t MemorySize() const override { return sizeof(PointLight); }

 private:
  Color color_;
  float size_ = 100;
};
