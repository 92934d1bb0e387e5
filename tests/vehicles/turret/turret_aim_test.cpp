#include "vehicles/turret/turret_aim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/math/scalar.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "models/lod_shape.h"
#include "modelanim/animation_holder.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"

namespace {

using turret_aim::DirectionOf;
using vehicles_test::VehicleTest;

constexpr float kDegree = kPi / 180.0f;

Matrix3 Yaw(float angle) {
  Matrix3 m;
  m.SetRotationY(angle);
  return m;
}

Matrix3 Pitch(float angle) {
  Matrix3 m;
  m.SetRotationX(angle);
  return m;
}

// A gunner's camera, so that a turret's inside optics view is current.
class GunnerCameraWorld final : public VehicleWorld {
 public:
  int32_t CurrentCameraType() const override { return kCameraGunner; }
};

// Held0 to Held3: a stabilised body holding the axes of its number.
std::string HeldClasses() {
  std::string classes;
  for (int axes = 0; axes <= 3; ++axes) {
    classes += " class Held" + std::to_string(axes) + " : VehicleBase { scope = 2; model = \"data\\aimtank\";" +
               " class Turrets { class Main : TurretBase { body = \"mainTurret\"; stabilizedInAxes = " +
               std::to_string(axes) + "; }; }; };";
  }
  return classes;
}

// Turrets whose limits differ, on a model whose "mainTurret" animation is
// the stabilised turret's body.
class TurretAimTest : public VehicleTest {
 protected:
  TurretAimTest() {
    constexpr const char* kTankModel = R"({
      "levels": [
        {"resolution": 1.0, "boxes": [{"min": [-2, 0, -3], "max": [2, 2, 3]}]},
        {"resolution": "memory", "points": {"turret": [[0, 2, 0]]}}
      ]
    })";
    LODShape* const shape = EnterModel("data\\aimtank", kTankModel);
    EXPECT_NE(shape, nullptr);
    if (shape != nullptr) {
      auto animations = std::make_unique<ModelAnimations>();
      animations->animations.Add(animation_type_text::MakeNamed("mainTurret", ""));
      shape->animationHolder = std::move(animations);
    }
    UseVehicles(std::string(
        " class Circle : VehicleBase { scope = 2; class Turrets { class Main : TurretBase {}; }; };"
        " class Front : VehicleBase { scope = 2; class Turrets { class Main : TurretBase {"
        "   minTurn = -90; maxTurn = 90; }; }; };"
        " class Left : VehicleBase { scope = 2; class Turrets { class Main : TurretBase {"
        "   minTurn = 0; maxTurn = 180; }; }; };"
        " class Aimed : VehicleBase { scope = 2; model = \"data\\aimtank\"; class Turrets {"
        "   class Main : TurretBase { body = \"mainTurret\"; stabilizedInAxes = 3; minElev = -90; maxElev = 90;"
        "     class OpticsIn { class Steady { visionMode[] = {\"Normal\"}; directionStabilized = 1; }; };"
        "     class Turrets { class Top : TurretBase { body = \"mainTurret\"; stabilizedInAxes = 3; }; }; };"
        "   class Plain : TurretBase { stabilizedInAxes = 3; }; }; };"
        ) + HeldClasses());
  }
};

