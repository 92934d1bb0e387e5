/*
 * Loads the survivor model, writes small move configs around it and binds a character type from
 * them, so that a test can choose a pose by naming a move. UseSurvivor has to run first in each
 * test: it fills the model, type and character pointers that Play, Bone and the tests read. Play
 * writes the move straight into the visual state and simulates nothing. The free helpers build
 * simple matrices and compare points axis by axis within one shared tolerance.
 */
#pragma once
// The sample survivor as a test character on three moves, with helpers
// for transforms and points.

#include <gtest/gtest.h>

#include <string>

#include "core/math/matrix3.h"
#include "game/characters/man/man.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace man_type_test {

using man_test::TestMan;

inline constexpr float kAnimationTolerance = 1e-4f;

inline void ExpectNearPoint(const Vector3& actual, const Vector3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, kAnimationTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kAnimationTolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, kAnimationTolerance) << what;
}

inline Matrix4 TranslationBy(const Vector3& offset) {
  Matrix4 matrix = kIdentityMatrix4;
  matrix.position = offset;
  return matrix;
}

inline Matrix4 TurnAboutY(float angle) {
  Matrix4 matrix = kIdentityMatrix4;
  matrix.orientation.SetRotationY(angle);
  return matrix;
}

// The survivor's limb chains as the sample configures them.
inline constexpr const char* kAnimationSurvivorLimbs = R"(
    weaponBone = "Weapon";
    leftArmToElbow[] = {"leftarm", 1}; leftArmFromElbow[] = {"leftforearm", 1}; leftHand[] = {"lefthand"};
    leftWrist = "lefthand"; leftShoulder = "leftarm"; leftArmPoints[] = {"l_shoulder", "l_elbow", "l_elbow_axis", "l_wrist"};
    rightArmToElbow[] = {"rightarm", 1}; rightArmFromElbow[] = {"rightforearm", 1}; rightHand[] = {"righthand"};
    rightWrist = "righthand"; rightShoulder = "rightarm";
    rightArmPoints[] = {"r_shoulder", "r_elbow", "r_elbow_axis", "r_wrist"};
)";

class ManAnimationTest : public ManTypeTest {
 protected:
  // The sample survivor on moves "Stand" (no safe shape), "Guarded" (a
  // safe shape) and "Bare" (no collision shape); with gesture states, on
  // those gestures too.
  void UseSurvivor(const std::string& gestureStates = "") {
    model_ = EnterSurvivorModel("test\\survivor");
    model_view_test::FakeModelView capsule;
    capsule.selections.push_back({InternedString("head_top"), {0}});
    capsule.points.push_back(Vector3(0.0f, 1.8f, 0.0f));
    capsule.components = {1};  // the shape keeps component 1 and drops 2
    capsules_.models.emplace("capsule.p3d", capsule);
    moveMembers = R"(collisionVertexPattern[] = {"head_top", "feet"}; collisionGeomCompPattern[] = {1, 2};)";
    std::string roots = R"(class CfgSkeletonParameters { class chain { pivotsModel = "chain.p3d"; }; };)";
    // Without gesture states the moves get no gestures entry, so tests that do not ask for
    // gestures run without that layer.
    if (!gestureStates.empty()) {
      moveMembers += R"(gestures = "TestGestures";)";
      roots += man_moves_test::ManMovesClassText(gestureStates, "", "TestGestures");
    }
    UseMen(std::string("class Survivor: ManBase { model = \"test\\survivor\";") + kAnimationSurvivorLimbs + "};",
           roots,
           R"(class Stand: Default { file = "anims\stand"; };
              class Guarded: Default { file = "anims\guard"; hasCollShapeSafe = 1; collisionShapeSafe = "capsule.p3d"; };
              class Bare: Default { file = "anims\bare"; collisionShape = ""; };)");
    type_ = static_cast<ManType*>(BoundType("Survivor"));
    // A failed assertion returns from this function only and leaves man_ empty, so nothing after
    // the call can count on a character.
    ASSERT_NE(type_, nullptr);
    ASSERT_TRUE(type_->moveType);
    man_ = Ref<TestMan>(new TestMan(*type_));
    Play("Stand");
  }
  // Lets the character go before the base fixture starts to take down what the character's type
  // was built from.
  ~ManAnimationTest() override { man_.Free(); }

  void Play(const char* move) {
    ManVisualState& state = man_->ManState();
    // Null stands for no move at all, written as -1. The type must already be bound, because the
    // name is looked up in its moves.
    state.movesState.primary.move = move != nullptr ? type_->moveType->GetMoveId(move) : -1;
    // No secondary move and a factor of 1 make the pose that of the primary move alone, with no
    // blend left from an earlier Play.
    state.movesState.secondary.move = -1;
    state.movesState.primaryFactor = 1.0f;
  }
  int32_t Bone(const char* name) const { return model_->skeleton->FindBoneNoCase(name); }

  LODShape* model_ = nullptr;
  ManType* type_ = nullptr;
  Ref<TestMan> man_;
};

}  // namespace man_type_test
