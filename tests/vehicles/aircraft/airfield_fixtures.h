/*
 * Stands in for the world's airports and ground, so that airplane tests need no real map. One type
 * installs itself as the current vehicle world and answers airport queries from a list the test
 * fills; an airport is known by its index there, and -1 means none. The other builds a flat
 * landscape from a short description and joins a physics world to it. Both set program-wide links
 * while they live and undo them when destroyed, so a test has to keep them alive as long as its
 * planes use them.
 */
#pragma once
// Airports for airplane tests: a World of vehicles that answers the
// airports the test lays out (the best one the first whose side fits,
// the nearest runway by its segment), and a flat test world large enough
// for an approach pattern, built with the world builder, its landscape
// current with a Bullet world beside it.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "src/base_world/base_world.h"
#include "src/physics/bullet_manager.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tools/world_builder/world_description.h"
#include "vehicles/vehicle_world.h"

namespace aircraft_test {

struct TestAirfield {
  Vector3 landingPoint;
  Vector3 landingDirection;
  Vector3 runwayEnd;
  std::vector<Vector3> taxiIn;
  std::vector<Vector3> taxiOff;
  bool shortRunway = false;
  int32_t side = 4;
};

class TestAirfields final : public VehicleWorld {
 public:
  // The installed link is this object's own address, which is why copying is deleted below. Nested
  // instances have to end in reverse order for the former world to come back.
  TestAirfields() : previous_(InstallVehicleWorld(this)) {}
  ~TestAirfields() override { InstallVehicleWorld(previous_); }
  TestAirfields(const TestAirfields&) = delete;
  TestAirfields& operator=(const TestAirfields&) = delete;

  std::optional<AirfieldView> Airfield(int32_t index) const override {
    // Any index outside the list gives no view, including the -1 that the two searches return when
    // there are no airfields.
    if (index < 0 || index >= static_cast<int32_t>(airfields.size())) return std::nullopt;
    const TestAirfield& field = airfields[static_cast<size_t>(index)];
    return AirfieldView{field.landingPoint, field.landingDirection, field.runwayEnd,
                        field.taxiIn,       field.taxiOff,          field.shortRunway};
  }
  int32_t BestAirport(const Vector3&, const Vector3&, int32_t side,
                      bool allowShort) const override {
    for (size_t i = 0; i < airfields.size(); ++i) {
      // A requested side of 4 accepts airfields of every side. An airfield whose own side is 4,
      // the default, matches only such a request.
      if ((airfields[i].side == side || side == 4) && (allowShort || !airfields[i].shortRunway)) {
        return static_cast<int32_t>(i);
      }
    }
    // When nothing fits, the first airfield is still answered, whatever its side or length; -1
    // comes only from an empty list.
    return airfields.empty() ? -1 : 0;
  }
  int32_t NearestRunway(const Vector3& point) const override {
    int32_t best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < airfields.size(); ++i) {
      const Vector3 start = airfields[i].landingPoint;
      const Vector3 segment = airfields[i].runwayEnd - start;
      const float length2 = segment.SquaredSize();
      // Projects the point on the runway and clamps it to the ends. For a runway from z = 0 to z =
      // 100 and a point at x = 30, z = 150, t is 1.5, clamped to 1, and the distance is about
      // 58.3. A runway of no length uses its start and avoids dividing by zero.
      float t = length2 > 0.0f ? (point - start).Dot(segment) / length2 : 0.0f;
      t = std::fmin(std::fmax(t, 0.0f), 1.0f);
      const float distance = (point - (start + segment * t)).Size();
      // The strict comparison keeps the earlier airfield when two are equally near.
      if (distance < bestDistance) {
        bestDistance = distance;
        best = static_cast<int32_t>(i);
      }
    }
    return best;
  }

  std::vector<TestAirfield> airfields;

 private:
  VehicleWorld* previous_;
};

// A flat world of 6.4 km at the height, its landscape current.
class FlatTestGround {
 public:
  explicit FlatTestGround(float height) : landscape(CreateLandscape(nullptr, nullptr)) {
    InstallLandscapeObjectSeams(landscape.get());
    // The size follows from 128 land squares of 50 m each, 6400 m a side.
    const std::string description = R"({"landRange": 128, "terrainRange": 256, "landGrid": 50,
        "heights": [{"kind": "flat", "height": )" +
                                    std::to_string(height) + R"(}],
        "textures": ["", "test\\grass.qwmat"], "textureAreas": [{"texture": 1}]})";
    std::string error;
    EXPECT_TRUE(world_builder::BuildWorld(description, "flat.json", *landscape, built_, error))
        << error;
    // The materials are loaded before the physics world is created and handed to the landscape.
    zrn::test::LoadTestMaterials(physics_);
    landscape->InstallPhysicsWorld(physics_.CreateWorld(""));
  }
  ~FlatTestGround() {
    // The physics world is let go while physics_ still exists, and the built objects are dropped
    // before the landscape they were built into.
    landscape->ReleasePhysicsWorld();
    InstallLandscapeObjectSeams(nullptr);
    zrn::ForgetWorld(landscape.get());
    built_.objects.reset();
    landscape.reset();
  }
  FlatTestGround(const FlatTestGround&) = delete;
  FlatTestGround& operator=(const FlatTestGround&) = delete;

 private:
  // Declared ahead of the landscape, these two are constructed before it and destroyed after it;
  // moving them below would reverse that.
  zrn::test::TestMaterialTypes materialTypes_;
  zrn::BulletManager physics_;

 public:
  LandscapeHandle landscape;

 private:
  world_builder::BuiltWorld built_;
};

}  // namespace aircraft_test
