// Advancing a character's moves: no turn without a wanted turning rate, and
// the hand shake that springs back while it lasts and stops moving when
// its factor is 0.

#include <gtest/gtest.h>

#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace man_advance_moves_test {
namespace {

class ManAdvanceMovesTest : public man_type_test::ManTypeTest {
 protected:
  ManAdvanceMovesTest() { UseMen("class Plain: ManBase {};"); }
  Ref<man_test::TestMan> MakeMan() { return man_test::MakeTestMan(*static_cast<ManType*>(BoundType("Plain"))); }
};

TEST_F(ManAdvanceMovesTest, WithoutAWantedTurnTheBodyDoesNotTurn) {
  Ref<man_test::TestMan> man = MakeMan();
  int32_t events = 7;
  float x = 1.0f;
  float z = 1.0f;
  float turn = 1.0f;
  man->turnSpeedWanted = 0.0f;
  man->AdvanceMoves(events, x, z, turn, 0.1f, 0);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(turn, 0.0f);
}

TEST_F(ManAdvanceMovesTest, WithoutAHandShakeFactorTheVelocitiesStopButThePositionsStay) {
  Ref<man_test::TestMan> man = MakeMan();
  man->shakeHandsFactor = 0.0f;
  man->handsShake = {0.02f, -0.01f};
  man->handsShakeVelX = 0.05f;
  man->handsShakeVelY = -0.05f;
  int32_t events = 0;
  float x = 0.0f;
  float z = 0.0f;
  float turn = 0.0f;
  man->AdvanceMoves(events, x, z, turn, 0.1f, 0);
  EXPECT_EQ(man->handsShakeVelX, 0.0f);
  EXPECT_EQ(man->handsShakeVelY, 0.0f);
  EXPECT_EQ(man->handsShake[0], 0.02f);
  EXPECT_EQ(man->handsShake[1], -0.01f);
}

TEST_F(ManAdvanceMovesTest, AHandShakeStaysWithinItsFactorsReachAndItsVelocityBounded) {
  Ref<man_test::TestMan> man = MakeMan();
  man->shakeHandsFactor = 1.0f;
  int32_t events = 0;
  float x = 0.0f;
  float z = 0.0f;
  float turn = 0.0f;
  for (int i = 0; i < 50; ++i) {
    man->AdvanceMoves(events, x, z, turn, 0.1f, 0);
    EXPECT_LE(std::fabs(man->handsShakeVelX), 0.01f + 1e-6f);
    EXPECT_LE(std::fabs(man->handsShakeVelY), 0.01f + 1e-6f);
    EXPECT_LE(std::fabs(man->handsShake[0]), 0.05f + 50 * 0.01f);
  }
}

}  // namespace
}  // namespace man_advance_moves_test
