// Where a character's eyes, head, look and gun point: the angles they are
// built from come back out of them, the eyes keep to the head limits and
// the look does not, and the world frame carries them.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/characters/animation/man_animation_fixture.h"

namespace man_type_test {
namespace {

using ManDirectionsTest = ManAnimationTest;

// The angles make a round trip: the wanted yaw and pitch become a direction, and SetLookDirection
// turns it back, returning the pitch and storing the yaw in lookDirYaw.
TEST_F(ManDirectionsTest, TheWantedHeadDirectionGivesBackItsAngles) {
  UseSurvivor();
  struct Case {
    float yaw;
    float pitch;
  };
  const Case cases[] = {{0.0f, 0.0f}, {0.3f, 0.0f}, {-1.0f, 0.2f}, {0.5f, -0.4f}};
  for (const Case& c : cases) {
    man_->headYRotWanted = c.yaw;
    man_->headXRotWanted = c.pitch;
    const Vector3 direction = man_->GetHeadWantedDirection();
    EXPECT_NEAR(direction.Size(), 1.0f, 1e-5f);
    EXPECT_NEAR(man_->SetLookDirection(direction), c.pitch, 1e-5f) << c.yaw;
    EXPECT_NEAR(man_->lookDirYaw, c.yaw, 1e-5f) << c.pitch;
    // Since the body has not turned, the head's direction from the visual state must equal the one
    // built from the wanted angles.
    ExpectNearPoint(man_->GetHeadDirection(man_->ManState()), direction, "an unturned body");
  }
}

TEST_F(ManDirectionsTest, TheEyesKeepToTheHeadsTurnRangeAndTheLookDoesNot) {
  UseSurvivor();
  // 70 degrees in radians, about 1.2217. The yaw of 1.3 used below is about 74.5 degrees, just
  // past it, so a limited direction and an unlimited one differ by more than the tolerance.
  const float range = 70.0f * 0.017453292f;
  man_->headYRotWanted = 1.3f;
  man_->lookYRotWanted = 1.3f;
  // SetLookDirection serves as the way to read a yaw back from a direction. Each call overwrites
  // lookDirYaw, so it must be checked before the next one.
  man_->SetLookDirection(man_->GetEyeDirection(man_->ManState()));
  EXPECT_NEAR(man_->lookDirYaw, range, 1e-4f) << "the eyes";
  man_->SetLookDirection(man_->GetLookDirection(man_->ManState()));
  EXPECT_NEAR(man_->lookDirYaw, 1.3f, 1e-4f) << "the look";
  man_->SetLookDirection(man_->GetHeadDirection(man_->ManState()));
  EXPECT_NEAR(man_->lookDirYaw, 1.3f, 1e-4f) << "the head, unlimited";
}

TEST_F(ManDirectionsTest, TheBodysFrameCarriesTheWorldDirections) {
  UseSurvivor();
  ManVisualState& state = man_->ManState();
  man_->TurnBody(state, 0.5f);
  man_->gunYRot = 0.25f;
  man_->SetLookDirection(man_->GetGunDirection());
  // The turns add up: 0.5 from the body and 0.25 from the gun.
  EXPECT_NEAR(man_->lookDirYaw, 0.75f, 1e-5f) << "the body's turn and the gun's";
  EXPECT_NEAR(man_->lookDirPitch, 0.0f, 1e-5f);
  man_->lookXRot = 0.3f;
  const Vector3 pitched = man_->GetPitchedForward();
  // The height of a unit direction is the sine of its pitch. The absolute value leaves open which
  // sign means up.
  EXPECT_NEAR(std::fabs(std::asin(pitched.y)), 0.3f, 1e-5f);
  man_->SetLookDirection(pitched);
  // The yaw is the body's 0.5 and not 0.75: the gun's turn, still set, has no part in the pitched
  // forward.
  EXPECT_NEAR(man_->lookDirYaw, 0.5f, 1e-5f) << "pitched, not turned";
}

TEST_F(ManDirectionsTest, MemoryPointsFollowThePoseAndTheAdjustmentsOffsetThePilot) {
  UseSurvivor();
  EXPECT_EQ(man_->GetAimingPointOffset(), Vector3()) << "no adjustment";
  ExpectNearPoint(man_->GetPilotPosition(man_->ManState()),
                  man_->AnimatePoint(model_->memoryLevel, type_->pilotPointIndex), "pilot point");
  // The index is swapped for -1 to reach the answer for a type without the point, then put back.
  const int32_t damage = type_->commonDamagePointIndex;
  type_->commonDamagePointIndex = -1;
  EXPECT_EQ(man_->GetCommonDamagePosition(), Vector3()) << "no such point";
  type_->commonDamagePointIndex = damage;
}

}  // namespace
}  // namespace man_type_test

namespace man_type_test {
namespace {

TEST_F(ManDirectionsTest, LookingAtADirectionSetsTheLookAndTheHeadWithinTheirLimits) {
  UseSurvivor();
  const float range = 70.0f * 0.017453292f;
  struct Case {
    float yaw;
    float pitch;
    float headYaw;
  };
  // In the last row the look keeps its yaw of 1.3 while the head stops at 70 degrees, about
  // 1.2217.
  const Case cases[] = {{0.4f, 0.1f, 0.4f}, {-0.2f, -0.3f, -0.2f}, {1.3f, 0.0f, range}};
  for (const Case& c : cases) {
    // headYRotWanted is both input and output: it shapes the direction here, then
    // SetWantedLookDirection writes the limited yaw back into it.
    man_->headYRotWanted = c.yaw;
    man_->headXRotWanted = c.pitch;
    const Vector3 direction = man_->GetHeadWantedDirection();
    man_->SetWantedLookDirection(direction);
    EXPECT_NEAR(man_->lookYRotWanted, c.yaw, 1e-5f) << c.yaw;
    EXPECT_NEAR(man_->lookXRotWanted, c.pitch, 1e-5f) << c.yaw;
    EXPECT_NEAR(man_->headYRotWanted, c.headYaw, 1e-4f) << c.yaw;
  }
  // A world direction is taken into the body's frame first.
  man_->TurnBody(man_->ManState(), 0.5f);
  // Without the change of frame the yaw would come out as the body's 0.5. The look still holds 1.3
  // from the last row, so the zero has to come from this call.
  man_->LookAtPoint(man_->GetWorldTransform(man_->ManState()).TransformDirection(Vector3(0.0f, 0.0f, 1.0f)));
  EXPECT_NEAR(man_->lookYRotWanted, 0.0f, 1e-5f) << "straight ahead of the turned body";
}

}  // namespace
}  // namespace man_type_test
