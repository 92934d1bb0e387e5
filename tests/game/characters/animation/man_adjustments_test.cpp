// The procedural adjustments of a character: the spine's share of the aim
// and the arms' rest, the head and look with their flags, the hit's
// flinch, the lean's step limit, the vehicle's sway and the look angles.

#include <gtest/gtest.h>

#include <cmath>

#include "core/math/matrix3.h"
#include "tests/game/characters/animation/man_animation_fixture.h"

namespace man_type_test {
namespace {

// Radians in one degree: the character's angles are in radians, the tables below partly in
// degrees. 40 degrees become about 0.698.
constexpr float kDegree = 0.017453292f;

// The angle of a rotation about the vertical, in the engine's sense.
float TurnAngleAboutY(const Matrix3& rotation) {
  const Vector3 forward = rotation.Direction();
  // The sign of x is turned, so a positive angle swings the forward direction towards negative x.
  // The look test at the end agrees: a direction along positive x has a yaw of minus a quarter
  // turn.
  return std::atan2(-forward.x, forward.z);
}

using ManAdjustmentsTest = ManAnimationTest;

TEST_F(ManAdjustmentsTest, TheSpineTakesAtMostTenDegreesOfTheAimAndTheArmsTheRest) {
  UseSurvivor();
  Vector3 aimAxis;
  ASSERT_TRUE(man_->GetAimingAxisPosition(man_->ManState(), aimAxis));
  struct Case {
    float gun;
    float spine;
  };
  // The spine takes two thirds of the gun's yaw up to ten degrees, and the arms take what is left.
  // 10 gives 6.67 and 3.33; 15 gives exactly 10 and 5, where the limit begins; 40 gives 10 and 30.
  // Negative angles mirror this.
  const Case cases[] = {{10.0f, 6.6667f}, {-10.0f, -6.6667f}, {15.0f, 10.0f}, {40.0f, 10.0f}, {-40.0f, -10.0f}};
  for (const Case& c : cases) {
    man_->gunYRot = c.gun * kDegree;
    man_->UpdateAimAdjustments();
    const ManVisualState& state = man_->ManState();
    EXPECT_FALSE(state.aimAdjustments.AimIdentity()) << c.gun;
    EXPECT_NEAR(TurnAngleAboutY(state.aimAdjustments.Aim().orientation) / kDegree, c.spine, 1e-3f) << c.gun;
    EXPECT_NEAR(TurnAngleAboutY(state.aimAdjustments.AimBody().orientation) / kDegree, c.gun - c.spine, 1e-3f) << c.gun;
    // A turn about a point leaves that point where it is, so mapping the axis onto itself shows
    // that the spine does not also shift the body.
    ExpectNearPoint(state.aimAdjustments.Aim().TransformPoint(aimAxis), aimAxis, "turns about the aiming axis");
  }
  // With the gun straight ahead, an offset of 0.05 alone must clear the identity flag, and it
  // moves the aim by -0.05 along z.
  man_->gunYRot = 0.0f;
  man_->recoilOffsetZ = 0.05f;
  man_->UpdateAimAdjustments();
  EXPECT_FALSE(man_->ManState().aimAdjustments.AimIdentity()) << "the recoil alone aims";
  ExpectNearPoint(man_->ManState().aimAdjustments.Aim().position, Vector3(0.0f, 0.0f, -0.05f), "pushed back");
}

// The spine's and the arms' parts together point the weapon where the gun
// rotation says, in yaw and pitch at once; each turns about its own axis
// point, and the head and look keep their own turn over the body's.
TEST_F(ManAdjustmentsTest, SpineAndArmsTogetherFollowTheGunInYawAndPitch) {
  UseSurvivor();
  Vector3 aimAxis;
  Vector3 leanAxis;
  Vector3 headAxis;
  ASSERT_TRUE(man_->GetAimingAxisPosition(man_->ManState(), aimAxis));
  ASSERT_TRUE(man_->GetLeaningAxisPosition(man_->ManState(), leanAxis));
  ASSERT_TRUE(man_->GetHeadAxisPosition(man_->ManState(), headAxis));
  struct Case {
    float yaw;
    float pitch;
    float headYaw;
    float headPitch;
  };
  // In radians. The yaws of 0.3 and -0.5 lie beyond the spine's ten degrees, about 0.175, so the
  // arms must take part; 0.05 lies within them. Every case has a pitch as well, so a wrong order
  // of yaw and pitch would show.
  const Case cases[] = {{0.3f, 0.2f, 0.0f, 0.0f}, {-0.5f, -0.4f, 0.2f, 0.1f}, {0.05f, 0.6f, -0.3f, 0.25f}};
  for (const Case& c : cases) {
    man_->gunYRot = c.yaw;
    man_->gunXRot = c.pitch;
    // Head and look get equal angles, so the loop at the end can hold both turns against one
    // expected direction.
    man_->headYRot = man_->lookYRot = c.headYaw;
    man_->headXRot = man_->lookXRot = c.headPitch;
    man_->UpdateAimAdjustments();
    const ManVisualState& state = man_->ManState();
    Matrix3 yaw;
    Matrix3 pitch;
    yaw.SetRotationY(c.yaw);
    // The pitch angles count upward while SetRotationX turns the other way, hence the minus sign
    // here and for the head below.
    pitch.SetRotationX(-c.pitch);
    const Vector3 gunForward = (yaw * pitch) * Vector3(0.0f, 0.0f, 1.0f);
    // The right-hand factor acts first: the spine turns the weapon, then the arms turn the result.
    // Swapping the two would give another direction once yaw and pitch are mixed.
    const Matrix3 together = state.aimAdjustments.AimBody().orientation * state.aimAdjustments.Aim().orientation;
    ExpectNearPoint(together * Vector3(0.0f, 0.0f, 1.0f), gunForward, "the weapon follows the gun");
    ExpectNearPoint(state.aimAdjustments.AimBody().TransformPoint(leanAxis), leanAxis, "the arms turn about the lean axis");
    ExpectNearPoint(state.aimAdjustments.Aim().TransformPoint(aimAxis), aimAxis, "the spine turns about the aim axis");
    // The same two matrices are filled again, now with the head's angles.
    yaw.SetRotationY(c.headYaw);
    pitch.SetRotationX(-c.headPitch);
    const Vector3 headForward = (yaw * pitch) * Vector3(0.0f, 0.0f, 1.0f);
    for (const Matrix4* turn : {&state.aimAdjustments.Head(), &state.aimAdjustments.Look()}) {
      // The head's turn is applied over the arms' part, AimBody. Its own matrix therefore has to
      // contain the inverse of that part for the product to come out at the head's angles alone.
      const Matrix3 overBody = turn->orientation * state.aimAdjustments.AimBody().orientation;
      ExpectNearPoint(overBody * Vector3(0.0f, 0.0f, 1.0f), headForward, "the head keeps its turn over the body");
      ExpectNearPoint(turn->TransformPoint(headAxis), headAxis, "about the head axis");
    }
  }
}

TEST_F(ManAdjustmentsTest, WithoutAimOrHeadRotationTheHeadIsTheIdentityButALookStillTurns) {
  UseSurvivor();
  // A head angle clears the head's flag without touching the aim's.
  man_->headYRot = 0.3f;
  man_->UpdateAimAdjustments();
  EXPECT_FALSE(man_->ManState().aimAdjustments.HeadIdentity());
  EXPECT_TRUE(man_->ManState().aimAdjustments.AimIdentity());

  man_->headYRot = 0.0f;
  man_->lookYRot = 0.4f;
  man_->UpdateAimAdjustments();
  const ManVisualState& state = man_->ManState();
  // HeadIdentity speaks for the head's matrix only. The look can be turned while it is true, so
  // the flag must not be used to skip the look.
  EXPECT_TRUE(state.aimAdjustments.HeadIdentity());
  EXPECT_EQ(state.aimAdjustments.Head(), kIdentityMatrix4);
  EXPECT_EQ(state.aimAdjustments.Aim(), kIdentityMatrix4);
  EXPECT_NEAR(TurnAngleAboutY(state.aimAdjustments.Look().orientation), 0.4f, 1e-5f) << "the look alone";
  Vector3 headAxis;
  ASSERT_TRUE(man_->GetHeadAxisPosition(state, headAxis));
  ExpectNearPoint(state.aimAdjustments.Look().TransformPoint(headAxis), headAxis, "about the head axis");

  man_->lookYRot = 0.0f;
  man_->UpdateAimAdjustments();
  EXPECT_EQ(man_->ManState().aimAdjustments.Look(), kIdentityMatrix4);
}

TEST_F(ManAdjustmentsTest, TheHeadUndoesTheBodysAim) {
  UseSurvivor();
  man_->gunYRot = 40.0f * kDegree;
  man_->UpdateAimAdjustments();
  const ManVisualState& state = man_->ManState();
  EXPECT_FALSE(state.aimAdjustments.HeadIdentity()) << "an aim always sets the head";
  // Of the 40 degrees the spine takes 10 and the arms 30. The head's own angle is zero, so it
  // turns back by the arms' 30.
  EXPECT_NEAR(TurnAngleAboutY(state.aimAdjustments.Head().orientation) / kDegree, -30.0f, 1e-3f);
}

// The turn the weapon points along: the arms' part over the spine's.
float WeaponYaw(const ManVisualState& state) {
  return TurnAngleAboutY(state.aimAdjustments.AimBody().orientation * state.aimAdjustments.Aim().orientation);
}

// The turns read are those of the angles the character had when it asked,
// whatever its angles did since and whenever they are read.
TEST_F(ManAdjustmentsTest, TheTurnsReadAreThoseOfTheLastRequestNotOfTheAnglesSince) {
  UseSurvivor();
  // Two requests with no read between them, then changed angles without a request. The reads below
  // must see 0.5: neither the replaced 0.2 nor the -0.4 that was never asked for.
  man_->gunYRot = 0.2f;
  man_->UpdateAimAdjustments();
  man_->gunYRot = 0.5f;
  man_->UpdateAimAdjustments();
  man_->gunYRot = -0.4f;
  man_->headYRot = 0.3f;
  // A reference to the live state, so the reads after the later request show that request's turns
  // without fetching the state again.
  const ManVisualState& state = man_->ManState();
  EXPECT_FALSE(state.aimAdjustments.AimIdentity());
  EXPECT_NEAR(WeaponYaw(state), 0.5f, 1e-5f);
  EXPECT_NEAR(TurnAngleAboutY(state.aimAdjustments.Aim().orientation) / kDegree, 10.0f, 1e-3f);
  // 0.5 is about 28.6 degrees. Less the spine's 10 that leaves 18.6 for the arms, and the head
  // turns back by as much, about -0.325.
  EXPECT_NEAR(TurnAngleAboutY(state.aimAdjustments.Head().orientation), -(0.5f - 10.0f * kDegree), 1e-5f)
      << "the head undoes the body's aim of the request, not of the angles now";

  // The angles return to zero, but only the request that follows turns the matrices and flags back
  // to the identity.
  man_->gunYRot = 0.0f;
  man_->headYRot = 0.0f;
  man_->UpdateAimAdjustments();
  EXPECT_TRUE(state.aimAdjustments.AimIdentity());
  EXPECT_TRUE(state.aimAdjustments.HeadIdentity());
  EXPECT_EQ(state.aimAdjustments.Aim(), kIdentityMatrix4);
  EXPECT_EQ(state.aimAdjustments.Head(), kIdentityMatrix4);
  EXPECT_EQ(state.aimAdjustments.Look(), kIdentityMatrix4);
}

// The flinch of a hit takes the head after the aim step asked for its
// turns, as it does every step: the head read is the flinch's and the
// spine and arms stay the aim's, until the next aim request.
TEST_F(ManAdjustmentsTest, AFlinchAfterTheAimKeepsItsHeadAndTheAimItsSpineAndArms) {
  UseSurvivor();
  ManVisualState& state = man_->ManState();
  man_->gunYRot = 0.5f;
  man_->UpdateAimAdjustments();
  // A full hunch about the vertical. With hunchBeyond set it goes to the head alone, which turns
  // by 0.45; the aim would have given about 0.325, so the two cannot be confused.
  man_->hunch = 1.0f;
  man_->hunchAxis = Vector3(0.0f, 1.0f, 0.0f);
  man_->hunchBeyond = 1;
  man_->UpdateHunchAdjustment();
  EXPECT_NEAR(std::fabs(TurnAngleAboutY(state.aimAdjustments.Head().orientation)), 0.45f, 1e-5f) << "the flinch's";
  EXPECT_NEAR(WeaponYaw(state), 0.5f, 1e-5f) << "the aim's";
  EXPECT_NEAR(TurnAngleAboutY(state.aimAdjustments.Aim().orientation) / kDegree, 10.0f, 1e-3f);

  // With the hunch gone the head becomes the identity, not the aim's counter turn. That comes back
  // only with the next aim request.
  man_->hunch = 0.0f;
  man_->UpdateHunchAdjustment();
  EXPECT_EQ(state.aimAdjustments.Head(), kIdentityMatrix4) << "the flinch over";
  EXPECT_NEAR(WeaponYaw(state), 0.5f, 1e-5f);

  man_->UpdateAimAdjustments();
  EXPECT_FALSE(state.aimAdjustments.HeadIdentity());
  EXPECT_NEAR(TurnAngleAboutY(state.aimAdjustments.Head().orientation), -(0.5f - 10.0f * kDegree), 1e-5f)
      << "the next aim request takes the head back";
}

// The entity's history keeps copies of the state and interpolates between
// them: a copy taken before anybody read the turns reads the turns of its
// own moment, and an interpolation reads both ends' turns.
TEST_F(ManAdjustmentsTest, CopiesAndInterpolationsReadTheTurnsOfTheirOwnMoment) {
  UseSurvivor();
  man_->gunYRot = 0.2f;
  man_->UpdateAimAdjustments();
  // Three ways of copying the state: constructor, CopyFrom and Clone. None of the turns has been
  // read yet, so each copy has to carry along what it needs to produce them later.
  const ManVisualState first(man_->ManState());
  ManVisualState copied;
  copied.CopyFrom(man_->ManState());
  const Ref<ObjectVisualState> cloned = man_->ManState().Clone();
  // The source is asked anew after the copying. A copy that still leaned on the source would now
  // read 0.4 instead of 0.2.
  man_->gunYRot = 0.4f;
  man_->UpdateAimAdjustments();
  const ManVisualState& second = man_->ManState();
  const ManVisualState* const states[] = {&first, &copied, AsManState(cloned.Get())};
  for (const ManVisualState* state : states) {
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->aimAdjustments.AimIdentity());
    EXPECT_NEAR(WeaponYaw(*state), 0.2f, 1e-5f);
  }
  EXPECT_NEAR(WeaponYaw(second), 0.4f, 1e-5f);

