// The aim step: the gun follows its wanted rotation at once within the
// type's limits scaled by the moves' limit (no inertia or sway on the
// server), a locked move zeroes it, and a running recoil advances in
// sub-steps of 1/30 s and 0.02 s, its key only when the curve says so,
// and is released with its offset zeroed in the frame it ends.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/characters/man/man_type_fixture.h"

namespace man_aim_step_test {
namespace {

constexpr float kDegree = 3.14159265f / 180.0f;

// A character that keeps every recoil offset it is given and the time of
// the recoil then.
class RecoilingMan final : public Man {
 public:
  explicit RecoilingMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  void SetRecoilOffset(float x, float y, float z) override {
    offsets.push_back({x, y, z, recoilTime});
    Man::SetRecoilOffset(x, y, z);
  }
  struct Offset {
    float x, y, z, time;
  };
  std::vector<Offset> offsets;
};

class ManAimStepTest : public man_type_test::ManTypeTest {
 protected:
  ManAimStepTest() {
    // Keys at 0, 0.05 and 0.1 s: up 0.02 and back.
    UseMen("class Aimer: ManBase {};", "class CfgRecoils { kick[] = {0, 0, 0, 0.05, 0.01, 0.02, 0.05, 0, 0}; };",
           R"(class Stand: Default { limitGunMovement = 0.5; };
              class Locked: Default { limitGunMovement = 0.005; };)");
    ManType& type = *static_cast<ManType*>(BoundType("Aimer"));
    type.moveType = TheMovesTypeManBank().Get("TestMoves");
    man_ = Ref<RecoilingMan>(new RecoilingMan(type));
    Play("Stand");
  }
  ~ManAimStepTest() override { man_.Free(); }
  void Play(const char* move) { man_->ManState().movesState.primary.move = man_->Type().moveType->GetMoveId(move); }