TEST_F(TurretAimTest, AnAimIsWrappedOntoTheLimitsSideAndClamped) {
  struct Case {
    const char* vehicle;
    Vector3 direction;
    float turn;
    float elevation;
  };
  const Vector3 behind(0.0f, 0.0f, -1.0f);
  const Case cases[] = {
      // A full circle of limits only wraps: behind is a half turn either way.
      {"Circle", behind, kPi, 0.0f},
      {"Circle", DirectionOf(0.0f, 3.5f), 3.5f - 2.0f * kPi, 0.0f},
      // A difference of exactly a half turn stays -pi, then the limit.
      {"Front", behind, -kPi / 2.0f, 0.0f},
      {"Front", DirectionOf(0.0f, 0.5f), 0.5f, 0.0f},
      // -3 about the centre pi/2 is 2 pi - 3, beyond the upper limit.
      {"Left", DirectionOf(0.0f, -3.0f), kPi, 0.0f},
      {"Left", DirectionOf(0.0f, -0.2f), 0.0f, 0.0f},
      // Elevations beyond -10° and 20° take the limit.
      {"Circle", DirectionOf(0.6f, 0.0f), 0.0f, 20.0f * kDegree},
      {"Circle", DirectionOf(-0.6f, 0.0f), 0.0f, -10.0f * kDegree},
      {"Circle", DirectionOf(0.1f, 1.0f), 1.0f, 0.1f},
  };
  for (const Case& c : cases) {
    const Ref<Transport> vehicle = MakeVehicle(c.vehicle);
    ASSERT_TRUE(vehicle) << c.vehicle;
    Turret& turret = vehicle->GetTurret(0);
    const TurretVisualState& state = vehicle->TransportState().Turret(0);
    turret.AimAt(state, c.direction, kIdentityMatrix3);
    EXPECT_NEAR(std::fabs(turret.yRotWanted), std::fabs(c.turn), 1e-5f) << c.vehicle << " " << c.turn;
    if (std::fabs(std::fabs(c.turn) - kPi) > 1e-3f) {
      EXPECT_NEAR(turret.yRotWanted, c.turn, 1e-5f) << c.vehicle;
    }
    EXPECT_NEAR(turret.xRotWanted, c.elevation, 1e-5f) << c.vehicle << " " << c.turn;
  }
}

TEST_F(TurretAimTest, AnAimCountsAsMovementOnlyBeyondAMillionthOfARadian) {
  const Ref<Transport> vehicle = MakeVehicle("Circle");
  ASSERT_TRUE(vehicle);
  Turret& turret = vehicle->GetTurret(0);
  TurretVisualState& state = vehicle->TransportState().Turret(0);
  state.xRot = 0.1f;
  state.yRot = 0.4f;
  EXPECT_FALSE(turret.AimAt(state, DirectionOf(0.1f, 0.4f), kIdentityMatrix3));
  EXPECT_FALSE(turret.AimAt(state, DirectionOf(0.1f, 0.4f + 4e-7f), kIdentityMatrix3));
  EXPECT_TRUE(turret.AimAt(state, DirectionOf(0.1f, 0.41f), kIdentityMatrix3));
  EXPECT_NEAR(turret.yRotWanted, 0.41f, 1e-5f);
}

TEST_F(TurretAimTest, ADirectionThatIsNoNumberLeavesTheWantedAngles) {
  const Ref<Transport> vehicle = MakeVehicle("Front");
  ASSERT_TRUE(vehicle);
  Turret& turret = vehicle->GetTurret(0);
  const TurretVisualState& state = vehicle->TransportState().Turret(0);
  turret.AimAt(state, DirectionOf(0.1f, 0.3f), kIdentityMatrix3);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const Vector3& bad : {Vector3(nan, 0.0f, 1.0f), Vector3(0.0f, nan, 1.0f), Vector3(inf, 0.0f, 1.0f)}) {
    EXPECT_FALSE(turret.AimAt(state, bad, kIdentityMatrix3));
    EXPECT_FLOAT_EQ(turret.xRotWanted, 0.1f);
    EXPECT_FLOAT_EQ(turret.yRotWanted, 0.3f);
    turret.gunStabilized = true;
    EXPECT_FALSE(turret.AimStabilizedAt(bad));
    turret.TurnBy(state, nan, 1.0f, kIdentityMatrix3);
    EXPECT_FLOAT_EQ(turret.yRotWanted, 0.3f);
    turret.gunStabilized = false;
  }
}

