#pragma once
// A flat or shaped terrain with objects whose models have roadway levels,
// made from model descriptions, for the sea, road and ground-contact tests.

#include <gtest/gtest.h>

#include <string>

#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "tests/landscape/landscape_fixture.h"
#include "textures/surface_info.h"
#include "textures/texture.h"
#include "tools/model_builder/model_builder.h"

namespace vorn::test {

// A surface texture with a description of its own.
class DescribedSurface final : public Texture {
 public:
  DescribedSurface(const char* name, bool water, float rough) : Texture(name) {
    info_.name = name;
    info_.isWater = water;
    info_.rough = rough;
  }
  const SurfaceInfo* Surface() const override { return &info_; }

 private:
  SurfaceInfo info_;
};

class RoadwayFixture : public LandscapeFixture {
 protected:
  // 32 cells of 10 m a side (land and terrain grid alike), heights from
  // the function of the terrain point.
  template <typename Heights>
  Landscape& Terrain(Heights heights) {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(kCells, kCells, kCells, kCells, kCell));
    for (int z = 0; z < kCells; ++z) {
      for (int x = 0; x < kCells; ++x) landscape.GetScenery().SetHeight(x, z, heights(x, z));
    }
    return landscape;
  }
  Landscape& Flat(float height) {
    return Terrain([height](int, int) { return height; });
  }

  // A model of one roadway quad from (x0, y, z0) to (x1, y, z1), and
  // with a geometry box so that its radius reaches past the quad.
  static Ref<LODShape> QuadModel(float x0, float z0, float x1, float z1, float y, const char* name) {
    const auto p = [y](float x, float z) {
      return "[" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + "]";
    };
    const std::string quad = R"({"corners": [)" + p(x0, z0) + ", " + p(x0, z1) + ", " + p(x1, z1) + ", " + p(x1, z0) +
                             "]}";
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(
        R"({"levels": [{"resolution": "roadway", "quads": [)" + quad + "]}]}", name, error);
    EXPECT_TRUE(model) << error;
    return model;
  }
  // Gives every section of the model's roadway the surface.
  static void SetRoadwaySurface(LODShape& model, Texture* surface) {
    Shape& level = *model.LevelShape(model.roadwayLevel);
    for (int32_t s = 0; s < level.Sections().Size(); ++s) level.Sections()[s].texture = surface;
  }

  // The model placed with its description's origin at the position.
  static Ref<Object> Place(Landscape& landscape, LODShape& model, const Vector3& position) {
    return landscape.CreateObjectFromShape(position, 0.0f, &model);
  }

  static constexpr int kCells = 32;
  static constexpr float kCell = 10.0f;
};

}  // namespace vorn::test