  // The live state is about to be asked for rest, so the 0.4 end is kept as a copy of its own.
  const ManVisualState asked(second);
  man_->gunYRot = 0.0f;
  man_->UpdateAimAdjustments();
  ManVisualState between;
  // Halfway between 0.2 and 0.4 is 0.3. Neither end belongs to the present angles, which are zero
  // by now.
  first.Interpolate(*man_, asked, 0.5f, between);
  EXPECT_FALSE(between.aimAdjustments.AimIdentity());
  EXPECT_NEAR(WeaponYaw(between), 0.3f, 1e-4f);
  ManVisualState untilRest;
  // From 0.4 to rest the middle is 0.2. The result may count as the identity only when both ends
  // do, otherwise the remaining aim would be lost.
  asked.Interpolate(*man_, man_->ManState(), 0.5f, untilRest);
  EXPECT_FALSE(untilRest.aimAdjustments.AimIdentity()) << "one end aimed";
  EXPECT_NEAR(WeaponYaw(untilRest), 0.2f, 1e-4f);
}

TEST_F(ManAdjustmentsTest, ANoHunchClearsLeanAndHeadAndAHitFlinchesThemApart) {
  UseSurvivor();
  ManVisualState& state = man_->ManState();
  // A false lean and a cleared head flag are planted first, to show that a hunch of zero resets
  // them and does not merely leave them alone.
  state.leanTransform = TranslationBy(Vector3(1.0f, 0.0f, 0.0f));
  state.leanIdentity = false;
  state.aimAdjustments.SetHeadIdentity(false);
  man_->hunch = 0.0f;
  man_->UpdateHunchAdjustment();
  EXPECT_TRUE(state.leanIdentity);
  EXPECT_TRUE(state.aimAdjustments.HeadIdentity());
  EXPECT_EQ(state.leanTransform, kIdentityMatrix4);
  EXPECT_EQ(state.aimAdjustments.Head(), kIdentityMatrix4);

  man_->hunch = 1.0f;
  man_->hunchAxis = Vector3(0.0f, 1.0f, 0.0f);
  man_->UpdateHunchAdjustment();
  EXPECT_FALSE(state.leanIdentity);
  EXPECT_FALSE(state.aimAdjustments.HeadIdentity());
  // The lean's turn is kept with its sign, because the head is compared against it twice: opposite
  // to it now, and equal to it once hunchBeyond is set.
  const float lean = TurnAngleAboutY(state.leanTransform.orientation);
  EXPECT_NEAR(std::fabs(lean), 0.45f, 1e-5f);
  EXPECT_NEAR(TurnAngleAboutY(state.aimAdjustments.Head().orientation), -lean, 1e-5f) << "the head turns back";

  man_->hunchBeyond = 1;
  // In the beyond case the lean is not written at all, so the old one is cleared by hand.
  // Otherwise the check below would find the previous flinch.
  state.leanTransform = kIdentityMatrix4;
  man_->UpdateHunchAdjustment();
  EXPECT_EQ(state.leanTransform, kIdentityMatrix4) << "beyond: only the head";
  EXPECT_NEAR(TurnAngleAboutY(state.aimAdjustments.Head().orientation), lean, 1e-5f);
}

TEST_F(ManAdjustmentsTest, AVehiclesAccelerationSwaysTheBodyWithinItsLimits) {
  UseSurvivor();
  struct Step {
    Vector3 acceleration;
    float deltaT;
    float x;
  };
  // A hard push moves at most 0.05 a step and 0.15 in all; the sway then
  // decays by 1 - 2 deltaT.
  const Step steps[] = {{Vector3(100.0f, 0.0f, 0.0f), 0.1f, -0.05f},
                        {Vector3(100.0f, 0.0f, 0.0f), 0.1f, -0.09f},
                        {Vector3(1000.0f, 0.0f, 0.0f), 1.0f, -0.05f},
                        {Vector3(1000.0f, 0.0f, 0.0f), 0.1f, -0.09f},
                        {Vector3(1000.0f, 0.0f, 0.0f), 0.0f, -0.09f},  // no time: nothing
                        {Vector3(), 0.5f, 0.0f}};
  // The expected values follow if the old sway decays first and the push comes after: -0.05 times
  // 0.8 is -0.04, and another -0.05 makes -0.09. With a step of 1 s the factor 1 - 2 would be
  // negative and is held at zero, so only the new push remains. The body moves against the
  // acceleration.
  for (const Step& step : steps) {
    man_->ApplyVehicleInertia(step.acceleration, step.deltaT);
    EXPECT_NEAR(man_->inertiaOffset.x, step.x, 1e-5f) << step.deltaT;
    EXPECT_EQ(man_->ManState().inertiaTransform.position, man_->inertiaOffset);
  }
  // The last step of 0.5 s had no push and a decay factor of exactly zero, so the sway ends at the
  // identity.
  EXPECT_TRUE(man_->ManState().inertiaIdentity);
  // Without the overall limit these pushes would settle near -0.25, where a fifth of the sway lost
  // per step equals the 0.05 gained. The limit of 0.15 is reached on the fifth step.
  for (int i = 0; i < 20; ++i) man_->ApplyVehicleInertia(Vector3(100.0f, 0.0f, 0.0f), 0.1f);
  EXPECT_NEAR(man_->inertiaOffset.x, -0.15f, 1e-6f) << "held at the limit";
  EXPECT_FALSE(man_->ManState().inertiaIdentity);
}

TEST_F(ManAdjustmentsTest, ALeanMovesSixPerSecondAtMost) {
  UseSurvivor();
  man_->leanZRotWanted = 1.0f;
  // 6 per second over 0.1 s allows 0.6. The next step needs only 0.4 and lands on the wanted value
  // without overshooting. The result tells whether the lean moved.
  EXPECT_TRUE(man_->StepLean(0.1f));
  EXPECT_FLOAT_EQ(man_->leanZRot, 0.6f);
  EXPECT_TRUE(man_->StepLean(0.1f));
  EXPECT_FLOAT_EQ(man_->leanZRot, 1.0f);
  EXPECT_FALSE(man_->StepLean(0.1f)) << "reached";
  // 1.1 back in one second is well within the limit, so a single step reaches a negative lean.
  man_->leanZRotWanted = -0.1f;
  EXPECT_TRUE(man_->StepLean(1.0f));
  EXPECT_FLOAT_EQ(man_->leanZRot, -0.1f);
}

TEST_F(ManAdjustmentsTest, TheLookDirectionGivesYawAndPitch) {
  UseSurvivor();
  struct Case {
    Vector3 direction;
    float yaw;
    float pitch;
  };
  const float quarter = static_cast<float>(M_PI) / 2.0f;
  // Yaw is measured against positive x, and pitch is positive upward. Straight down has no
  // horizontal part to take a yaw from, and the yaw is then zero.
  const Case cases[] = {{Vector3(0.0f, 0.0f, 1.0f), 0.0f, 0.0f},
                        {Vector3(1.0f, 0.0f, 0.0f), -quarter, 0.0f},
                        {Vector3(0.0f, 1.0f, 1.0f), 0.0f, quarter / 2.0f},
                        {Vector3(0.0f, -1.0f, 0.0f), 0.0f, -quarter}};
  for (const Case& c : cases) {
    EXPECT_NEAR(man_->SetLookDirection(c.direction), c.pitch, 1e-6f);
    EXPECT_NEAR(man_->lookDirYaw, c.yaw, 1e-6f);
    EXPECT_NEAR(man_->lookDirPitch, c.pitch, 1e-6f);
  }
}

}  // namespace
}  // namespace man_type_test