TEST_F(TurretAimTest, AStabilisedAimIsHeldInTheWorldFrame) {
  const Ref<Transport> vehicle = MakeVehicle("Circle");
  ASSERT_TRUE(vehicle);
  Turret& turret = vehicle->GetTurret(0);
  const TurretVisualState& state = vehicle->TransportState().Turret(0);
  turret.gunStabilized = true;
  // A frame turned by a quarter: the aim's turn in the world is the sum.
  const Matrix3 frame = Yaw(-kPi / 2.0f);
  turret.AimAt(state, DirectionOf(0.05f, 0.2f), frame);
  EXPECT_NEAR(turret.yRotWanted, 0.2f - kPi / 2.0f, 1e-5f);
  EXPECT_NEAR(turret.xRotWanted, 0.05f, 1e-5f);
  // The wanted orientation ignores a parent frame once stabilised.
  const Vector3 wanted = turret.GetWantedOrientationIn(frame) * Vector3(0.0f, 0.0f, 1.0f);
  const Vector3 expected = DirectionOf(turret.xRotWanted, turret.yRotWanted);
  EXPECT_NEAR((wanted - expected).Size(), 0.0f, 1e-5f);
  turret.gunStabilized = false;
  const Vector3 framed = turret.GetWantedOrientationIn(frame) * Vector3(0.0f, 0.0f, 1.0f);
  EXPECT_NEAR((framed - frame * expected).Size(), 0.0f, 1e-5f);
  // Unstabilised, the stabilised form refuses and changes nothing.
  EXPECT_FALSE(turret.AimStabilizedAt(Vector3(1.0f, 0.0f, 0.0f)));
  EXPECT_NEAR(turret.yRotWanted, 0.2f - kPi / 2.0f, 1e-5f);
}

TEST_F(TurretAimTest, TheGunnersInputTurnsAStabilisedGunByAtMostEightyOneDegreesACall) {
  const Ref<Transport> vehicle = MakeVehicle("Circle");
  ASSERT_TRUE(vehicle);
  Turret& turret = vehicle->GetTurret(0);
  TurretVisualState& state = vehicle->TransportState().Turret(0);
  state.xRot = 0.1f;
  state.yRot = 0.5f;
  turret.gunStabilized = true;
  struct Case {
    float vertical;
    float horizontal;
    float elevation;
    float turn;
  };
  const Case cases[] = {
      {0.0f, 20.0f, 0.1f, 0.5f + turret_aim::kMostTurnPerInput},
      {0.0f, -20.0f, 0.1f, 0.5f - turret_aim::kMostTurnPerInput},
      {1.0f, 2.0f, 0.25f, 0.8f},
      {-20.0f, 0.0f, 0.1f - turret_aim::kMostTurnPerInput, 0.5f},
  };
  for (const Case& c : cases) {
    turret.stabilizeMoving = false;
    turret.TurnBy(state, c.vertical, c.horizontal, kIdentityMatrix3);
    EXPECT_NEAR(turret.xRotWanted, c.elevation, 1e-5f) << c.vertical << " " << c.horizontal;
    EXPECT_NEAR(turret.yRotWanted, c.turn, 1e-5f) << c.vertical << " " << c.horizontal;
    EXPECT_TRUE(turret.stabilizeMoving);
  }
  // No input without a direction-stabilised view still aims from the
  // current angles, in the world frame of the vehicle's orientation.
  turret.TurnBy(state, 0.0f, 0.0f, Yaw(0.3f));
  EXPECT_NEAR(turret.yRotWanted, 0.5f + 0.3f, 1e-5f);
  // While the turret still turns after movement, no input keeps moving.
  turret.xSpeed = 0.5f;
  turret.TurnBy(state, 0.0f, 0.0f, kIdentityMatrix3);
  EXPECT_TRUE(turret.stabilizeMoving);
}

