// Advancing a character's moves: no turn without a wanted turning rate, and
// the hand shake that springs back while it lasts and stops moving when
// its factor is 0.

#include <gtest/gtest.h>

#include <string>

#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace man_advance_moves_test {
namespace {

// The constructor sets up the one bare type Plain before a test runs, because MakeMan looks it up
// by name. Each test makes its own man, so the members it sets by hand do not carry over.
class ManAdvanceMovesTest : public man_type_test::ManTypeTest {
 protected:
  ManAdvanceMovesTest() { UseMen("class Plain: ManBase {};"); }
  Ref<man_test::TestMan> MakeMan() { return man_test::MakeTestMan(*static_cast<ManType*>(BoundType("Plain"))); }
};

TEST_F(ManAdvanceMovesTest, WithoutAWantedTurnTheBodyDoesNotTurn) {
  Ref<man_test::TestMan> man = MakeMan();
  // The outputs start away from 0, so the zeros expected below prove that AdvanceMoves writes
  // events and turn itself. Leaving them alone or adding to them would keep 7 and 1.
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
  // The positions and velocities are both non-zero, so a stopped hand can be told from a reset
  // one. One 0.1 s step at the old 0.05 would carry 0.02 to 0.025, so the exact comparison also
  // shows that the old velocity is not applied.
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
  // Fifty steps make 5 s, long enough for a velocity that kept growing to break its bound. The
  // position bound is loose, 0.05 plus 0.01 for each step, or 0.55 in all.
  for (int i = 0; i < 50; ++i) {
    man->AdvanceMoves(events, x, z, turn, 0.1f, 0);
    EXPECT_LE(std::fabs(man->handsShakeVelX), 0.01f + 1e-6f);
    EXPECT_LE(std::fabs(man->handsShakeVelY), 0.01f + 1e-6f);
    EXPECT_LE(std::fabs(man->handsShake[0]), 0.05f + 50 * 0.01f);
  }
}

// A character on the "Stand" move (no animation: its speed range is its
// two factors) of moves with a gesture "Wave".
class ManMovesLayersTest : public man_type_test::ManTypeTest {
 protected:
  // The configuration is put together here because these tests need two sets of moves, TestMoves
  // for the body and TestGestures for the layer above it. The text must be parsed and handed to
  // the bank before BoundType asks for Plain. An early return leaves the move ids at -1, which is
  // why the gesture test first asserts that wave_ is valid.
  ManMovesLayersTest() {
    moveMembers = R"(gestures = "TestGestures";)";
    const std::string text =
        "class CfgVehicles {" + std::string(man_type_test::kManBase) + "class Plain: ManBase {};};" +
        man_moves_test::ManMovesClassText(R"(class Stand: Default { relSpeedMax = 3; };
                                             class Stand100: Default { relSpeedMax = 100; };
                                             class Stand1005: Default { relSpeedMax = 100.5; };
                                             class NoGestures: Default { canUseGestures = 0; };)",
                                          moveMembers) +
        man_moves_test::ManMovesClassText("class Wave: Default { interpolationSpeed = 4; };", "", "TestGestures");
    entities_test::ParseConfig(global_.Config(), text);
    bank_.SetConfig(&global_.Config());
    type_ = static_cast<ManType*>(BoundType("Plain"));
    if (type_ == nullptr) return;
    // The moves are attached by hand, and the gestures come from them through the gestures entry
    // in moveMembers, so this order has to stay.
    type_->moveType = TheMovesTypeManBank().Get("TestMoves");
    if (!type_->moveType) return;
    type_->gestureType = type_->moveType->Gestures();
    stand_ = type_->moveType->GetMoveId("Stand");
    if (type_->gestureType) wave_ = type_->gestureType->GetMoveId("Wave");
  }
  // Writing the move straight into the primary slot skips the queue and any transition, so the
  // very next step already runs under that move's speed range and gesture rule.
  Ref<man_test::TestMan> MakeStandingMan(const char* move = "Stand") {
    Ref<man_test::TestMan> man = man_test::MakeTestMan(*type_);
    man->ManState().movesState.primary.move = type_->moveType->GetMoveId(move);
    return man;
  }
  // Runs one step and gives back only the forward displacement. The outputs start at 0 on each
  // call, so nothing adds up between steps.
  float ForwardStep(man_test::TestMan& man, float deltaT) {
    int32_t events = 0;
    float x = 0.0f;
    float z = 0.0f;
    float turn = 0.0f;
    man.AdvanceMoves(events, x, z, turn, deltaT, 0);
    return z;
  }

  ManType* type_ = nullptr;
  int32_t stand_ = -1;
  int32_t wave_ = -1;
};

