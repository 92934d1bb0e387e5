// The character's moves types: where the move actions lie in a moves
// class's actions, the gesture moves they know, and the banks that share
// them by name without keeping them alive.

#include "game/characters/moves/moves_type_man.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/game/characters/moves/man_moves_fixture.h"

namespace man_moves_test {
namespace {

// Every move action but "Salute".
inline constexpr const char* kActionsWithoutSalute = R"(Stop = ""; StopRelaxed = ""; TurnL = ""; TurnR = ""; TurnLRelaxed = ""; TurnRRelaxed = ""; ReloadMagazine = ""; ReloadMGun = ""; ReloadAT = ""; ReloadMortar = ""; ThrowPrepare = ""; ThrowGrenade = ""; WalkF = ""; WalkLF = ""; WalkRF = ""; WalkL = ""; WalkR = ""; WalkLB = ""; WalkRB = ""; WalkB = ""; SlowF = ""; SlowLF = ""; SlowRF = ""; SlowL = ""; SlowR = ""; SlowLB = ""; SlowRB = ""; SlowB = ""; FastF = ""; FastLF = ""; FastRF = ""; FastL = ""; FastR = ""; FastLB = ""; FastRB = ""; FastB = ""; WalkRaisedF = ""; WalkRaisedLF = ""; WalkRaisedRF = ""; WalkRaisedL = ""; WalkRaisedR = ""; WalkRaisedLB = ""; WalkRaisedRB = ""; WalkRaisedB = ""; SlowRaisedF = ""; SlowRaisedLF = ""; SlowRaisedRF = ""; SlowRaisedL = ""; SlowRaisedR = ""; SlowRaisedLB = ""; SlowRaisedRB = ""; SlowRaisedB = ""; StopRaised = ""; TurnRaisedL = ""; TurnRaisedR = ""; FastRaisedF = ""; FastRaisedLF = ""; FastRaisedRF = ""; FastRaisedL = ""; FastRaisedR = ""; FastRaisedLB = ""; FastRaisedRB = ""; FastRaisedB = ""; Down = ""; Up = ""; Lying = ""; Stand = ""; Combat = ""; Crouch = ""; PlayerStand = ""; PlayerCrouch = ""; PlayerProne = ""; CanNotMove = ""; Civil = ""; CivilLying = ""; FireNotPossible = ""; Die = ""; WeaponOn = ""; WeaponOff = ""; Default = ""; JumpOff = ""; StrokeFist = ""; StrokeGun = ""; Surrender = ""; SitDown = ""; Taunt = ""; Clap = ""; Point = ""; ThumbsUp = ""; FacePalm = ""; Silence = ""; CutThroat = ""; Suicide = ""; Heart = ""; MilitarySalute = ""; SitDownRelax = ""; SosGesture = ""; DanceVictory = ""; Laying = ""; Timeout = ""; Dance = ""; Kneel = ""; WashHands = ""; Shave = ""; BinocOn = ""; BinocOff = ""; PutDown = ""; PutDownEnd = ""; Medic = ""; Treated = ""; LadderOnDown = ""; LadderOnUp = ""; LadderOff = ""; LadderOffTop = ""; LadderOffBottom = ""; GetInCar = ""; GetOutCar = ""; GetInTank = ""; GetOutTank = ""; TakeFlag = ""; HandGunOn = ""; EvasiveForward = ""; EvasiveLeft = ""; EvasiveRight = ""; EvasiveBack = ""; StartSwim = ""; StopSwim = ""; Diary = ""; Gear = ""; GetOver = ""; PlayerRestrainIn = ""; PlayerRestrainOut = ""; BaseballAttackHit = ""; Disarm = ""; ThrowCancel = ""; ThrowRelease = ""; ThrowStart = ""; BowWindUp = ""; BowRelease = ""; BowCancel = ""; MoveItemFromHandsToInventory = ""; DropItem = "";)";

// ActionIndex turns an enum value into the place of the action with the same name in the class's
// actions. Salute is the one name left out of the text and gives -1, and each other action has to
// agree with the lookup by name.
TEST(MovesTypeMan, ActionIndicesResolveEveryActionTheMovesDefine) {
  LoadedManMoves moves(ManMovesClassText("class Stand: Default {};", "", "TestMoves", kActionsWithoutSalute));
  const Ref<MovesTypeMan> type = moves.Load();
  EXPECT_EQ(type->ActionIndex(ManAction::Salute), -1);
  // The loop runs over the whole enum, so an action added to it must also be added to
  // kActionsWithoutSalute; otherwise its index is -1 and the failure prints its name.
  for (int32_t action = 0; action < kManActionCount; ++action) {
    if (action == static_cast<int32_t>(ManAction::Salute)) continue;
    const int32_t index = type->ActionIndex(static_cast<ManAction>(action));
    EXPECT_GE(index, 0) << ManActionName(static_cast<ManAction>(action));
    EXPECT_EQ(index, type->GetActionId(ManActionName(static_cast<ManAction>(action))));
  }
  // The value one past the last action is answered with -1, so a value out of range does not read
  // beyond the table.
  EXPECT_EQ(type->ActionIndex(static_cast<ManAction>(kManActionCount)), -1);
}

TEST(MovesTypeMan, GestureMovesAreFoundThroughTheGestureTypeOnly) {
  // Three moves classes share one configuration under different names. Only TestMoves has the
  // gestures key, which links it to TestGestures; PlainMoves goes without.
  LoadedManMoves moves(ManMovesClassText("class Stand: Default {};", "gestures = \"TestGestures\";") +
                       ManMovesClassText("class Wave: Default {};", "", "TestGestures") +
                       ManMovesClassText("class Stand: Default {};", "", "PlainMoves"));
  const Ref<MovesTypeMan> type = moves.Load();
  ASSERT_TRUE(type->Gestures());
  // The first argument picks the type that is searched, and there is no fallback from one to the
  // other: "stand" is a body move, so asking for it as a gesture gives -1. The empty name gives -1
  // on both sides.
  EXPECT_EQ(type->NewMoveId(true, "WAVE"), type->Gestures()->GetMoveId("wave"));
  EXPECT_GE(type->NewMoveId(true, "wave"), 0);
  EXPECT_EQ(type->NewMoveId(true, "stand"), -1);
  EXPECT_EQ(type->NewMoveId(false, "stand"), type->GetMoveId("stand"));
  EXPECT_EQ(type->NewMoveId(false, ""), -1);
  EXPECT_EQ(type->NewMoveId(true, ""), -1);
  // The gesture type comes from the shared bank, so asking the bank for the name in another case
  // gives the same object.
  EXPECT_EQ(type->Gestures().Get(), TheMovesTypeGestureManBank().Get("testgestures").Get());

  // Without a gestures key the Ref stays empty, and a gesture lookup answers -1 instead of
  // following it.
  const Ref<MovesTypeMan> plain = moves.Load("PlainMoves");
  EXPECT_FALSE(plain->Gestures());
  EXPECT_EQ(plain->NewMoveId(true, "wave"), -1);
}

// The bank shares a type by name but is not one of its holders, so the type lives exactly as long
// as the Refs outside. The number of animation requests tells how often the class was loaded, as
// its one move with a file asks for one animation each time.
TEST(MovesTypeManBank, NamesShareOneTypeWithoutCaseAndALoadFollowsTheLastHolder) {
  LoadedManMoves moves(ManMovesClassText("class Stand: Default { file = \"anims\\stand\"; };"));
  Ref<MovesTypeMan> first = TheMovesTypeManBank().Get("TestMoves");
  Ref<MovesTypeMan> second = TheMovesTypeManBank().Get("testmoves");
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(moves.animations.requests.size(), 1u) << "loaded once";
  // A plain pointer, because a third Ref would keep the type alive and the later check for null
  // would fail. The move count is copied for a similar reason: the type is gone by the time the
  // two loads are compared.
  const MovesTypeMan* const held = first.Get();
  const int32_t moveCount = first->MoveCount();
  first.Free();
  EXPECT_EQ(TheMovesTypeManBank().Find("TESTMOVES"), held) << "still held by the other";
  second.Free();
  EXPECT_EQ(TheMovesTypeManBank().Find("TestMoves"), nullptr) << "the bank keeps nothing alive";
  // Counted after the type has died, with its place still in the bank. The next load of the name
  // takes that place, so the count must not grow.
  const int32_t places = TheMovesTypeManBank().Places();
  const Ref<MovesTypeMan> again = TheMovesTypeManBank().Get("TestMoves");
  EXPECT_EQ(again->MoveCount(), moveCount);
  EXPECT_EQ(moves.animations.requests.size(), 2u) << "loaded again";
  EXPECT_EQ(TheMovesTypeManBank().Places(), places) << "in the dead one's place";
}

// A class that is not in the configuration still gives a type and not a null Ref. It has no moves,
// its action indices are -1 and it has no gestures.
TEST(MovesTypeMan, AMissingMovesClassLoadsEmpty) {
  LoadedManMoves moves("class Other {};");
  const Ref<MovesTypeMan> type = moves.Load("NoSuchMoves");
  EXPECT_EQ(type->MoveCount(), 0);
  EXPECT_EQ(type->ActionIndex(ManAction::Stop), -1);
  EXPECT_FALSE(type->Gestures());
}

}  // namespace
}  // namespace man_moves_test
