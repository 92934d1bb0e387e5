#pragma once
// Generated models for the model benchmarks: wavy grids of quads whose
// coordinates vary per vertex, so that the blocks compress as real geometry
// does rather than as repeats.

#include <cmath>
#include <cstdint>
#include <vector>

#include "models/lod_shape.h"

namespace models_bench {

// One level per entry of the vertex counts, in rows of the given columns;
// each level's wave is shifted by its index so that levels differ.
inline Ref<LODShape> WavyGridModel(const char* name, const std::vector<int32_t>& levelVertices,
                                   int32_t columns, int32_t maxFaces) {
  Ref<LODShape> model = new LODShape();
  model->name = RString(name);
  for (size_t l = 0; l < levelVertices.size(); ++l) {
    Ref<Shape> level = new Shape();
    level->EnsureData();
    const UVPair scale = level->Data()->uv0.InitRange({0, 0}, {1, 1});
    const int32_t vertices = levelVertices[l];
    for (int32_t v = 0; v < vertices; ++v) {
      const float x = static_cast<float>(v % columns) * 0.1f;
      const float z = static_cast<float>(v / columns) * 0.1f;
      const float y = std::sin(x * 1.3f + static_cast<float>(l)) * std::cos(z * 0.7f);
      const Vector3 normal = Vector3(-0.3f * std::cos(x), 1.0f, 0.2f * std::sin(z)).Normalized();
      level->AppendVertex({x, y, z}, normal, 0, scale, x / 25.0f, z / 20.0f);
    }
    FaceData& faces = level->polygons.EnsureFaces();
    for (int32_t row = 0; row + 1 < vertices / columns && faces.faceCount < maxFaces; ++row) {
      for (int32_t column = 0; column + 1 < columns && faces.faceCount < maxFaces; ++column) {
        const auto a = static_cast<uint16_t>(row * columns + column);
        const uint16_t quad[4] = {a, static_cast<uint16_t>(a + columns),
                                  static_cast<uint16_t>(a + columns + 1),
                                  static_cast<uint16_t>(a + 1)};
        faces.AddFace(quad, 4);
      }
    }
    level->polygons.CloseSection(PolyProperties());
    level->RecalculateBounds();
    level->ComputeFaceArea();
    model->AddLevel(level.Get(), static_cast<float>(l + 1));
  }
  model->FindSpecialLevels();
  model->CalculateMinMax(true);
  return model;
}

}  // namespace models_bench