TEST_F(TurretAimTest, TheGunnersInputTurnsATurretNotStabilisedWithinItsLimits) {
  struct Case {
    const char* vehicle;
    float vertical;
    float horizontal;
    float elevation;
    float turn;
  };
  // From the current angles 0.1 up and 0.5 left of ahead.
  const Case cases[] = {
      {"Circle", 1.0f, 2.0f, 0.25f, 0.8f},
      {"Circle", 0.0f, -20.0f, 0.1f, 0.5f - turret_aim::kMostTurnPerInput},
      // A full circle wraps the turn back into [-pi, pi].
      {"Circle", 0.0f, 20.0f, 0.1f, 0.5f + turret_aim::kMostTurnPerInput},
      // Limits clamp the wanted aim itself: elevation 20°, turn 90°.
      {"Front", 20.0f, 20.0f, 20.0f * kDegree, kPi / 2.0f},
      {"Left", -20.0f, -20.0f, -10.0f * kDegree, 0.0f},
  };
  for (const Case& c : cases) {
    const Ref<Transport> vehicle = MakeVehicle(c.vehicle);
    ASSERT_TRUE(vehicle) << c.vehicle;
    Turret& turret = vehicle->GetTurret(0);
    TurretVisualState& state = vehicle->TransportState().Turret(0);
    state.xRot = 0.1f;
    state.yRot = 0.5f;
    // The frame's orientation plays no part in angles of the frame.
    turret.TurnBy(state, c.vertical, c.horizontal, Yaw(1.0f));
    EXPECT_NEAR(turret.xRotWanted, c.elevation, 1e-5f) << c.vehicle << " " << c.vertical << " " << c.horizontal;
    EXPECT_NEAR(turret.yRotWanted, c.turn, 1e-5f) << c.vehicle << " " << c.vertical << " " << c.horizontal;
  }
  // No input, or input that is no number, keeps the wanted aim for the
  // turret to reach.
  const Ref<Transport> vehicle = MakeVehicle("Circle");
  ASSERT_TRUE(vehicle);
  Turret& turret = vehicle->GetTurret(0);
  TurretVisualState& state = vehicle->TransportState().Turret(0);
  turret.TurnBy(state, 0.0f, 1.0f, kIdentityMatrix3);
  turret.TurnBy(state, 0.0f, 0.0f, kIdentityMatrix3);
  turret.TurnBy(state, std::numeric_limits<float>::quiet_NaN(), 1.0f, kIdentityMatrix3);
  turret.TurnBy(state, 1.0f, std::numeric_limits<float>::infinity(), kIdentityMatrix3);
  EXPECT_NEAR(turret.yRotWanted, 0.15f, 1e-6f);
  EXPECT_NEAR(turret.xRotWanted, 0.0f, 1e-6f);
}

