// The expression commands' moves and actions reach the character's play
// requests; "playerAction" needs a person the player controls.

#include "bindings/scripting/person_move_scripts.h"

#include <gtest/gtest.h>

#include "exprscript/game_data_code.h"
#include "exprscript/game_state.h"
#include "tests/game/characters/actions/man_actions_fixture.h"

namespace person_move_scripts_test {
namespace {

using man_actions_test::ManActionsTest;

TEST_F(ManActionsTest, ScriptCommandsQueueTheCharactersActionsAndMovesWithTheirCode) {
  game::CharacterScriptMoves moves;
  moves.PlayAction(*man_, RString("Salute"), nullptr, false);
  EXPECT_EQ(man_->movesLayer.GetLastQueuedMove(), Id("SaluteMove"));
  Stand();
  const GameDataCode code(GlobalGameState(), RString("saluted = true"), nullptr);
  moves.PlayAction(*man_, RString("Salute"), &code, false);
  ASSERT_FALSE(man_->movesLayer.GetPath().Empty());
  const auto* const handler = dynamic_cast<const PlayActionHandlerContext*>(
      man_->movesLayer.GetPath()[man_->movesLayer.GetPath().Size() - 1].context.Get());
  ASSERT_NE(handler, nullptr);
  EXPECT_STREQ(handler->handler.Text().CStr(), "saluted = true");
  Stand();
  moves.PlayMove(*man_, RString("Throw"), nullptr, true);
  EXPECT_EQ(man_->movesLayer.GetLastQueuedMove(), Id("Throw"));
  Stand();
  // Without a World there is no person the player controls.
  moves.PlayerAction(RString("Salute"), nullptr);
  EXPECT_TRUE(man_->movesLayer.GetPath().Empty());
}

}  // namespace
}  // namespace person_move_scripts_test