namespace man_type_test {
namespace {

TEST_F(ManAdjustmentsTest, LookInputTurnsTheLookAndTheHeadFollowsWithinItsLimits) {
  UseSurvivor();
  // About 1.22 radians, narrower than the 90 degrees of the yaw ellipse, so a look of 2.0 is cut
  // by both limits in turn.
  const float headYawLimit = 70.0f * kDegree;  // the AI's head turn
  struct Case {
    float deltaYaw;
    float deltaPitch;
    bool turnYaw;
    bool turnPitch;
    float lookYaw;
    float lookPitch;
    float headYaw;
    float headPitch;
  };
  // A positive pitch input lowers the look, so 0.2 gives -0.2. An axis whose flag is off ignores
  // its input completely.
  const Case cases[] = {
      {0.5f, 0.2f, true, false, 0.5f, -0.2f, 0.5f, -0.2f},
      {0.5f, 0.2f, false, true, 0.0f, -0.2f, 0.0f, -0.2f},  // the pitch alone
      {0.5f, 0.2f, false, false, 0.0f, 0.0f, 0.0f, 0.0f},   // neither
      // Far round: the look goes on, the head stops on its ellipse and
      // then at its turn range.
      {2.0f, 0.0f, true, false, 2.0f, 0.0f, headYawLimit, 0.0f},
  };
  for (const Case& c : cases) {
    // The wanted look accumulates and is reset for each case. The wanted head is left over from
    // the case before, so the zeros in the third case show that it is worked out anew from the
    // look.
    man_->lookYRotWanted = man_->lookXRotWanted = 0.0f;
    man_->TurnLook(c.deltaYaw, c.deltaPitch, nullptr, c.turnYaw, c.turnPitch);
    EXPECT_NEAR(man_->lookYRotWanted, c.lookYaw, 1e-5f) << c.deltaYaw << c.turnYaw << c.turnPitch;
    EXPECT_NEAR(man_->lookXRotWanted, c.lookPitch, 1e-5f);
    EXPECT_NEAR(man_->headYRotWanted, c.headYaw, 1e-4f);
    EXPECT_NEAR(man_->headXRotWanted, c.headPitch, 1e-5f);
  }
}

TEST_F(ManAdjustmentsTest, TheHeadEllipseScalesBothAnglesBackTogether) {
  UseSurvivor();
  // The test type's head limits as an ellipse: 90 degrees of yaw, 60 of
  // pitch.
  float pitch = 60.0f * kDegree;
  float yaw = 90.0f * kDegree;
  man_->ClampToViewEllipse(pitch, yaw, true);
  // Both angles lie on their own limit, so the squares of their shares add up to 2, and dividing
  // by the root of 2 brings the pair back onto the ellipse: about 42.4 and 63.6 degrees. Their
  // ratio, and so the direction of the look, is kept.
  const float scale = std::sqrt(0.5f);
  EXPECT_NEAR(pitch, 60.0f * kDegree * scale, 1e-5f);
  EXPECT_NEAR(yaw, 90.0f * kDegree * scale, 1e-5f);
  // The squared shares add up to about 0.03, far inside the ellipse, so both angles must come back
  // unchanged.
  float insidePitch = 0.1f;
  float insideYaw = 0.2f;
  man_->ClampToViewEllipse(insidePitch, insideYaw, true);
  EXPECT_FLOAT_EQ(insidePitch, 0.1f);
  EXPECT_FLOAT_EQ(insideYaw, 0.2f);
}

}  // namespace
}  // namespace man_type_test

