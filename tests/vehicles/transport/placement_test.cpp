// A vehicle put down on the terrain, a script's move of it on a process
// that does not own the world, and the engine's force feedback.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "models/lod_shape.h"
#include "objects/object_landscape.h"
#include "objects/object_network.h"
#include "tests/objects/inert_object_landscape.h"
#include "tests/vehicles/vehicle_fixtures.h"

namespace {

// A plane rising 0.2 m per metre along x, 10 m high at x 0.
class SlopedLandscape final : public vorn::test::InertObjectLandscape {
 public:
  SlopedLandscape() { InstallObjectLandscape(this); }
  ~SlopedLandscape() override { InstallObjectLandscape(nullptr); }
  float SurfaceY(float x, float) const override { return 10.0f + slopeX * x; }
  void SurfaceSlope(float, float, float& sx, float& sz) const override {
    sx = slopeX;
    sz = 0.0f;
  }
  float slopeX = 0.2f;
};

class SwitchedNetwork final : public ObjectNetwork {
 public:
  SwitchedNetwork() { InstallObjectNetwork(this); }
  ~SwitchedNetwork() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = true;
};

// A body 4 m long whose wheels reach 0.4 m below its geometry; a roof box
// keeps the model centred on its origin.
constexpr const char* kWheeledModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -0.9, -2], "max": [1, 0.9, 2]}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, -0.5, -2], "max": [1, 0.5, 2]}], "mass": 1000.0},
    {"resolution": "landcontact", "points": {"contact": [[-1, -0.9, -1.5], [1, -0.9, -1.5], [-1, -0.9, 1.5],
                                                          [1, -0.9, 1.5]]}}
  ]
})";

// The same body without wheels: it meets the ground with its geometry.
constexpr const char* kBoxModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, -0.5, -2], "max": [1, 0.5, 2]}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, -0.5, -2], "max": [1, 0.5, 2]}], "mass": 1000.0}
  ]
})";

// A box standing 2 m tall over its origin: the model's bounding centre lies
// above the origin.
constexpr const char* kTallModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1]}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1]}], "mass": 100.0}
  ]
})";

class RumblingTransport final : public Transport {
 public:
  using Transport::Transport;
  float GetRpmSoundValue(float& out) const override {
    out = value;
    return answer;
  }
  float value = 1.0f;
  float answer = 0.0f;
};

class PlacementTest : public vehicles_test::VehicleTest {
 protected:
  PlacementTest() {
    EnterModel("data\\wheeled", kWheeledModel);
    EnterModel("data\\box", kBoxModel);
    EnterModel("data\\tall", kTallModel);
    UseVehicles(
        " class Wheeled : VehicleBase { scope = 2; model = \"data\\wheeled\"; };"
        " class Boxed : VehicleBase { scope = 2; model = \"data\\box\"; };"
        " class Trailer : VehicleBase { scope = 2; hasDriver = 0; model = \"data\\tall\"; };"
        " class Bare : VehicleBase { scope = 2; };");
  }

  static Matrix4 FacingNorthAt(float x, float y, float z) {
    Matrix4 transform = kIdentityMatrix4;
    transform.position = Vector3(x, y, z);
    return transform;
  }

  SlopedLandscape landscape_;
  SwitchedNetwork network_;
};

TEST_F(PlacementTest, AVehicleWithADriverTiltsToTheSlopeAndRestsItsLowestPointOnTheTerrain) {
  const struct {
    const char* vehicleClass;
    float slopeX;
    float lowestY;
  } cases[] = {
      {"Wheeled", 0.2f, -0.9f},  // the land-contact level's lowest point
      {"Wheeled", 0.0f, -0.9f},
      {"Boxed", 0.2f, -0.5f},  // without one, the geometry's
  };
  for (const auto& placement : cases) {
    SCOPED_TRACE(placement.vehicleClass);
    landscape_.slopeX = placement.slopeX;
    const Ref<Transport> vehicle = MakeVehicle(placement.vehicleClass);
    ASSERT_TRUE(vehicle);
    ASSERT_NE(vehicle->GetShape(), nullptr);
    EXPECT_FLOAT_EQ(vehicle->GetShape()->LowestGroundY(), placement.lowestY);
    Matrix4 transform = FacingNorthAt(5.0f, 40.0f, 7.0f);
    vehicle->PlaceOnSurface(transform, false);

    const Vector3 up = Vector3(-placement.slopeX, 1.0f, 0.0f).Normalized();
    const Vector3 placedUp = transform.orientation.Up();
    EXPECT_NEAR(placedUp.x, up.x, 1e-5f);
    EXPECT_NEAR(placedUp.y, up.y, 1e-5f);
    EXPECT_NEAR(placedUp.z, up.z, 1e-5f);
    // The heading is kept: still north, across the slope.
    EXPECT_NEAR(transform.orientation.Direction().z, 1.0f, 1e-5f);
    // The point under the origin at the model's lowest height is on the
    // terrain where the vehicle stands.
    const Vector3 base = transform.TransformPoint(Vector3(0.0f, placement.lowestY, 0.0f));
    EXPECT_NEAR(base.y, landscape_.SurfaceY(base.x, base.z), 1e-4f);
  }
}

