/*
 * Checks which file names PickRandomDataFile draws from a landscape. The fixture sets up a small
 * named world, Place adds objects to it, and Draws repeats the pick over many seeds and counts the
 * names. The tests then ask whether a name turned up at all, not how often, so they don't depend
 * on exact odds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "core/random/random_generator.h"
#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "models/lod_shape.h"
#include "tests/landscape/landscape_fixture.h"
#include "world/data_file_sampling.h"

namespace data_file_sampling_test {
namespace {

Ref<LODShape> Box(const char* name, float half) {
  Ref<LODShape> shape(new LODShape);
  shape->name = name;
  shape->minMax[0] = Vector3(-half, -half, -half);
  shape->minMax[1] = Vector3(half, half, half);
  // Half the box's diagonal. A half side of 6 m gives 10.4 m, or 20.8 m from corner to corner; a
  // half side of 0.5 m gives 1.7 m, below the 10 m limit.
  shape->boundingSphere = half * std::sqrt(3.0f);
  return shape;
}

class DataFileSamplingTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    // Eight cells of 50 m make a side of 400 m, and Draws samples around its middle, (200, 0,
    // 200).
    ASSERT_TRUE(landscape_->SetDimensions(8, 8, 8, 8, 50.0f));
    landscape_->_worldName = "sampleisland\\sampleisland.wrp";
  }
  void Place(LODShape* shape, const Vector3& position) {
    // The id is worked out before the element is added, so the first object gets 1 and no two
    // share one.
    objects_.emplace_back(new PlainStaticObject(shape, {-1, static_cast<int64_t>(objects_.size() + 1)}));
    Matrix4 transform;
    transform.SetIdentity();
    transform.SetTranslation(position);
    objects_.back()->SetTransform(transform);
    landscape_->AddObject(*objects_.back(), nullptr, nullptr, false);
  }
  // The names drawn over many seeds, with their counts; "" for none.
  std::map<std::string, int> Draws(int seeds) {
    std::map<std::string, int> names;
    for (int seed = 1; seed <= seeds; ++seed) {
      // Seeds are fixed multiples, so a run draws the same names every time.
      RandomGenerator random(static_cast<uint32_t>(seed * 7919), 0);
      ++names[PickRandomDataFile(landscape_, nullptr, Vector3(200, 0, 200), 400.0f, random).value_or("")];
    }
    return names;
  }

  Landscape* landscape_ = nullptr;
  std::vector<Ref<Object>> objects_;
};

TEST_F(DataFileSamplingTest, AWorldWithoutObjectsGivesItsWorldFileOrNothing) {
  const std::map<std::string, int> names = Draws(400);
  for (const auto& [name, count] : names) {
    EXPECT_TRUE(name.empty() || name == "sampleisland\\sampleisland.wrp") << name;
  }
  EXPECT_GT(names.count("sampleisland\\sampleisland.wrp"), 0u);
  RandomGenerator random(1, 0);
  EXPECT_FALSE(PickRandomDataFile(nullptr, nullptr, Vector3(), 400.0f, random).has_value());
}

TEST_F(DataFileSamplingTest, OnlyObjectsOfTenMetresAndMoreAreDrawnByTheirModel) {
  const Ref<LODShape> house = Box("structures\\house.p3d", 6.0f);
  const Ref<LODShape> crate = Box("structures\\crate.p3d", 0.5f);
  // As large as the house, so only its name can keep it from being drawn.
  const Ref<LODShape> internal = Box("#internal", 6.0f);
  // 16 by 16 steps place 256 objects of each model, shifted a metre apart.
  for (float x = 0; x < 400; x += 25) {
    for (float z = 0; z < 400; z += 25) {
      Place(house.Get(), Vector3(x + 1, 0, z + 1));
      Place(crate.Get(), Vector3(x + 2, 0, z + 2));
      Place(internal.Get(), Vector3(x + 3, 0, z + 3));
    }
  }
  const std::map<std::string, int> names = Draws(400);
  EXPECT_GT(names.count("structures\\house.p3d"), 0u);
  EXPECT_EQ(names.count("structures\\crate.p3d"), 0u) << "smaller than 10 m from corner to corner";
  EXPECT_EQ(names.count("#internal"), 0u) << "a name beginning with '#' is none";
}

}  // namespace
}  // namespace data_file_sampling_test
