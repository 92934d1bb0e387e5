/*
 * Checks how camera profiles are read from config text and how the first-person and third-person
 * cameras behave with them. A test body is wrapped in a class named Cam, parsed into file_ and
 * handed to the profile; since the name is the same each time, a test that loads again clears
 * file_ first. The camera tests build on two profiles loaded in SetUp and on a subject whose aim
 * values they change, then call OnUpdate directly, without a camera stack. Angles are written in
 * degrees in the config and are radians everywhere in the cameras.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "game/characters/player/vorn_player_camera_profile.h"
#include "tests/animation/animation_test_log.h"

namespace {

constexpr float kCamTestDegree = std::numbers::pi_v<float> / 180.0f;
constexpr const char* kCamTestOffsets = "localOffset[] = {0, 0, 0}; globalOffset[] = {0, 0, 0}; viewOffset[] = {0, 0, 0};";
constexpr const char* kCamTestShoulders = "offsetL[] = {0, 0, 0}; offsetR[] = {0, 0, 0};";

class CameraProfileTest : public ::testing::Test {
 protected:
  // The class "Cam" of the body, read into the profile.
  bool Load(VornPlayerCameraProfile& profile, const std::string& body) {
    const std::string text = "class Cam {\n" + body + "\n};\n";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    EXPECT_EQ(file_.ParseStream(in), LSOK) << text;
    const ParamEntryPtr cls = file_.FindEntry("Cam");
    // The ASSERT macros return void and cannot be used in a function that returns bool, so a
    // missing class is reported by EXPECT and followed by an explicit return.
    EXPECT_TRUE(cls);
    if (!cls) return false;
    // The lookup stands in for a skeleton with a single bone: "head" is 7 and other names give -1.
    return profile.Load(*cls, [](std::string_view bone) { return bone == "head" ? 7 : -1; });
  }

  zrn::animation_test::LogLines log_;
  ParamFile file_;
};

TEST_F(CameraProfileTest, AnglesDefaultInDegreesAndAreKeptInRadians) {
  VornPlayerCameraProfile_Cam1st profile(0);
  ASSERT_TRUE(Load(profile, std::string("angleUp = 30; bone = \"head\";") + kCamTestOffsets));
  // angleDown is left out of the body, so this is its default of -85 degrees: -85 * pi / 180 =
  // -1.4835. Left and right default to a half turn each way.
  EXPECT_NEAR(profile.AngleDown(), -1.4835f, 1e-4f);
  EXPECT_NEAR(profile.AngleUp(), 30.0f * kCamTestDegree, 1e-6f);
  EXPECT_NEAR(profile.AngleLeft(), -std::numbers::pi_v<float>, 1e-6f);
  EXPECT_NEAR(profile.AngleRight(), std::numbers::pi_v<float>, 1e-6f);
  EXPECT_EQ(profile.Name(), "Cam");
  EXPECT_EQ(profile.BoneIndex(), 7);
  EXPECT_EQ(profile.CameraId(), 0);
}

TEST_F(CameraProfileTest, OffsetsAreRequiredArraysOfThree) {
  struct Case {
    const char* body;
    bool loads;
  };
  for (const Case& c : {Case{"localOffset[] = {1, 2, 3}; globalOffset[] = {0, 0, 0}; viewOffset[] = {0, 0, 0};", true},
                        Case{"globalOffset[] = {0, 0, 0}; viewOffset[] = {0, 0, 0};", false},
                        Case{"localOffset[] = {1, 2}; globalOffset[] = {0, 0, 0}; viewOffset[] = {0, 0, 0};", false},
                        Case{"localOffset = 1; globalOffset[] = {0, 0, 0}; viewOffset[] = {0, 0, 0};", false}}) {
    SCOPED_TRACE(c.body);
    file_.Clear();
    VornPlayerCameraProfile_Cam1st profile(0);
    // A missing offset, one with two elements and a plain number all fail the load with the same
    // message, so a profile never loads with a partly filled offset.
    EXPECT_EQ(Load(profile, c.body), c.loads);
    if (c.loads) {
      EXPECT_EQ(profile.LocalOffset(), (Vector3{1.0f, 2.0f, 3.0f}));
    } else {
      EXPECT_EQ(log_.Count("\"localOffset\" must be an array of three"), 1u);
    }
    // Cleared so that the count of 1 in the next case covers that case alone.
    log_.Lines().clear();
  }
  VornPlayerCameraProfile_Cam1st noBone(0);
  file_.Clear();
  ASSERT_TRUE(Load(noBone, kCamTestOffsets));
  // The bone is optional, unlike the offsets: without it the load succeeds and the index stays -1.
  EXPECT_EQ(noBone.BoneIndex(), -1);
}

TEST_F(CameraProfileTest, DistanceTableNeedsTwoArraysOfOneSizeBelowSixteen) {
  std::string sixteen;
  // Builds "0, 1, ..., 15", sixteen values and so the smallest table that is too large; fifteen is
  // the most allowed.
  for (int32_t i = 0; i < 16; ++i) sixteen += (i == 0 ? "" : ", ") + std::to_string(i);
  struct Case {
    std::string tables;
    int32_t count;
    size_t said;
  };
  // Two arrays that disagree in size or are too long leave the table empty and log one line. An
  // array without its partner also leaves it empty, but nothing is logged.
  const Case cases[] = {
      {"distanceUDAngles[] = {0, 45}; distanceUD[] = {2, 4};", 2, 0},
      {"distanceUDAngles[] = {0, 45}; distanceUD[] = {2};", 0, 1},
      {"distanceUDAngles[] = {" + sixteen + "}; distanceUD[] = {" + sixteen + "};", 0, 1},
      {"distanceUD[] = {2, 4};", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tables);
    file_.Clear();
    log_.Lines().clear();
    VornPlayerCameraProfile_Cam3rd profile(1);
    // A bad distance table does not fail the load, it only costs the table. The switch time
    // checked below is absent from the body, so 0.3 s is its default.
    EXPECT_TRUE(Load(profile, c.tables + kCamTestOffsets + kCamTestShoulders));
    EXPECT_EQ(profile.DistanceTable().count, c.count);
    EXPECT_EQ(log_.Count("distanceUDAngles && distanceUD must have same cardinality and must be below 16"), c.said);
    EXPECT_FLOAT_EQ(profile.ShoulderSwitchTime(), 0.3f);
  }
}

// A character standing still, its head bone raised by 1.6 m.
class StillCameraSubject final : public VornPlayerCameraSubject {
 public:
  float AimPitchChange() const override { return pitchChange; }
  float AimYawChange() const override { return yawChange; }
  bool FreeLook() const override { return freeLook; }
  Matrix4 BoneTransform(int32_t bone) const override {
    Matrix4 transform = kIdentityMatrix4;
    // 7 is the index the fixture's lookup gives to "head"; other indices get the identity.
    if (bone == 7) transform.position = {0.0f, 1.6f, 0.0f};
    return transform;
  }

  float pitchChange = 0.0f;
  float yawChange = 0.0f;
  bool freeLook = false;
};

class NativeCameraTest : public CameraProfileTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Load(first_, std::string("bone = \"head\"; angleUp = 60;") + kCamTestOffsets));
    file_.Clear();
    // The table maps a pitch of 0 degrees to 2 m and 45 degrees to 4 m, and the shoulders sit 0.5
    // to either side. The expected numbers of the third-person tests come from these values.
    ASSERT_TRUE(Load(third_, std::string("distanceUDAngles[] = {0, 45}; distanceUD[] = {2, 4};"
                                         "offsetL[] = {-0.5, 0, 0}; offsetR[] = {0.5, 0, 0};") +
                                 kCamTestOffsets));
  }

  // The cameras read the subject at each update, so a test may change its fields after the camera
  // is built.
  StillCameraSubject subject_;
  VornPlayerCameraProfile_Cam1st first_{0};
  VornPlayerCameraProfile_Cam3rd third_{1};
};

TEST_F(NativeCameraTest, FirstPersonAfterThirdTakesOnlyThePitch) {
  VornPlayerCamera_Cam3rd previous(third_, subject_);
  previous.SetAngles(0.3f, 0.7f);
  VornPlayerCamera_Cam1st camera(first_, subject_);
  camera.SetAngles(0.0f, -0.2f);
  // The pitch of 0.3 is taken over from the third-person camera, while the yaw stays at the
  // camera's own -0.2 instead of the previous 0.7. In the other direction, below, both angles are
  // taken.
  camera.OnActivate(&previous, {});
  EXPECT_FLOAT_EQ(camera.Pitch(), 0.3f);
  EXPECT_FLOAT_EQ(camera.Yaw(), -0.2f);

  VornPlayerCamera_Cam3rd third(third_, subject_);
  third.OnActivate(&camera, {});
  EXPECT_FLOAT_EQ(third.Pitch(), 0.3f);
  EXPECT_FLOAT_EQ(third.Yaw(), -0.2f);
  EXPECT_EQ(third.Id(), 1);
}

TEST_F(NativeCameraTest, YawEasesBackWithoutFreeLookWhateverTheFrame) {
  for (const float dt : {0.016f, 0.5f}) {
    SCOPED_TRACE(dt);
    VornPlayerCamera_Cam1st camera(first_, subject_);
    camera.SetAngles(0.0f, 1.0f);
    VornPlayerCamera::SCameraResult result;
    camera.OnUpdate(dt, result);
    // Each update keeps nine tenths of the yaw, 1 to 0.9 to 0.81, and the time step plays no part:
    // 0.016 s and 0.5 s give the same numbers.
    EXPECT_NEAR(camera.Yaw(), 0.9f, 1e-6f);
    camera.OnUpdate(dt, result);
    EXPECT_NEAR(camera.Yaw(), 0.81f, 1e-6f);
  }
}

TEST_F(NativeCameraTest, AimChangesAreClampedToTheProfile) {
  VornPlayerCamera_Cam1st camera(first_, subject_);
  VornPlayerCamera::SCameraResult result;
  subject_.pitchChange = 2.0f;
  subject_.freeLook = true;
  subject_.yawChange = 4.0f;
  // Pitch goes from 0 to 2 rad, about 115 degrees, and is held at angleUp, 60 degrees. The yaw
  // change counts with the opposite sign: 0 - 4 = -4, held at -pi.
  camera.OnUpdate(0.016f, result);
  EXPECT_NEAR(camera.Pitch(), 60.0f * kCamTestDegree, 1e-6f);
  EXPECT_NEAR(camera.Yaw(), -std::numbers::pi_v<float>, 1e-6f);
  // The first-person pivot is the head bone, the camera looks up the pitch.
  EXPECT_NEAR(result.transform.position.y, 1.6f, 1e-6f);
  EXPECT_NEAR(result.transform.orientation.Direction().y, std::sin(60.0f * kCamTestDegree), 1e-5f);
  // The pitch carries over from one update to the next, so a not-a-number let in once would spoil
  // all later frames.
  subject_.pitchChange = std::nanf("");
  camera.OnUpdate(0.016f, result);
  EXPECT_TRUE(std::isfinite(camera.Pitch()));
}

TEST_F(NativeCameraTest, ThirdPersonDistanceFollowsThePitchThroughTheTable) {
  struct Case {
    float pitchDegrees;
    float distance;
  };
  // 22.5 degrees is halfway between the knots, where the eased weight is 0.5: 2 + 0.5 * 2 = 3.
  // Beyond either end the distance stays that of the nearest knot.
  for (const Case& c : {Case{22.5f, 3.0f}, Case{50.0f, 4.0f}, Case{-10.0f, 2.0f}}) {
    SCOPED_TRACE(c.pitchDegrees);
    VornPlayerCamera_Cam3rd camera(third_, subject_);
    camera.SetAngles(c.pitchDegrees * kCamTestDegree, 0.0f);
    VornPlayerCamera::SCameraResult result;
    camera.OnUpdate(0.016f, result);
    EXPECT_NEAR(result.distance, c.distance, 1e-5f);
  }
}

TEST_F(NativeCameraTest, ShoulderMoveTakesTheSwitchTime) {
  VornPlayerCamera_Cam3rd camera(third_, subject_);
  VornPlayerCamera::SCameraResult result;
  camera.SetShoulderTarget(-1.0f);
  // 60 steps of 0.01 s are 0.6 s, twice the switch time, so the shoulder is certain to have
  // arrived on the left before the timed move starts.
  for (int32_t i = 0; i < 60; ++i) camera.OnUpdate(0.01f, result);
  ASSERT_FLOAT_EQ(camera.ShoulderPosition(), -1.0f);
  EXPECT_NEAR(result.transform.position.x, -0.5f, 1e-5f);
  camera.SetShoulderTarget(1.0f);
  int32_t steps = 0;
  // The cap on steps makes a shoulder that never arrives fail the test rather than hang it.
  while (camera.ShoulderPosition() < 1.0f && steps < 1000) {
    camera.OnUpdate(0.01f, result);
    ++steps;
  }
  // The whole way from -1 to 1 takes the 0.3 s switch time, 30 steps of 0.01 s; one step either
  // way is left for rounding.
  EXPECT_NEAR(steps, 30, 1);
  EXPECT_NEAR(result.transform.position.x, 0.5f, 1e-5f);
}

}  // namespace

namespace {

TEST_F(NativeCameraTest, LimitsGivenTheWrongWayRoundHoldTheLowerOne) {
  VornPlayerCameraProfile_Cam1st reversed(0);
  file_.Clear();
  ASSERT_TRUE(Load(reversed, std::string("angleDown = 30; angleUp = -30;") + kCamTestOffsets));
  VornPlayerCamera_Cam1st camera(reversed, subject_);
  VornPlayerCamera::SCameraResult result;
  for (const float change : {1.0f, -1.0f}) {
    subject_.pitchChange = change;
    camera.OnUpdate(0.016f, result);
    // The first change of 1 rad, about 57 degrees, ends at 30. The second would lead to about -27,
    // which lies between the two limits, yet the pitch stays at angleDown.
    EXPECT_NEAR(camera.Pitch(), 30.0f * kCamTestDegree, 1e-6f);
  }
}

}  // namespace