TEST_F(PlacementTest, AVehicleWithoutADriverKeepsItsOrientationWithItsBoundingCentreAtTheTerrain) {
  landscape_.slopeX = 0.0f;
  const Ref<Transport> trailer = MakeVehicle("Trailer");
  ASSERT_TRUE(trailer);
  ASSERT_GT(trailer->GetShape()->boundingCenter.Size(), 0.1f);
  Matrix4 entityPlaced = FacingNorthAt(5.0f, 40.0f, 7.0f);
  trailer->EntityAIFull::PlaceOnSurface(entityPlaced, false);
  Matrix4 transform = FacingNorthAt(5.0f, 40.0f, 7.0f);
  trailer->PlaceOnSurface(transform, false);
  for (const auto axis : {&Matrix3::Direction, &Matrix3::Up}) {
    const Vector3 kept = (transform.orientation.*axis)();
    const Vector3 placed = (entityPlaced.orientation.*axis)();
    EXPECT_NEAR(kept.x, placed.x, 1e-6f);
    EXPECT_NEAR(kept.y, placed.y, 1e-6f);
    EXPECT_NEAR(kept.z, placed.z, 1e-6f);
  }
  const Vector3 expected =
      Vector3(5.0f, 10.0f, 7.0f) + entityPlaced.orientation * trailer->GetShape()->boundingCenter;
  EXPECT_NEAR(transform.position.x, expected.x, 1e-5f);
  EXPECT_NEAR(transform.position.y, expected.y, 1e-5f);
  EXPECT_NEAR(transform.position.z, expected.z, 1e-5f);
}

TEST_F(PlacementTest, AVehicleWithoutAModelOrAFiniteTransformIsLeftWhereItWasPut) {
  const Ref<Transport> bare = MakeVehicle("Bare");
  ASSERT_TRUE(bare);
  Matrix4 transform = FacingNorthAt(5.0f, 40.0f, 7.0f);
  bare->PlaceOnSurface(transform, false);
  EXPECT_EQ(transform.position.y, 40.0f);

  const Ref<Transport> wheeled = MakeVehicle("Wheeled");
  ASSERT_TRUE(wheeled);
  Matrix4 broken = FacingNorthAt(std::numeric_limits<float>::quiet_NaN(), 40.0f, 7.0f);
  wheeled->PlaceOnSurface(broken, false);
  EXPECT_EQ(broken.position.y, 40.0f);
  EXPECT_EQ(broken.position.z, 7.0f);
}

TEST_F(PlacementTest, OnlyTheServerMovesAVehicleForAScript) {
  const Ref<Transport> vehicle = MakeVehicle("Wheeled");
  ASSERT_TRUE(vehicle);
  vehicle->SetTransform(FacingNorthAt(5.0f, 12.0f, 7.0f));
  EXPECT_TRUE(vehicle->CanBePositioned());
  network_.server = false;
  EXPECT_FALSE(vehicle->CanBePositioned());
  vehicle->ScriptSetPosition(Vector3(50.0f, 12.0f, 70.0f));
  EXPECT_EQ(vehicle->GetVisualState().Position().x, 5.0f) << "a refused move changes nothing";
  EXPECT_TRUE(Reported("SetPosition ignored"));
  network_.server = true;
  vehicle->ScriptSetPosition(Vector3(50.0f, 12.0f, 70.0f));
  EXPECT_EQ(vehicle->GetVisualState().Position().x, 50.0f);
  // Other objects keep the entity's answer.
  EXPECT_TRUE(MakeItem()->CanBePositioned());
}

TEST_F(PlacementTest, TheForceFeedbackFollowsTheEnginesSoundValue) {
  const struct {
    float value;
    float answer;
    float rumble;
    float engine;
  } cases[] = {
      {0.5f, 0.8f, 25.0f, 0.072f},
      {0.001f, 0.8f, 0.05f, 0.0f},  // a value this small carries no engine share
  };
  for (const auto& feedback : cases) {
    const Ref<RumblingTransport> vehicle(new RumblingTransport(const_cast<TransportType*>(Type("Wheeled")), false));
    vehicle->value = feedback.value;
    vehicle->answer = feedback.answer;
    const std::array<float, 2> out = vehicle->GetForceFeedback();
    EXPECT_FLOAT_EQ(out[0], feedback.rumble) << feedback.value;
    EXPECT_FLOAT_EQ(out[1], feedback.engine) << feedback.value;
  }
  // The plain vehicle's engine value is 1 with no engine share.
  const Ref<Transport> plain = MakeVehicle("Wheeled");
  ASSERT_TRUE(plain);
  EXPECT_FLOAT_EQ(plain->GetForceFeedback()[0], 50.0f);
  EXPECT_FLOAT_EQ(plain->GetForceFeedback()[1], 0.0f);
}

}  // namespace
