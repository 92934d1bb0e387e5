// The character's answers from its type, its entity and its seat: its
// noise scales with the type's "audible" and never falls below what its
// last shot made heard; a seated character's look stays inside the view
// limits of its crew position; a driver's limbs take the controls his
// vehicle names.

#include <gtest/gtest.h>

#include <cmath>

#include "entities/view_pars.h"
#include "game/characters/animation/man_vehicle_controls.h"
#include "tests/game/characters/animation/man_animation_fixture.h"

namespace man_type_test {
namespace {

constexpr float kDegrees = 0.017453292f;

// A character whose unit sits in a vehicle.
class SeatedMan final : public ::Man {
 public:
  explicit SeatedMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  bool UnitInVehicle() const override { return true; }
};

class ManSeamsTest : public ManAnimationTest {
 protected:
  // A seat that lets the look turn 30 degrees either way, 10 down and 20 up.
  static ViewPars SeatLimits() {
    ViewPars limits;
    limits.minAngleY = -30.0f;
    limits.maxAngleY = 30.0f;
    limits.minAngleX = -10.0f;
    limits.maxAngleX = 20.0f;
    return limits;
  }
};

TEST_F(ManSeamsTest, TheNoiseScalesWithTheTypesAudibleAndKeepsTheShotsNoiseAsItsLeast) {
  UseMen("class Quiet: ManBase {}; class Loud: ManBase { audible = 2; };");
  const Ref<TestMan> quiet = man_test::MakeTestMan(const_cast<ManType&>(*Man("Quiet")));
  const Ref<TestMan> loud = man_test::MakeTestMan(const_cast<ManType&>(*Man("Loud")));
  struct Case {
    const char* what;
    float speed;
    float quietLevel;
  };
  const Case cases[] = {{"standing", 0.0f, 0.05f}, {"walking at 2 m/s", 2.0f, 1.0f}};
  for (const Case& c : cases) {
    quiet->ManState().SetSpeed(Vector3(c.speed, 0.0f, 0.0f));
    loud->ManState().SetSpeed(Vector3(c.speed, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(quiet->GetNoiseLevel(), c.quietLevel) << c.what;
    EXPECT_FLOAT_EQ(loud->GetNoiseLevel(), 2.0f * c.quietLevel)
        << c.what << ": a type twice as audible";
  }
  quiet->audibleFire = 3.0f;
  EXPECT_FLOAT_EQ(quiet->GetNoiseLevel(), 3.0f) << "a shot is heard above the steps";
}

TEST_F(ManSeamsTest, ASeatedCharactersLookStaysInsideItsCrewPositionsViewLimits) {
  UseSurvivor();
  const ViewPars limits = SeatLimits();
  struct Case {
    const char* what;
    float yaw;
    float pitch;
    float yawAfter;
    float pitchAfter;
  };
  const Case cases[] = {
      {"inside", 10.0f, 5.0f, 10.0f, 5.0f},
      {"too far right and up", 80.0f, 40.0f, 30.0f, 20.0f},
      {"too far left and down", -80.0f, -40.0f, -30.0f, -10.0f},
  };
  for (const Case& c : cases) {
    float yaw = c.yaw * kDegrees;
    float pitch = c.pitch * kDegrees;
    EXPECT_TRUE(man_->ClampToVehicleView(&limits, pitch, yaw)) << c.what;
    EXPECT_NEAR(yaw, c.yawAfter * kDegrees, 1e-5f) << c.what;
    EXPECT_NEAR(pitch, c.pitchAfter * kDegrees, 1e-5f) << c.what;
  }
  float yaw = 1.0f;
  float pitch = 1.0f;
  EXPECT_FALSE(man_->ClampToVehicleView(nullptr, pitch, yaw)) << "no seat, no limits";
  EXPECT_EQ(yaw, 1.0f);

  // Turned hard by the look input while seated, the look and the head end
  // at the seat's edge.
  const Ref<SeatedMan> seated(new SeatedMan(*type_));
  seated->TurnLook(-1.5f, -1.0f, &limits, true, true);
  EXPECT_NEAR(seated->lookYRotWanted, -30.0f * kDegrees, 1e-5f);
  EXPECT_NEAR(seated->lookXRotWanted, 20.0f * kDegrees, 1e-5f);
  float headPitch = 1.0f;
  float headYaw = -1.5f;
  seated->LimitLookRotation(headPitch, headYaw);
  EXPECT_NEAR(headYaw, -30.0f * kDegrees, 1e-5f) << "the seat's limits, not the body's own";
  EXPECT_NEAR(headPitch, 20.0f * kDegrees, 1e-5f);
}

// A vehicle whose wheel both hands hold and whose pedal the right foot
// presses.
class WheelAndPedal final : public ManVehicleControls {
 public:
  bool DriverTargets(const ::Man& man, ::Man::PilotIKTargets& targets) const override {
    if (&man != driver) return false;
    targets.leftHand = targets.rightHand = 1;
    targets.rightLeg = 2;
    targets.leftHandFrame = targets.rightHandFrame = TranslationBy(Vector3(0.0f, 0.5f, 0.4f));
    targets.rightLegFrame = TranslationBy(Vector3(0.2f, -0.3f, 0.6f));
    return true;
  }
  const ::Man* driver = nullptr;
};

TEST_F(ManSeamsTest, ADriversLimbsTakeTheControlsHisVehicleNames) {
  UseSurvivor();
  ::Man::PilotIKTargets targets;
  EXPECT_FALSE(man_->GetPilotIKTargets(targets)) << "no vehicle layer, no controls";

  WheelAndPedal vehicle;
  vehicle.driver = man_.Get();
  const ManVehicleControls* const previous = InstallManVehicleControls(&vehicle);
  ASSERT_TRUE(man_->GetPilotIKTargets(targets));
  EXPECT_EQ(targets.leftHand, 1);
  EXPECT_EQ(targets.rightHand, 1) << "one wheel for both hands";
  EXPECT_EQ(targets.leftLeg, -1);
  EXPECT_EQ(targets.rightLeg, 2);
  ExpectNearPoint(targets.rightHandFrame.position, Vector3(0.0f, 0.5f, 0.4f), "the wheel");
  ExpectNearPoint(targets.rightLegFrame.position, Vector3(0.2f, -0.3f, 0.6f), "the pedal");

  const Ref<TestMan> passenger = man_test::MakeTestMan(*type_);
  ::Man::PilotIKTargets none;
  EXPECT_FALSE(passenger->GetPilotIKTargets(none)) << "only the driver holds the controls";
  InstallManVehicleControls(previous);
}

}  // namespace
}  // namespace man_type_test