namespace man_type_test {
namespace {

TEST_F(ManAdjustmentsTest, TheAimAndPilotPointsFollowThePoseIntoTheGivenFrame) {
  UseSurvivor();
  const int32_t memory = model_->memoryLevel;
  ASSERT_GE(memory, 0);
  ASSERT_GE(type_->aimPointIndex, 0);
  ASSERT_GE(type_->pilotPointIndex, 0);
  const Vector3 aim = man_->AnimatePoint(memory, type_->aimPointIndex);
  const Vector3 pilot = man_->AnimatePoint(memory, type_->pilotPointIndex);
  // The two points have to differ, otherwise the fallback at the end could not be told from the
  // ordinary result.
  ASSERT_FALSE(aim == pilot);
  // The frame only shifts, so the expected points are the posed ones plus the same offset.
  const Matrix4 frame = TranslationBy(Vector3(10.0f, 0.0f, -4.0f));
  man_->UpdateAimPoints(frame);
  ExpectNearPoint(man_->ManState().aimPointPosition, aim + Vector3(10.0f, 0.0f, -4.0f), "aim point");
  ExpectNearPoint(man_->ManState().pilotPointPosition, pilot + Vector3(10.0f, 0.0f, -4.0f), "pilot point");

  // Without a pilot point the aim point stands in for it. The index belongs to the type and not to
  // the character, so it is put back straight after the call, before anything is checked.
  const int32_t pilotIndex = type_->pilotPointIndex;
  type_->pilotPointIndex = -1;
  man_->UpdateAimPoints(frame);
  type_->pilotPointIndex = pilotIndex;
  ExpectNearPoint(man_->ManState().pilotPointPosition, man_->ManState().aimPointPosition, "no pilot point");
}

}  // namespace
}  // namespace man_type_test