// Stand tops out at 3 m/s, widened to 3.05, so a wanted 5 gives 3.05 * 0.1 = 0.305 while a wanted
// 2 passes unchanged as 0.2. A bound of exactly 100 is still accepted, but 100.5 is refused and
// reported, which leaves a step of 0.
TEST_F(ManMovesLayersTest, DirectControlWalksAtTheWantedSpeedWithinTheMovesRange) {
  ASSERT_NE(type_, nullptr);
  struct Case {
    const char* move;
    float wanted;
    float step;
    bool bad;
  };
  // The range widens by 5 cm/s each way; a bound above 100 is not trusted
  // and the animation's displacement (none here) stays. The bad case last:
  // the report lines add up.
  for (const Case c : {Case{"Stand", 5.0f, 0.305f, false}, Case{"Stand", 2.0f, 0.2f, false},
                       Case{"Stand100", 5.0f, 0.5f, false}, Case{"Stand1005", 5.0f, 0.0f, true}}) {
    Ref<man_test::TestMan> man = MakeStandingMan(c.move);
    man->inputDirectControl = true;
    man->walkSpeedWanted = c.wanted;
    EXPECT_NEAR(ForwardStep(*man, 0.1f), c.step, 1e-5f) << c.move << " " << c.wanted;
    EXPECT_EQ(Reported("Speed range bad"), c.bad) << c.move;
  }
}

// The wanted 2 m/s lies within Stand's range and would give 0.2 under direct control, so the 0
// comes from the missing control and not from a limit.
TEST_F(ManMovesLayersTest, WithoutDirectControlTheWantedSpeedDoesNotReplaceTheAnimation) {
  ASSERT_NE(type_, nullptr);
  Ref<man_test::TestMan> man = MakeStandingMan();
  man->inputDirectControl = false;
  man->walkSpeedWanted = 2.0f;
  EXPECT_EQ(ForwardStep(*man, 0.1f), 0.0f) << "a character controlled here walks by its animation";
}

TEST_F(ManMovesLayersTest, AGestureBlendsInAtItsSpeedAndAFinishedOneFadesOutToNoMove) {
  ASSERT_GE(wave_, 0);
  Ref<man_test::TestMan> man = MakeStandingMan();
  ManVisualState& state = man->ManState();
  // At 4 per second a 0.1 s step adds 0.4, taking the weight from 0.5 to 0.9. The next step would
  // reach 1.3 and is cut to 1.
  state.gesturesState.primary.move = wave_;
  state.gesturesState.primary.time = 0.0f;
  state.gestureWeight = 0.5f;
  ForwardStep(*man, 0.1f);
  EXPECT_NEAR(state.gestureWeight, 0.9f, 1e-5f) << "4 per second from the gesture's own speed";
  ForwardStep(*man, 0.1f);
  EXPECT_EQ(state.gestureWeight, 1.0f) << "capped at 1";

  // A time of 1 marks the gesture as finished, so the same speed now takes weight away, 0.2 per
  // 0.05 s. From 0.3 the first step leaves 0.1 with the move still in place, and the second
  // reaches 0 and clears the move to -1.
  state.gesturesState.primary.time = 1.0f;
  state.gesturesState.primary.move = wave_;
  state.gestureWeight = 0.3f;
  ForwardStep(*man, 0.05f);
  EXPECT_NEAR(state.gestureWeight, 0.1f, 1e-5f);
  EXPECT_EQ(state.gesturesState.primary.move, wave_);
  ForwardStep(*man, 0.05f);
  EXPECT_EQ(state.gestureWeight, 0.0f);
  EXPECT_EQ(state.gesturesState.primary.move, -1) << "a faded-out gesture leaves the layer empty";

  // This gesture is only at 0.3 of its play, so the fall from 1 to 0.6 is caused by the body's
  // move and not by the gesture ending.
  Ref<man_test::TestMan> busy = MakeStandingMan("NoGestures");
  ManVisualState& busyState = busy->ManState();
  busyState.gesturesState.primary.move = wave_;
  busyState.gesturesState.primary.time = 0.3f;
  busyState.gestureWeight = 1.0f;
  ForwardStep(*busy, 0.1f);
  EXPECT_NEAR(busyState.gestureWeight, 0.6f, 1e-5f) << "a move that forbids gestures fades one out mid-play";
}

TEST_F(ManMovesLayersTest, StepMovesSwitchesToAMoveThatArrivedOnceAndOnlyOnce) {
  ASSERT_NE(type_, nullptr);
  Ref<man_test::TestMan> man = MakeStandingMan();
  // Starting from no move makes the arrival of Stand a real change. The last call returns false
  // because the first successful one used up the request, so a single arrival cannot restart the
  // move on later steps.
  man->ManState().movesState.primary.move = -1;
  EXPECT_FALSE(man->StepMoves(0)) << "nothing queued";
  Man::SetNetworkPlayMove(man->movesLayer, stand_);
  EXPECT_TRUE(man->StepMoves(0));
  EXPECT_EQ(man->moveWanted, stand_);
  EXPECT_FALSE(man->StepMoves(0)) << "the request was taken";
}

}  // namespace
}  // namespace man_advance_moves_test