TEST_F(TurretAimTest, ATurretTurnsTowardsItsWantedAimAtItsTypesSpeeds) {
  struct Case {
    const char* vehicle;
    float startTurn;
    float wantedElevation;
    float wantedTurn;
    float deltaT;
    float elevation;
    float turn;
  };
  // The sample speeds are 1 rad/s on both axes; the turret starts level.
  const Case cases[] = {
      // Short of the wanted aim: one speed's worth on each axis.
      {"Circle", 0.0f, 0.3f, 1.0f, 0.1f, 0.1f, 0.1f},
      // Close enough to arrive, and never beyond.
      {"Circle", 0.0f, 0.05f, -0.2f, 0.5f, 0.05f, -0.2f},
      // A full circle turns the short way round, across the half turn.
      {"Circle", 3.0f, 0.0f, -3.0f, 0.5f, 0.0f, -3.0f},
      // Limits from 0° to 180° never cross the side they leave out.
      {"Left", 3.0f, 0.0f, 0.2f, 0.5f, 0.0f, 2.5f},
      // Beyond the limits the turret stops at them.
      {"Front", 0.0f, 1.0f, 3.0f, 2.0f, 20.0f * kDegree, kPi / 2.0f},
      // No time, or a time that is no number, turns nothing.
      {"Circle", 0.0f, 0.3f, 1.0f, 0.0f, 0.0f, 0.0f},
      {"Circle", 0.0f, 0.3f, 1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const Ref<Transport> vehicle = MakeVehicle(c.vehicle);
    ASSERT_TRUE(vehicle) << c.vehicle;
    Turret& turret = vehicle->GetTurret(0);
    TurretVisualState& state = vehicle->TransportState().Turret(0);
    state.xRot = 0.0f;
    state.yRot = c.startTurn;
    turret.xRotWanted = c.wantedElevation;
    turret.yRotWanted = c.wantedTurn;
    turret.TurnTowardsWanted(state, c.deltaT, kIdentityMatrix3);
    EXPECT_NEAR(state.xRot, c.elevation, 1e-5f) << c.vehicle << " " << c.wantedTurn << " " << c.deltaT;
    EXPECT_NEAR(state.yRot, c.turn, 1e-5f) << c.vehicle << " " << c.wantedTurn << " " << c.deltaT;
  }
  // A stabilised gun's wanted aim is the world's: in a frame turned by 0.4
  // the wanted turn 0.5 lies 0.1 ahead.
  const Ref<Transport> vehicle = MakeVehicle("Circle");
  ASSERT_TRUE(vehicle);
  Turret& turret = vehicle->GetTurret(0);
  TurretVisualState& state = vehicle->TransportState().Turret(0);
  turret.gunStabilized = true;
  turret.xRotWanted = 0.0f;
  turret.yRotWanted = 0.5f;
  turret.TurnTowardsWanted(state, 1.0f, Yaw(0.4f));
  EXPECT_NEAR(state.yRot, 0.1f, 1e-5f);
}

TEST_F(TurretAimTest, WithoutInputASteadyViewHoldsTheAimOnTheGroundPointTheGunMet) {
  StartServerLandscape();
  ASSERT_NE(ServerLandscape(), nullptr);
  ASSERT_TRUE(ServerLandscape()->SetDimensions(32, 32, 32, 32, 50.0f));
  GunnerCameraWorld camera;
  VehicleWorld* const previous = InstallVehicleWorld(&camera);
  const Ref<Transport> vehicle = MakeVehicle("Aimed");
  ASSERT_TRUE(vehicle);
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(800.0f, 10.0f, 800.0f);
  vehicle->TransportState().SetTransform(placed);
  Turret& turret = vehicle->GetTurret(0);
  TurretVisualState& state = vehicle->TransportState().Turret(0);
  ASSERT_NE(turret.GetCurrentOpticsView(false), nullptr);
  turret.gunStabilized = true;
  // Looking 45° down along +z from 10 m up: the flat ground is met 10 m
  // ahead of the gun.
  state.xRot = -kPi / 4.0f;
  state.yRot = 0.0f;
  turret.stabilizeMoving = true;
  turret.xSpeed = 0.005f;
  turret.TurnBy(state, 0.0f, 0.0f, kIdentityMatrix3);
  EXPECT_FALSE(turret.stabilizeMoving);
  EXPECT_FLOAT_EQ(turret.xSpeed, 0.0f);
  const Vector3 gun = placed.TransformPoint(turret.Type().gunPos);
  EXPECT_NEAR(turret.stabilizedTarget.y, ServerLandscape()->SurfaceY(800.0f, 810.0f), 0.05f);
  EXPECT_NEAR((turret.stabilizedTarget - gun).Size(), std::sqrt(2.0f) * (gun.y - turret.stabilizedTarget.y), 0.1f);
  EXPECT_NEAR(turret.xRotWanted, -kPi / 4.0f, 1e-3f);
  EXPECT_NEAR(turret.yRotWanted, 0.0f, 1e-3f);
  // The vehicle moves on; the held target stays and the aim follows it.
  const Vector3 target = turret.stabilizedTarget;
  placed.position = Vector3(800.0f, 10.0f, 790.0f);
  vehicle->TransportState().SetTransform(placed);
  turret.TurnBy(state, 0.0f, 0.0f, kIdentityMatrix3);
  EXPECT_EQ(turret.stabilizedTarget, target);
  EXPECT_LT(turret.xRotWanted, -0.2f);
  EXPECT_GT(turret.xRotWanted, -kPi / 4.0f);
  // Upwards the gun line meets no ground: the landscape's miss answer is
  // the target.
  state.xRot = 0.5f;
  turret.stabilizeMoving = true;
  turret.TurnBy(state, 0.0f, 0.0f, kIdentityMatrix3);
  EXPECT_TRUE(std::isfinite(turret.stabilizedTarget.y));
  EXPECT_GT(turret.stabilizedTarget.y, placed.position.y);
  InstallVehicleWorld(previous);
  StopServerLandscape();
}

TEST_F(TurretAimTest, StabilisationKeepsTheHeldAxesFixedInTheWorldWhileTheVehicleTurns) {
  struct Case {
    int32_t axes;
    Matrix3 turned;
    bool elevationHeld;
    bool turnHeld;
  };
  const Case cases[] = {
      {3, Yaw(0.4f), true, true},
      {2, Yaw(0.4f), false, true},
      {1, Pitch(0.2f), true, false},
      {0, Yaw(0.4f), false, false},
  };
  for (const Case& c : cases) {
    const std::string name = "Held" + std::to_string(c.axes);
    const Ref<Transport> vehicle = MakeVehicle(name.c_str());
    ASSERT_TRUE(vehicle);
    Turret& turret = vehicle->GetTurret(0);
    TurretVisualState& state = vehicle->TransportState().Turret(0);
    turret.gunStabilized = true;
    state.xRot = 0.1f;
    state.yRot = 0.3f;
    const Vector3 before = DirectionOf(0.1f, 0.3f);
    turret.UpdateStabilization(state, kIdentityMatrix3, c.turned);
    const Vector3 after = c.turned * DirectionOf(state.xRot, state.yRot);
    if (c.elevationHeld && c.turnHeld) {
      EXPECT_NEAR((after - before).Size(), 0.0f, 1e-4f) << c.axes;
    }
    if (!c.turnHeld) {
      EXPECT_FLOAT_EQ(state.yRot, 0.3f) << c.axes;
    }
    if (!c.elevationHeld) {
      EXPECT_FLOAT_EQ(state.xRot, 0.1f) << c.axes;
    }
    if (c.turnHeld) {
      EXPECT_NEAR(state.yRot, 0.3f - 0.4f, 1e-4f) << c.axes;
    }
    if (c.elevationHeld && !c.turnHeld) {
      EXPECT_NE(state.xRot, 0.1f) << c.axes;
    }
    EXPECT_EQ(turret.stabilizeTo, c.turned) << "every step leaves the new frame";
  }
}

TEST_F(TurretAimTest, ATurretWithoutABodyOrNotStabilisedTurnsWithItsVehicle) {
  const Ref<Transport> vehicle = MakeVehicle("Aimed");
  ASSERT_TRUE(vehicle);
  TransportVisualState& states = vehicle->TransportState();
  Turret& main = vehicle->GetTurret(0);
  Turret& plain = vehicle->GetTurret(1);
  plain.gunStabilized = true;
  states.Turret(0).yRot = 0.3f;
  states.Turret(1).yRot = 0.3f;
  Matrix4 turned = kIdentityMatrix4;
  turned.orientation = Yaw(0.5f);
  vehicle->TurretsUpdate(kIdentityMatrix4, turned);
  EXPECT_FLOAT_EQ(states.Turret(0).yRot, 0.3f) << "not stabilised";
  EXPECT_FLOAT_EQ(states.Turret(1).yRot, 0.3f) << "no body animation";
  EXPECT_EQ(main.stabilizeTo, turned.orientation);
  EXPECT_EQ(plain.stabilizeTo, turned.orientation);
}

TEST_F(TurretAimTest, ANestedTurretIsHeldInItsParentsTurnedFrame) {
  const Ref<Transport> vehicle = MakeVehicle("Aimed");
  ASSERT_TRUE(vehicle);
  TransportVisualState& states = vehicle->TransportState();
  Turret& main = vehicle->GetTurret(0);
  Turret& top = main.Nested(0);
  TurretVisualState& mainState = states.Turret(0);
  TurretVisualState& topState = mainState.Nested(0);
  top.gunStabilized = true;
  mainState.yRot = 0.2f;
  topState.yRot = 0.1f;
  topState.xRot = 0.05f;
  const Vector3 before = Yaw(0.2f) * DirectionOf(0.05f, 0.1f);
  Matrix4 turned = kIdentityMatrix4;
  turned.orientation = Yaw(0.6f);
  vehicle->TurretsUpdate(kIdentityMatrix4, turned);
  const Vector3 after = turned.orientation * Yaw(0.2f) * DirectionOf(topState.xRot, topState.yRot);
  EXPECT_NEAR((after - before).Size(), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(mainState.yRot, 0.2f) << "the parent is not stabilised";
}

}  // namespace