  Ref<RecoilingMan> man_;
};

TEST_F(ManAimStepTest, TheGunFollowsItsWantedRotationAtOnceWithinTheScaledLimitsAndNoSway) {
  struct Case {
    const char* name;
    float wantedX;
    float wantedY;
    float gunX;
    float gunY;
  };
  // The type allows -60..60 degrees of elevation and -30..30 of AI turn;
  // the move halves both.
  const Case cases[] = {
      {"within the limits", 10 * kDegree, -5 * kDegree, 10 * kDegree, -5 * kDegree},
      {"above the elevation", 80 * kDegree, 0, 30 * kDegree, 0},
      {"beyond the turn", 0, -40 * kDegree, 0, -15 * kDegree},
  };
  for (const Case& c : cases) {
    man_->gunXRot = 0.0f;
    man_->gunYRot = 0.0f;
    // Sway amplitudes that would show on the local player's weapon.
    man_->aimOffsetPitch = 1.0f;
    man_->aimOffsetYaw = 1.0f;
    man_->gunXRotWanted = c.wantedX;
    man_->gunYRotWanted = c.wantedY;
    man_->AimStep(0.1f, false);
    EXPECT_NEAR(man_->gunXRot, c.gunX, 1e-5f) << c.name;
    EXPECT_NEAR(man_->gunYRot, c.gunY, 1e-5f) << c.name;
    EXPECT_FLOAT_EQ(man_->aimPitch, 0.0f) << c.name << ": no weapon inertia on the server";
  }
}

// Without recoil the gun and its lag take the wanted rotation in the first
// sub-step of any step; a step of no length only clamps the gun, and a
// wanted -0 is taken as 0, as the recoil's and sway's zero sums make it.
TEST_F(ManAimStepTest, WithoutRecoilTheGunAndItsLagTakeTheWantedRotationInAStepOfAnyLength) {
  struct Case {
    const char* name;
    float deltaT;
    float startX;
    float wantedX;
    float gunX;
    float lagX;
  };
  constexpr float kUntouched = 0.7f;
  const Case cases[] = {
      {"a step of no length only clamps", 0.0f, 40 * kDegree, 10 * kDegree, 30 * kDegree,
       kUntouched},
      {"one sub-step", 0.05f, 0.0f, 10 * kDegree, 10 * kDegree, 10 * kDegree},
      {"several sub-steps", 0.35f, 0.0f, 20 * kDegree, 20 * kDegree, 20 * kDegree},
      {"a wanted -0", 0.05f, 5 * kDegree, -0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    man_->gunXRot = c.startX;
    man_->gunYRot = 0.0f;
    man_->aimLagX = kUntouched;
    man_->gunXRotWanted = c.wantedX;
    man_->gunYRotWanted = 0.0f;
    man_->AimStep(c.deltaT, false);
    EXPECT_NEAR(man_->gunXRot, c.gunX, 1e-6f) << c.name;
    EXPECT_NEAR(man_->aimLagX, c.lagX, 1e-6f) << c.name;
    EXPECT_FALSE(std::signbit(man_->gunXRot)) << c.name;
    EXPECT_FALSE(std::signbit(man_->aimLagX)) << c.name;
  }
}

TEST_F(ManAimStepTest, AMoveThatLocksTheGunZeroesItAndStopsTheRecoilRates) {
  Play("Locked");
  man_->gunXRot = 0.3f;
  man_->gunYRot = -0.2f;
  man_->gunXRotWanted = 0.3f;
  man_->recoilRateX = 5.0f;
  man_->recoilRateY = 2.0f;
  man_->aimLagOffsetX = 0.1f;
  man_->AimStep(0.1f, false);
  EXPECT_EQ(man_->gunXRot, 0.0f);
  EXPECT_EQ(man_->gunYRot, 0.0f);
  EXPECT_EQ(man_->recoilRateX, 0.0f);
  EXPECT_EQ(man_->recoilRateY, 0.0f);
  EXPECT_EQ(man_->aimLagOffsetX, 0.0f);
}

TEST_F(ManAimStepTest, ARecoilAdvancesInSubStepsAndItsKeyOnlyWhenTheCurveSays) {
  man_->recoil = new RecoilFunction("kick");
  ASSERT_EQ(man_->recoil->GetKeys().size(), 3u);
  man_->AimStep(0.04f, false);
  // 1/30 s, then the 1/150 s left; within them 0.02 s and the rest.
  ASSERT_EQ(man_->offsets.size(), 3u);
  EXPECT_NEAR(man_->offsets[0].time, 0.0f, 1e-6f);
  EXPECT_NEAR(man_->offsets[1].time, 0.02f, 1e-6f);
  EXPECT_NEAR(man_->offsets[2].time, 1.0f / 30.0f, 1e-6f);
  EXPECT_NEAR(man_->recoilTime, 0.04f, 1e-6f);
  EXPECT_EQ(man_->recoilKey, 0) << "the first segment runs to 0.05 s";
  EXPECT_GT(man_->recoilRateX, 0.0f) << "the curve rises";
  EXPECT_GT(man_->gunXRot, 0.0f) << "the kick lifts the gun";
  ASSERT_TRUE(man_->recoil);
  man_->AimStep(0.02f, false);
  EXPECT_EQ(man_->recoilKey, 1);
}

TEST_F(ManAimStepTest, AFinishedRecoilIsReleasedAndItsOffsetZeroedInTheSameFrame) {
  man_->recoil = new RecoilFunction("kick");
  man_->AimStep(0.1f, false);
  EXPECT_FALSE(man_->recoil);
  EXPECT_EQ(man_->recoilRateX, 0.0f);
  EXPECT_EQ(man_->recoilRateY, 0.0f);
  ASSERT_FALSE(man_->offsets.empty());
  const RecoilingMan::Offset last = man_->offsets.back();
  EXPECT_EQ(last.x, 0.0f);
  EXPECT_EQ(last.y, 0.0f);
  EXPECT_EQ(last.z, 0.0f);
  EXPECT_EQ(man_->recoilOffsetZ, 0.0f);
  const size_t calls = man_->offsets.size();
  man_->AimStep(0.1f, false);
  EXPECT_EQ(man_->offsets.size(), calls) << "nothing runs once released";
}

}  // namespace
}  // namespace man_aim_step_test
