/*
 * Checks the stack that owns a character's cameras and blends their results, and the geometry and
 * curve helpers the cameras use. The fixture pushes cameras that return fixed values and write
 * their activation and destruction to a shared journal, so both the blended result and the order
 * of events can be compared. A push activates the new camera against the old top before anything
 * is released; Update then advances the blends and writes the combined result. Cameras that a
 * finished blend has covered go at the start of a later Update, not in the one that completes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "game/characters/player/vorn_player_camera.h"
#include "game/characters/player/vorn_player_camera_stack.h"

namespace {

// What the fixture cameras saw, shared by every camera of one test.
struct CameraStackJournal {
  std::vector<std::string> lines;
};

// A camera that always answers the same result and says what happens to it.
class JournalCamera final : public VornPlayerCamera {
 public:
  JournalCamera(int32_t id, CameraStackJournal& journal, float fov, Vector3 position = {},
                float yaw = 0.0f)
      : VornPlayerCamera(id), journal_(journal), fov_(fov), position_(position), yaw_(yaw) {}
  // The stack owns the cameras through unique_ptr, so the destructor marks the moment of release.
  ~JournalCamera() override { journal_.lines.push_back("release " + std::to_string(Id())); }

  void OnActivate(const VornPlayerCamera* previous, const SCameraResult&) override {
    // The previous camera must still be alive here: reading its id is what
    // a use after release would trip over.
    journal_.lines.push_back("activate " + std::to_string(Id()) + " after " +
                             (previous == nullptr ? std::string("none") : std::to_string(previous->Id())));
  }
  void OnUpdate(float, SCameraResult& result) override {
    result.fov = fov_;
    // Derived from the field of view so that one argument gives two blended values to check: 100
    // also means a distance of 10.
    result.distance = fov_ / 10.0f;
    result.transform.position = position_;
    result.transform.orientation.SetRotationY(yaw_);
  }

 private:
  CameraStackJournal& journal_;
  float fov_;
  Vector3 position_;
  float yaw_;
};

class CameraStackTest : public ::testing::Test {
 protected:
  void Push(int32_t id, float blend, float fov = 0.0f, Vector3 position = {}, float yaw = 0.0f) {
    stack_.Push(std::make_unique<JournalCamera>(id, journal_, fov, position, yaw), blend, result_);
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < stack_.Count(); ++i) ids.push_back(stack_.At(i)->Id());
    return ids;
  }
  void Update(float dt) { stack_.Update(dt, result_, own_); }

  // Declared before the stack and therefore destroyed after it: cameras still on the stack write
  // their release line from the destructor.
  CameraStackJournal journal_;
  VornPlayerCameraStack stack_;
  VornPlayerCamera::SCameraResult result_;
  Matrix4 own_ = kIdentityMatrix4;
};

TEST_F(CameraStackTest, PushWithoutBlendEmptiesTheStackAndTheNewCameraIsAlone) {
  Push(1, 0.3f, 10.0f);
  Push(2, 0.3f, 20.0f);
  Push(3, 0.0f, 30.0f);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{3}));
  // Released once the new one is activated, which still sees the old top.
  EXPECT_EQ(journal_.lines, (std::vector<std::string>{"activate 1 after none", "activate 2 after 1",
                                                      "activate 3 after 2", "release 1", "release 2"}));
  Update(0.016f);
  EXPECT_FLOAT_EQ(result_.fov, 30.0f);
}

TEST_F(CameraStackTest, NotANumberBlendCountsAsNone) {
  Push(1, 0.3f);
  // Not-a-number compares false with everything, so a plain test for zero or less would miss it.
  // It has to act like 0: camera 1 goes and the result is 40 at once.
  Push(2, std::nanf(""), 40.0f);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2}));
  Update(0.016f);
  EXPECT_FLOAT_EQ(result_.fov, 40.0f);
}

TEST_F(CameraStackTest, FifthPushDropsTheOldestAndKeepsTheOrder) {
  for (int32_t id = 1; id <= 5; ++id) Push(id, 0.3f);
  // Four cameras is the limit. In the journal, entries 0 to 3 are the first four activations, so 4
  // and 5 show that the fifth is activated before the oldest is released.
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3, 4, 5}));
  EXPECT_EQ(journal_.lines.at(4), "activate 5 after 4");
  EXPECT_EQ(journal_.lines.at(5), "release 1");
  EXPECT_EQ(stack_.Current()->Id(), 5);
}

TEST_F(CameraStackTest, NothingToPushKeepsTheCurrentCamera) {
  Push(1, 0.3f);
  // A blend of 0 with a real camera would empty the stack; with null nothing is touched.
  stack_.Push(nullptr, 0.0f, result_);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1}));
}

TEST_F(CameraStackTest, CamerasBelowAreReleasedTheUpdateAfterTheNewestHasBlendedIn) {
  Push(1, 0.3f, 0.0f);
  Push(2, 0.3f, 10.0f);
  Push(3, 0.3f, 20.0f);
  // Half of the 0.3 s blend. With both blends halfway the field of view goes from 0 to 5 and from
  // there to 12.5, inside the bounds below.
  Update(0.15f);
  // The middle one still contributes while the newest blends in.
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_GT(result_.fov, 5.0f);
  EXPECT_LT(result_.fov, 15.0f);
  // The blend is now complete and the result is purely the newest camera's, but the two below are
  // still held until the next update.
  Update(0.15f);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_FLOAT_EQ(result_.fov, 20.0f);
  Update(0.016f);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{3}));
  EXPECT_FLOAT_EQ(result_.fov, 20.0f);
}

TEST_F(CameraStackTest, BlendWeightFollowsTheEasedProgress) {
  struct Case {
    float elapsed;
    float weight;
  };
  // The weight is 3t^2 - 2t^3. For t = 0.25 that is 0.1875 - 0.03125 = 0.15625, which gives a
  // field of view of 15.625, a distance of 1.5625 and a height of 1.25.
  for (const Case& c : {Case{0.25f, 0.15625f}, Case{0.5f, 0.5f}, Case{1.0f, 1.0f}}) {
    SCOPED_TRACE(c.elapsed);
    stack_.Clear();
    Push(1, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f});
    Push(2, 1.0f, 100.0f, {0.0f, 8.0f, 0.0f});
    Update(c.elapsed);
    EXPECT_NEAR(result_.fov, 100.0f * c.weight, 1e-4f);
    EXPECT_NEAR(result_.distance, 10.0f * c.weight, 1e-5f);
    EXPECT_NEAR(result_.transform.position.y, 8.0f * c.weight, 1e-5f);
  }
}

TEST_F(CameraStackTest, OrientationBlendsAlongTheArc) {
  const float quarter = std::numbers::pi_v<float> / 2.0f;
  Push(1, 0.0f, 0.0f, {}, 0.0f);
  Push(2, 1.0f, 0.0f, {}, quarter);
  Update(0.5f);
  Matrix3 half;
  half.SetRotationY(quarter / 2.0f);
  // Halfway must be a true 45 degree turn. Averaging the matrices element by element would give
  // 0.5 on the diagonal where cos 45 is 0.7071, and the axes would no longer have length 1.
  for (int32_t k = 0; k < 9; ++k) EXPECT_NEAR(result_.transform.orientation.m[k], half.m[k], 1e-4f) << k;
  Update(0.5f);
  Matrix3 full;
  full.SetRotationY(quarter);
  for (int32_t k = 0; k < 9; ++k) EXPECT_NEAR(result_.transform.orientation.m[k], full.m[k], 1e-4f) << k;
}

TEST_F(CameraStackTest, WithoutCameraTheResultTakesTheCharactersOwnTransform) {
  own_.position = {1.0f, 2.0f, 3.0f};
  // Filled with other values first, so the test shows that the update overwrites the old
  // transform.
  result_.transform.position = {9.0f, 9.0f, 9.0f};
  Update(0.016f);
  EXPECT_EQ(result_.transform, own_);
  EXPECT_EQ(stack_.Current(), nullptr);
}

TEST_F(CameraStackTest, ClearReleasesEveryCamera) {
  Push(1, 0.3f);
  Push(2, 0.3f);
  stack_.Clear();
  EXPECT_EQ(stack_.Count(), 0);
  EXPECT_EQ(stack_.Current(), nullptr);
  // Release runs from the bottom up: the newest camera is the last to go.
  EXPECT_EQ(journal_.lines.back(), "release 2");
}

TEST(CameraResult, EngineTransformSitsBehindAlongTheDirection) {
  VornPlayerCamera::SCameraResult result;
  result.transform.orientation.SetRotationY(std::numbers::pi_v<float> / 2.0f);
  result.transform.position = {1.0f, 1.5f, 0.0f};
  result.distance = 2.0f;
  const Vector3 direction = result.transform.orientation.Direction();
  const Matrix4 camera = result.CameraTransform();
  // The result's position is the pivot; the engine camera stands distance metres back from it
  // against the view direction and keeps the same orientation.
  EXPECT_NEAR(camera.position.x, 1.0f - 2.0f * direction.x, 1e-5f);
  EXPECT_NEAR(camera.position.z, -2.0f * direction.z, 1e-5f);
  EXPECT_EQ(camera.orientation, result.transform.orientation);

  Matrix3 character;
  character.SetRotationY(std::numbers::pi_v<float>);
  const Vector3 world = result.WorldDirection(character);
  // The result's direction is relative to the character. A half turn of the character about Y
  // flips x and z.
  EXPECT_NEAR(world.x, -direction.x, 1e-5f);
  EXPECT_NEAR(world.z, -direction.z, 1e-5f);
}

TEST(CameraCurve, EasedBetweenKnotsAndFlatOutside) {
  VornPlayerCameraCurve curve;
  curve.x[0] = 0.0f;
  curve.x[1] = 10.0f;
  curve.y[0] = 1.0f;
  curve.y[1] = 3.0f;
  curve.count = 2;
  struct Case {
    float at;
    float value;
  };
  // Between the knots the value is eased as in the stack's blend: 2.5 is a quarter of the way, so
  // 1 + 2 * 0.15625 = 1.3125. Not-a-number ends at the last knot's value, 3.
  for (const Case& c : {Case{5.0f, 2.0f}, Case{-1.0f, 1.0f}, Case{20.0f, 3.0f}, Case{2.5f, 1.3125f},
                        Case{std::nanf(""), 3.0f}}) {
    SCOPED_TRACE(c.at);
    EXPECT_FLOAT_EQ(curve.Lookup(c.at), c.value);
  }
  curve.count = 0;
  // With a count of 0 the lookup at 5 still gives 2, the same as with both knots.
  EXPECT_FLOAT_EQ(curve.Lookup(5.0f), 2.0f);
  // A count beyond the knots reads no further than the table.
  curve.count = 1000;
  EXPECT_FLOAT_EQ(curve.Lookup(1000.0f), 0.0f);
}

TEST(CameraGeometry, AnglesLookAlongPitchThenTurnByYaw) {
  Matrix4 transform = kIdentityMatrix4;
  transform.position = {4.0f, 5.0f, 6.0f};
  const float pitch = 0.5f;
  SetCameraOrientationFromAngles(transform, pitch, 0.0f);
  const Vector3 direction = transform.orientation.Direction();
  EXPECT_NEAR(direction.y, std::sin(pitch), 1e-5f);
  EXPECT_NEAR(direction.z, std::cos(pitch), 1e-5f);
  // Pitch turns about the sideways axis, so that axis stays on x, and the position is left alone.
  EXPECT_NEAR(transform.orientation.Aside().x, 1.0f, 1e-5f);
  EXPECT_EQ(transform.position, (Vector3{4.0f, 5.0f, 6.0f}));

  // The angles replace the orientation and do not add to it: the earlier pitch of 0.5 is gone, and
  // the direction matches a pure turn about Y.
  SetCameraOrientationFromAngles(transform, 0.0f, std::numbers::pi_v<float> / 2.0f);
  Matrix3 turn;
  turn.SetRotationY(std::numbers::pi_v<float> / 2.0f);
  const Vector3 turned = transform.orientation.Direction();
  EXPECT_NEAR(turned.x, turn.Direction().x, 1e-5f);
  EXPECT_NEAR(turned.z, turn.Direction().z, 1e-5f);

  // The offset is given in the transform's own axes, so one unit forward moves the position along
  // the turned direction and not along world z.
  ApplyCameraOffset(transform, {0.0f, 0.0f, 1.0f});
  EXPECT_NEAR(transform.position.x, 4.0f + turned.x, 1e-5f);
}

}  // namespace
