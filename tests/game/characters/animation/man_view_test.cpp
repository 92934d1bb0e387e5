// A character's views and camera: the initial and limited view of each
// camera kind, the look's ellipse, the look turning toward its wanted
// angles, the idle look in a vehicle, the external camera's offset, the
// head bob's weight, the grass push and the camera direction.

#include <gtest/gtest.h>

#include <cmath>

#include "models/lod_shape.h"
#include "tests/game/characters/animation/man_view_fixture.h"
#include "tests/modelanim/skeletal/animation_fixture.h"

namespace man_view_test {
namespace {

// The camera kinds used here are 0 for inside, 1 for optics, 2 for outside and 3 for the group
// view. The inside and outside kinds draw on separate fields of the type: initFov, minFov and
// maxFov for the one, initFovExt, minFovExt and maxFovExt for the other.
TEST_F(ManViewTest, EachCameraKindStartsAndIsLimitedByItsOwnRules) {
  Ref<TestMan> man = MakeMan();
  const ObjectView inside = man->GetInitialView(0);
  EXPECT_NEAR(inside.heading, 10.0f * kDegree, 1e-6f) << "the type's initial yaw";
  EXPECT_FLOAT_EQ(inside.fieldOfView, 0.7f);
  EXPECT_FLOAT_EQ(man->GetInitialView(2).fieldOfView, 0.9f) << "the outside view's own field";
  const ObjectView optics = man->GetInitialView(1);
  EXPECT_FLOAT_EQ(optics.fieldOfView, 0.21f) << "without optics";
  EXPECT_FLOAT_EQ(optics.pitch, 0.0f);

  struct Case {
    const char* name;
    int32_t kind;
    ObjectView asked;
    ObjectView limited;
  };
  // Each view lists heading, pitch and field of view. In the first case 1.6 rad of pitch falls to
  // 85 degrees, about 1.48 rad, while the heading stays at 0.2: the angles are clamped separately,
  // not scaled together as ClampToViewEllipse does. The optics case loses both angles and gets the
  // fixed 0.21. The group view stops at 1.5, beyond the type's outside maximum of 1.2, so the
  // type's limits do not reach it.
  const Case cases[] = {
      {"inside, too wide and too high", 0, {0.2f, 1.6f, 2.0f}, {0.2f, 85.0f * kDegree, 0.85f}},
      {"inside, within", 0, {0.2f, 0.3f, 0.5f}, {0.2f, 0.3f, 0.5f}},
      {"outside, too narrow", 2, {0.0f, 0.0f, 0.1f}, {0.0f, 0.0f, 0.5f}},
      {"optics without optics", 1, {0.4f, 0.3f, 0.6f}, {0.0f, 0.0f, 0.21f}},
      {"the group view as any object's", 3, {0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 1.5f}},
  };
  for (const Case& c : cases) {
    ObjectView view = c.asked;
    man->LimitView(c.kind, view);
    EXPECT_NEAR(view.heading, c.limited.heading, 1e-5f) << c.name;
    EXPECT_NEAR(view.pitch, c.limited.pitch, 1e-5f) << c.name;
    EXPECT_NEAR(view.fieldOfView, c.limited.fieldOfView, 1e-6f) << c.name;
  }
}

// A damage of 1 kills the character. The asked field of view, 0.45, lies within the type's 0.42 to
// 0.85 and the angles within its limits too, so ordinary clamping would leave the view as it is;
// the reset to 0, 0 and 0.7 comes from being dead.
TEST_F(ManViewTest, ADeadCharacterLooksAheadWithThePlainFieldOfView) {
  Ref<TestMan> man = MakeMan();
  man->SetDamageRaw(1.0f);
  ObjectView view{0.5f, 0.4f, 0.45f};
  man->LimitView(0, view);
  EXPECT_EQ(view.heading, 0.0f);
  EXPECT_EQ(view.pitch, 0.0f);
  EXPECT_FLOAT_EQ(view.fieldOfView, 0.7f);
}

// Blind has no ViewPilot class, so there are no limits to read, and the view must fall back to
// general ones: 0.3 is raised to 0.42, and the initial field is 0.7.
TEST_F(ManViewTest, ATypeWithoutViewLimitsIsViewedAsAnyObjectNeverWithAFieldOfViewOfZero) {
  Ref<TestMan> man = MakeMan("Blind");
  ObjectView view{0.0f, 0.0f, 0.3f};
  man->LimitView(0, view);
  EXPECT_FLOAT_EQ(view.fieldOfView, 0.42f);
  EXPECT_FLOAT_EQ(man->GetInitialView(0).fieldOfView, 0.7f);
  float pitch = 1.5f;
  float yaw = 2.5f;
  // Viewer's ellipse would scale this pair back, since (2.5 / 2.618)^2 + (1.5 / 1.484)^2 is about
  // 1.93 and so above 1. Blind leaves both angles exactly as they were.
  man->ClampToViewEllipse(pitch, yaw, false);
  EXPECT_EQ(pitch, 1.5f) << "nothing limits the look";
  EXPECT_EQ(yaw, 2.5f);
}

TEST_F(ManViewTest, TheLookEllipseKeepsPointsInsideAndScalesOthersBackAlongTheirDirection) {
  Ref<TestMan> man = MakeMan();
  float pitch = 40.0f * kDegree;
  float yaw = 60.0f * kDegree;
  man->ClampToViewEllipse(pitch, yaw, false);
  EXPECT_FLOAT_EQ(pitch, 40.0f * kDegree);
  EXPECT_FLOAT_EQ(yaw, 60.0f * kDegree);

  // Each angle is just at its own limit, yet together they sum to 2, so both are divided by the
  // square root of 2: about 106 degrees of yaw and 60 of pitch. Clamping each angle separately
  // would have let this corner through.
  pitch = 85.0f * kDegree;
  yaw = 150.0f * kDegree;
  man->ClampToViewEllipse(pitch, yaw, false);
  EXPECT_NEAR(yaw / pitch, 150.0f / 85.0f, 1e-5f) << "along the same direction";
  const float onEllipse =
      std::pow(yaw / (150.0f * kDegree), 2.0f) + std::pow(pitch / (85.0f * kDegree), 2.0f);
  EXPECT_NEAR(onEllipse, 1.0f, 1e-5f);
}

// The angle to reach is the sum of the wanted look, the continuous head turn and the pan: 0.3 +
// 0.1 + 0.05 = 0.45 for yaw, and -0.2 + 0.05 = -0.15 for pitch. A step of 0.01 s at the pan's
// turning speed would cover only about 0.13 rad, so reaching 0.45 at once shows the jump.
TEST_F(ManViewTest, TheLookJumpsToItsWantedAnglesUnlessAHeadPanIsFollowed) {
  Ref<TestMan> man = MakeMan();
  man->lookYRotWanted = 0.3f;
  man->headYRotWantedCont = 0.1f;
  man->headYRotWantedPan = 0.05f;
  man->lookXRotWanted = -0.2f;
  man->headXRotWantedCont = 0.05f;
  EXPECT_TRUE(man->StepLookRotation(0.01f)) << "it moved this step";
  EXPECT_NEAR(man->lookYRot, 0.45f, 1e-6f);
  EXPECT_NEAR(man->lookXRot, -0.15f, 1e-6f);
  EXPECT_EQ(man->headYRot, man->lookYRot);
  EXPECT_EQ(man->headXRot, man->lookXRot);
  EXPECT_FALSE(man->StepLookRotation(0.01f)) << "nothing left to turn";

  // A changed pan turns at 4 pi rad/s until both angles are reached.
  man->headPanChanged = true;
  man->headYRotWantedPan = 1.05f;  // one radian more
  // The new goal is 0.3 + 0.1 + 1.05 = 1.45. One step covers 0.05 * 12.566 = 0.628 rad and ends at
  // about 1.078, so the flag must stay set for the turn to go on.
  EXPECT_TRUE(man->StepLookRotation(0.05f));
  EXPECT_NEAR(man->lookYRot, 0.45f + 0.05f * 12.566371f, 1e-5f);
  EXPECT_TRUE(man->headPanChanged);
  // The remaining 0.372 rad is less than one step, so the turn must stop at 1.45 without
  // overshooting. The bound of 10 steps makes a flag that does not clear fail the test instead of
  // looping forever.
  for (int step = 0; step < 10 && man->headPanChanged; ++step) man->StepLookRotation(0.05f);
  EXPECT_FALSE(man->headPanChanged);
  EXPECT_NEAR(man->lookYRot, 1.45f, 1e-5f);
}

// The wanted yaw equals the current one, so a living character would have no yaw to turn. The dead
// one ignores what is wanted, and its head goes to the front with its look.
TEST_F(ManViewTest, ADeadCharacterLooksBackToTheFront) {
  Ref<TestMan> man = MakeMan();
  man->lookYRot = man->headYRot = 0.6f;
  man->lookXRot = man->headXRot = -0.3f;
  man->lookYRotWanted = 0.6f;
  man->SetDamageRaw(1.0f);
  man->StepLookRotation(0.1f);
  EXPECT_EQ(man->lookYRot, 0.0f);
  EXPECT_EQ(man->lookXRot, 0.0f);
  EXPECT_EQ(man->headYRot, 0.0f);
}

// Two timers take turns. While idleLookTime runs, the wanted angles stay; once it is used up they
// go to zero and idleLookPause counts down; when the pause ends, both timers are drawn anew.
TEST_F(ManViewTest, AnIdleLookEndsThenPausesThenDrawsAnotherForAStandingCharacter) {
  Ref<TestMan> man = MakeMan();
  man->idleLookTime = 0.5f;
  man->lookYRotWanted = 0.4f;
  man->StepIdleLook(0.2f);
  EXPECT_NEAR(man->idleLookTime, 0.3f, 1e-6f);
  EXPECT_EQ(man->lookYRotWanted, 0.4f) << "still looking";

  man->idleLookTime = 0.0f;
  man->idleLookPause = 1.0f;
  man->headYRotWanted = 0.2f;
  man->StepIdleLook(0.25f);
  EXPECT_EQ(man->lookYRotWanted, 0.0f);
  EXPECT_EQ(man->headYRotWanted, 0.0f);
  EXPECT_NEAR(man->idleLookPause, 0.75f, 1e-6f);
  EXPECT_EQ(man->lookYRot, 0.0f) << "and the look follows";

  // A step of 0.25 s outlasts the 0.1 s of pause left, so this call makes the draw. The new values
  // are random, so only their ranges can be checked: 1 to 5 s of looking and 2 to 5 s of pause.
  man->idleLookPause = 0.1f;
  man->StepIdleLook(0.25f);
  EXPECT_GE(man->idleLookTime, 1.0f);
  EXPECT_LT(man->idleLookTime, 5.0f);
  EXPECT_GE(man->idleLookPause, 2.0f);
  EXPECT_LT(man->idleLookPause, 5.0f);
}

TEST_F(ManViewTest, TheExternalCameraFollowsShoulderSpeedAndStanceButTheGroupViewNeither) {
  Ref<TestMan> man = MakeMan();
  struct Case {
    const char* name;
    bool left;
    float speed;
    bool raised;
    int32_t kind;
    Vector3 offset;
  };
  // Speed blends the still and moving positions by (speed - 1) / (5 - 1), held between 0 and 1. At
  // 3 m/s that is 0.5, which gives x = 0.4, y = 1.7 and z = -2.5. On the left the still x is
  // mirrored to -0.3, but the moving position has a second triple with x = -0.7, so halfway gives
  // -0.5 and not -0.4.
  const Case cases[] = {
      {"still, right shoulder", false, 0.0f, false, 2, {0.3f, 1.6f, -2.0f}},
      {"still, left: three numbers give x negated", true, 0.0f, false, 2, {-0.3f, 1.6f, -2.0f}},
      {"at the lower bound", false, 1.0f, false, 2, {0.3f, 1.6f, -2.0f}},
      {"halfway between the bounds", false, 3.0f, false, 2, {0.4f, 1.7f, -2.5f}},
      {"halfway, left", true, 3.0f, false, 2, {-0.5f, 1.7f, -2.5f}},
      {"beyond the upper bound", false, 9.0f, false, 2, {0.5f, 1.8f, -3.0f}},
      {"raised, still, without a weapon in the hands", false, 0.0f, true, 2, {0.2f, 1.5f, -1.0f}},
      {"the group view", true, 3.0f, true, 3, {0.0f, 12.0f, -20.0f}},
  };
  // The raised position is used only for the character the world's camera is on, so this must be
  // set before the raised case runs.
  world_.camera = man.Get();
  // One character serves all the cases, so every pass sets shoulder, speed and stance again;
  // otherwise a case would inherit them from the one before.
  for (const Case& c : cases) {
    man->cameraLeftShoulder = c.left;
    man->ManState().SetSpeed(Vector3(0.0f, 0.0f, c.speed));
    man->weaponRaised = c.raised;
    float topZoom = 0.0f;
    const Vector3 offset = man->GetExtCameraPosition(c.kind, &topZoom);
    EXPECT_NEAR(offset.x, c.offset.x, 1e-5f) << c.name;
    EXPECT_NEAR(offset.y, c.offset.y, 1e-5f) << c.name;
    EXPECT_NEAR(offset.z, c.offset.z, 1e-5f) << c.name;
    EXPECT_FLOAT_EQ(topZoom, 0.4f) << c.name;
  }
  // With the camera on no one, the raised character gets the still position's z of -2 instead of
  // the raised -1. The null second argument shows that the top zoom is optional.
  world_.camera = nullptr;
  man->weaponRaised = true;
  man->cameraLeftShoulder = false;
  man->ManState().SetSpeed(Vector3());
  EXPECT_FLOAT_EQ(man->GetExtCameraPosition(2, nullptr).z, -2.0f)
      << "raised only counts for the camera's character";
}

TEST(ManHeadBob, TheWeightFollowsStrengthOptionAndTheModeSetting) {
  struct Case {
    const char* name;
    float strength;
    int32_t mode;
    float speed;
    float option;
    int32_t setting;
    float weight;
    int32_t modeAfter;
  };
  // With setting 7 the weight is strength times option, 0.5 * 0.6 = 0.3, capped at 1. A negative
  // strength counts by its size alone, so -0.4 gives 0.4 and not 0.04. Setting 6 raises 0.2 to 1
  // but leaves 0 at 0, while setting 4 gives 1 even without strength.
  const Case cases[] = {
      {"strength times the option", 0.5f, 2, 1.0f, 0.6f, 7, 0.3f, 2},
      {"a negative strength ignores the option", -0.4f, 2, 1.0f, 0.1f, 7, 0.4f, 2},
      {"clamped to one", 3.0f, 2, 1.0f, 1.0f, 7, 1.0f, 2},
      {"an instant move does not bob", 0.5f, 2, 2e9f, 1.0f, 7, 0.0f, 2},
      {"an instant move that follows the head still does", 0.5f, 1, 2e9f, 1.0f, 7, 0.5f, 1},
      {"setting 6: any bob is full", 0.2f, 3, 1.0f, 1.0f, 6, 1.0f, 3},
      {"setting 6: no strength, no bob", 0.0f, 3, 1.0f, 1.0f, 6, 0.0f, 3},
      {"setting 4 forces its mode", 0.0f, 2, 1.0f, 1.0f, 4, 1.0f, 4},
      {"setting 0 turns it off", 1.0f, 2, 1.0f, 1.0f, 0, 0.0f, 0},
  };
  for (const Case& c : cases) {
    // HeadBobWeight may overwrite the mode it is given, as settings 4 and 0 do, so it gets a copy
    // that can be compared afterwards.
    int32_t mode = c.mode;
    EXPECT_NEAR(Man::HeadBobWeight(c.strength, mode, c.speed, c.option, c.setting), c.weight, 1e-6f)
        << c.name;
    EXPECT_EQ(mode, c.modeAfter) << c.name;
  }
}

TEST_F(ManViewTest, TheGrassIsPushedFullyNearTheBodyLessTowardItsEdgeAndNotBeyond) {
  Ref<TestMan> man = MakeMan();
  // Distances are measured from this aim point. Every position below shares its height of 1, so
  // only the ground distance matters.
  man->ManState().aimPointPosition = Vector3(0.0f, 1.0f, 0.0f);
  struct Case {
    const char* name;
    Vector3 position;
    float radius;
    float weight;
  };
  // The body faces +z; sideways distances count double.
  const Case cases[] = {
      {"at the body", {0.0f, 1.0f, 0.1f}, 0.0f, 1.0f},
      {"0.4 m ahead", {0.0f, 1.0f, 0.4f}, 0.0f, 1.0f},
      {"0.75 m ahead", {0.0f, 1.0f, 0.75f}, 0.0f, 0.5f},
      {"0.4 m aside, which counts 0.8", {0.4f, 1.0f, 0.0f}, 0.0f, 0.4f},
      {"0.6 m aside", {0.6f, 1.0f, 0.0f}, 0.0f, 0.0f},
      {"1.2 m ahead with a reach of 0.5, 0.7 m past it", {0.0f, 1.0f, 1.2f}, 0.5f, 0.6f},
      {"2.6 m ahead with a reach of 0.5", {0.0f, 1.0f, 2.6f}, 0.5f, 0.0f},
  };
  // The weight is (1 - distance) / 0.5, held between 0 and 1: full up to 0.5 m and gone at 1 m. So
  // 0.75 m gives 0.5, and 0.4 m aside counts as 0.8 and gives 0.4. A radius is subtracted first:
  // 1.2 - 0.5 = 0.7 gives 0.6.
  for (const Case& c : cases) {
    // Both start at 1 so that the zeros checked below prove the call wrote them. The returned
    // weight and the push are separate results: the weight can be 1 while the push is zero.
    float x = 1.0f;
    float z = 1.0f;
    EXPECT_NEAR(man->GetClutterPush(x, z, c.position, c.radius), c.weight, 1e-5f) << c.name;
    EXPECT_EQ(x, 0.0f) << c.name << ": no move on land, no push";
    EXPECT_EQ(z, 0.0f) << c.name;
  }
}

TEST_F(ManViewTest, TheCameraLooksAlongTheBodysTurnAndTheLook) {
  Ref<TestMan> man = MakeMan();
  Matrix4 frame = kIdentityMatrix4;
  frame.orientation.SetRotationY(1.5707964f);
  man->ManState().SetTransform(frame);
  const Vector3 direction = man->GetCameraDirection(man->ManState());
  const Vector3 expected = frame.orientation.Direction();
  EXPECT_NEAR(direction.x, expected.x, 1e-5f);
  EXPECT_NEAR(direction.z, expected.z, 1e-5f);
  // The body is still turned by a quarter, which would move a point given in its own axes. The
  // point comes back exactly as stored, so it is not transformed again.
  man->ManState().pilotPointPosition = Vector3(1.0f, 1.7f, 2.0f);
  const Vector3 point = man->GetCameraPoint(man->ManState());
  EXPECT_EQ(point, Vector3(1.0f, 1.7f, 2.0f)) << "a free character's pilot point";
}

// The look turns about x and the body's aim about y. Turns about different axes do not commute, so
// multiplying them in the wrong order would fail here. The frame's own turn and offset show
// whether a result is in the world or relative to the body.
TEST_F(ManViewTest, TheCameraSitsAtTheAnimatedPilotPointAndTurnsWithTheLookOverTheBodysAim) {
  Ref<TestMan> man = MakeMan();
  const LODShape* const model = man->GetShape();
  // The model is dereferenced and the index used below, so the test has to stop here if either is
  // absent.
  ASSERT_NE(model, nullptr);
  ASSERT_GE(man->Type().pilotPointIndex, 0);
  Matrix4 frame = kIdentityMatrix4;
  frame.orientation.SetRotationY(0.5f);
  frame.position = Vector3(10.0f, 2.0f, -4.0f);
  ManVisualState& state = man->ManState();
  state.SetTransform(frame);
  Matrix4 look = kIdentityMatrix4;
  look.orientation.SetRotationX(0.3f);
  state.aimAdjustments.SetLook(look);
  Matrix4 body = kIdentityMatrix4;
  body.orientation.SetRotationY(0.2f);
  state.aimAdjustments.SetAimBody(body);

  const Matrix4 camera = man->GetCameraTransform(0);
  const Vector3 pilot = man->AnimatePoint(model->memoryLevel, man->Type().pilotPointIndex);
  const Vector3 expectedPosition = frame.TransformPoint(pilot);
  EXPECT_NEAR(camera.position.x, expectedPosition.x, 1e-4f);
  EXPECT_NEAR(camera.position.y, expectedPosition.y, 1e-4f);
  EXPECT_NEAR(camera.position.z, expectedPosition.z, 1e-4f);
  // No move bobs the head: the look over the body's aim.
  const Matrix3 expected =
      frame.orientation * (state.aimAdjustments.Look().orientation * state.aimAdjustments.AimBody().orientation);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(camera.orientation.m[i], expected.m[i], 1e-4f) << i;

  // Unlike GetCameraTransform, this orientation is relative to the body: the frame's 0.5 rad is
  // not in it. With the last argument false the look drops out as well, leaving the aim of the
  // body.
  const Matrix3 withoutLook = man->GetCameraOrientation(state, 0, false);
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(withoutLook.m[i], state.aimAdjustments.AimBody().orientation.m[i], 1e-4f) << i;

  // Without a weapon the weapon view is the pilot point along the aim.
  const Matrix4 weaponView = man->GetWeaponCameraTransform(state, WeaponModePtr());
  // The weapon view is also relative to the body, so its position is compared with the pilot point
  // before the frame is applied.
  EXPECT_NEAR((weaponView.position - pilot).Size(), 0.0f, 1e-4f);
  const Matrix3 aim = state.aimAdjustments.AimBody().orientation * state.aimAdjustments.Aim().orientation;
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(weaponView.orientation.m[i], aim.m[i], 1e-4f) << i;
}

// The head nods about x through a cycle: 0.2 rad at its first phase, 0.6
// halfway and 0.4 at its last.
std::string NoddingHead() {
  animation_test::SourceFile source({"head"});
  // The first and last angles differ on purpose: with equal ends, taking away the line between
  // them would be the same as taking away the first phase, and modes 2 and 3 could not be told
  // apart.
  for (const auto& [time, angle] : {std::pair{0.0f, 0.2f}, std::pair{0.5f, 0.6f}, std::pair{1.0f, 0.4f}}) {
    Matrix4 nod = kIdentityMatrix4;
    nod.orientation.SetRotationX(angle);
    source.Phase(time, {nod});
  }
  return source.Bytes();
}

// The turn about x of an orientation whose other axes stay put.
float PitchOf(const Matrix3& m) { return std::atan2(-m.Direction().y, m.Direction().z); }

// Unlooped standing moves that nod the head, fully bobbed, one per mode:
// "Nod1" follows the head, "Nod2" and "Nod3" are aligned.
class ManHeadBobTest : public ManViewTest {
 protected:
  // The negative strength of -1 gives a full bob whatever the player's option is. Without looping,
  // phase 1 stays the end of the move, with its own angle of 0.4, and does not wrap to the 0.2 of
  // the start.
  ManHeadBobTest() {
    animations_.sources["nod.rtm"] = NoddingHead();
    std::string states = "class Stand: Default {};";
    for (const char* mode : {"1", "2", "3"}) {
      states += std::string(" class Nod") + mode + ": Default { file = \"nod.rtm\"; looped = 0; headBobStrength = -1; headBobMode = " +
                mode + "; };";
    }
    UseMen(kViewerClass, "", states);
  }
  // Poses the character directly, without simulating: the primary move gets the whole weight, so
  // no other move blends in, and its time is the phase. The look is left out and the body's aim is
  // untouched, so the pitch that remains is the bob.
  float BobAt(TestMan& man, int32_t mode, float phase) {
    ManVisualState& state = man.ManState();
    state.movesState.primary.move = man.Type().moveType->GetMoveId(("Nod" + std::to_string(mode)).c_str());
    state.movesState.primaryFactor = 1.0f;
    state.movesState.primary.time = phase;
    return PitchOf(man.GetCameraOrientation(state, 0, false));
  }
};

TEST_F(ManHeadBobTest, AnAlignedMoveBobsOnlyAboutWhereItsCycleCarriesTheHead) {
  struct Case {
    const char* name;
    int32_t mode;
    float phase;
    float bob;
  };
  // Unaligned, the head's own turn; the begin/end mode takes away the turn
  // drawn from 0.2 to 0.4; the begin mode the 0.2 of the first phase.
  const Case cases[] = {{"unaligned halfway", 1, 0.5f, 0.6f},     {"begin/end at the start", 2, 0.0f, 0.0f},
                        {"begin/end halfway", 2, 0.5f, 0.3f},     {"begin/end at the end", 2, 1.0f, 0.0f},
                        {"begin at the start", 3, 0.0f, 0.0f},    {"begin halfway", 3, 0.5f, 0.4f},
                        {"begin at the end", 3, 1.0f, 0.2f}};
  Ref<TestMan> man = MakeMan();
  // Without a head bone there would be nothing to bob, and the three cases that expect 0 could
  // pass for the wrong reason.
  ASSERT_GE(man->Type().boneHeadIndex, 0);
  for (const Case& c : cases) {
    // Only the size of the bob is compared, not its sign. The tolerance of 0.02 is well below 0.1,
    // the smallest gap between two different expected values.
    EXPECT_NEAR(std::fabs(BobAt(*man, c.mode, c.phase)), c.bob, 0.02f) << c.name;
  }
}

}  // namespace
}  // namespace man_view_test
