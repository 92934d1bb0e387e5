#pragma once
// Builds small levels in memory for the tests: vertices with an upward
// normal and coordinates in a UV range, faces appended to the level's store
// and closed into sections.

#include <initializer_list>
#include <vector>

#include "models/shape.h"

namespace models_test {

class LevelBuilder {
 public:
  explicit LevelBuilder(Shape& level, UVPair uvMinimum = {0.0f, 0.0f}, UVPair uvMaximum = {1.0f, 1.0f})
      : level_(level) {
    level_.EnsureData();
    scale_ = level_.Data()->uv0.InitRange(uvMinimum, uvMaximum);
    level_.polygons.EnsureFaces();
  }

  int32_t Vertex(const Vector3& position, float u = 0.0f, float v = 0.0f, uint32_t flags = 0) {
    return level_.AppendVertex(position, {0.0f, 1.0f, 0.0f}, flags, scale_, u, v);
  }
  int32_t Face(std::initializer_list<uint16_t> vertices) {
    const std::vector<uint16_t> list(vertices);
    return level_.Faces()->AddFace(list.data(), static_cast<int16_t>(list.size()));
  }
  // A face and its per-face properties.
  int32_t Face(std::initializer_list<uint16_t> vertices, const PolyProperties& properties) {
    level_.faceProperties.Add(properties);
    return Face(vertices);
  }
  // A triangle of area 0.5 facing up, on three vertices of its own.
  void UpwardTriangle() {
    const auto a = static_cast<uint16_t>(Vertex({0.0f, 0.0f, 0.0f}));
    const auto b = static_cast<uint16_t>(Vertex({0.0f, 0.0f, 1.0f}));
    const auto c = static_cast<uint16_t>(Vertex({1.0f, 0.0f, 0.0f}));
    Face({a, b, c});
  }
  void Close(const PolyProperties& properties, bool noMerge = false) {
    level_.polygons.CloseSection(properties, noMerge);
  }

 private:
  Shape& level_;
  UVPair scale_;
};

inline PolyProperties Surface(Texture* texture, TexMaterial* material = nullptr, uint32_t special = 0) {
  PolyProperties properties;
  properties.texture = texture;
  properties.material = material;
  properties.special = special;
  return properties;
}

}  // namespace models_test
