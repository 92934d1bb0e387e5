// The "Man" natives' move and action players reach the character's play
// requests.

#include <gtest/gtest.h>

#include "bindings/scripting/person_hands.h"
#include "tests/game/characters/actions/man_actions_fixture.h"

namespace person_hands_play_test {
namespace {

using man_actions_test::ManActionsTest;

// Move and action names go through PersonHands, and the character's move layer is then inspected
// for what was queued, or for an empty path after refused names.
TEST_F(ManActionsTest, TheNativesPlayTheCharactersActionsAndMoves) {
  game::PersonHands hands;
  EXPECT_TRUE(hands.PlayAction(*man_, "Salute", false));
  EXPECT_EQ(man_->movesLayer.GetLastQueuedMove(), Id("SaluteMove"));
  Stand();
  EXPECT_TRUE(hands.PlayMove(*man_, "Throw", true));
  EXPECT_EQ(man_->movesLayer.GetLastQueuedMove(), Id("Throw"));
  // Without this reset the queued "Throw" would still fill the path, and the final check could not
  // show that both refusals queued nothing.
  Stand();
  EXPECT_FALSE(hands.PlayAction(*man_, "Dance", false)) << "no such action";
  EXPECT_FALSE(hands.PlayMove(*man_, "Nowhere", false));
  EXPECT_TRUE(man_->movesLayer.GetPath().Empty());
}

}  // namespace
}  // namespace person_hands_play_test
