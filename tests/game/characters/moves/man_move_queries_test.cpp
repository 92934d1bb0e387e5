// What a character asks of its current moves: the dominant-move tests,
// blended values and weight sets, the subclass fallback, the action
// lookups and the posture factor.

#include <gtest/gtest.h>

#include "game/characters/moves/man_move_flags.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"
#include "tests/support/recording_frame_functions.h"

namespace man_type_test {
namespace {

using man_test::TestMan;
using vorn::test::Slot;

// Moves are chosen by writing the visual state directly, without running any simulation, so each
// test sets exactly the blend it asks about.
class ManMoveQueriesTest : public ManTypeTest {
 protected:
  ManMoveQueriesTest() {
    // These members have to be filled before the type is bound below, since they supply the
    // subclasses and action maps its moves refer to.
    moveMembers = R"(animationSubclasses[] = {"injuredlight", "injuredheavy"};)";
    // Three maps share the degree 10. EmptyStand names no move and LaterStand names another one
    // for Stop, so a search that answers Walk must have passed over the first and stopped before
    // the second.
    moveActionMaps = R"(
      class StandActions: NoActions { upDegree = 10; Default = "Stand"; Stop = "Walk"; Die[] = {"Wave", "Gesture"}; };
      class EmptyStand: NoActions { upDegree = 10; };
      class LaterStand: NoActions { upDegree = 10; Stop = "Stand"; };
      class CombatActions: NoActions { upDegree = 8; Default = "Walk"; };
      class UnarmedActions: NoActions { upDegree = 12; Default = "Unarmed"; };)";
    // Stand and Walk are opposites in what the tests read: missiles on and off, weapons allowed
    // and disabled, gun limits of 0.2 and 0.8. Walk also has its own aiming set and a record for
    // light injury with a limit of 0.9.
    UseMen("class Plain: ManBase {};", "",
           R"(class Lone: Default { Actions = "EmptyStand"; };
              class Stand: Default { Actions = "StandActions"; enableMissile = 1; limitGunMovement = 0.2; };
              class Walk: Default { Actions = "CombatActions"; enableMissile = 0; disableWeapons = 1;
                                    limitGunMovement = 0.8; aiming = "shakeLegs";
                                    class injuredlight { limitGunMovement = 0.9; }; };
              class Unarmed: Default { Actions = "UnarmedActions"; };)");
    ManType& type = *static_cast<ManType*>(BoundType("Plain"));
    // The moves are bound with a model; these types have none.
    type.moveType = TheMovesTypeManBank().Get("TestMoves");
    man_ = Ref<TestMan>(new TestMan(type));
    // The ids are looked up through the character's type, so this has to follow both the moves
    // binding and the creation of the character.
    stand_ = Id("Stand");
    walk_ = Id("Walk");
  }
  ~ManMoveQueriesTest() override { man_.Free(); }

  // Gives -1 without a character, the same value that stands for no move.
  int32_t Id(const char* name) const { return man_ ? man_->Type().moveType->GetMoveId(name) : -1; }
  ManVisualState& State() { return man_->ManState(); }
  // The factor is the current move's share and the partner has the remainder; -1 in either place
  // means no move. Times are left as they are.
  void Play(int32_t current, int32_t partner, float factor) {
    State().movesState.primary.move = current;
    State().movesState.secondary.move = partner;
    State().movesState.primaryFactor = factor;
  }

  Ref<TestMan> man_;
  int32_t stand_ = -1;
  int32_t walk_ = -1;
};

TEST_F(ManMoveQueriesTest, TheDominantMoveIsTheCurrentFromHalfAndNoMovePassesEveryTest) {
  ASSERT_GE(stand_, 0);
  ASSERT_GE(walk_, 0);
  struct Case {
    int32_t current;
    int32_t partner;
    float factor;
    bool expected;  // the dominant move allows weapons
  };
  // At 0.5 the current move still decides; at 0.4999 the partner does. The last row shows that
  // this holds for a missing partner too: at 0.2 the absent move is dominant, so the test passes
  // although Walk disables weapons.
  const Case cases[] = {
      {stand_, walk_, 0.5f, true},
      {stand_, walk_, 0.4999f, false},
      {walk_, stand_, 0.5f, false},
      {walk_, stand_, 0.4999f, true},
      {-1, walk_, 1.0f, true},  // no move: every test passes
      {walk_, -1, 0.2f, true},
  };
  for (const Case& c : cases) {
    Play(c.current, c.partner, c.factor);
    const bool allowed = man_->TestDominantMove(State(), [](const MoveInfoManCommon& move) { return !move.disableWeapons; });
    EXPECT_EQ(allowed, c.expected) << c.current << "/" << c.partner << " at " << c.factor;
  }
  Play(-1, -1, 1.0f);
  // With no moves at all, even the "any" question is answered yes, unlike the usual rule for an
  // empty set.
  EXPECT_TRUE(man_->TestAllCurrentMoves(MoveDisablesWeapons));
  EXPECT_TRUE(man_->TestAnyCurrentMove(MoveDisablesWeapons));
  Play(stand_, -1, 1.0f);
  EXPECT_FALSE(man_->TestAnyCurrentMove(MoveDisablesWeapons)) << "no gesture layer to add";
}

TEST_F(ManMoveQueriesTest, AMissileNeedsBothBlendedMovesWhileTheyBlend) {
  struct Case {
    int32_t current;
    int32_t partner;
    float factor;
    bool expected;
  };
  // At 0.999999 the blend counts as finished and Walk is not asked; at 0.9 both must agree and
  // Walk refuses. A missing move never refuses, whichever place it is in.
  const Case cases[] = {
      {stand_, walk_, 0.999999f, true}, {stand_, walk_, 0.9f, false}, {walk_, stand_, 1.0f, false},
      {stand_, -1, 0.5f, true},         {-1, -1, 1.0f, true},
  };
  for (const Case& c : cases) {
    Play(c.current, c.partner, c.factor);
    EXPECT_EQ(man_->CanFireMissile(State()), c.expected) << c.current << "/" << c.partner << " at " << c.factor;
  }
}

TEST_F(ManMoveQueriesTest, BlendedValuesWeighTheCurrentMoveByTheFactor) {
  struct Case {
    int32_t current;
    int32_t partner;
    float factor;
    float expected;
  };
  // The limits are 0.2 for Stand and 0.8 for Walk. At 0.25 the sum is 0.25 * 0.2 + 0.75 * 0.8 =
  // 0.65. A missing move contributes the default passed in, here 0: for the fourth row 0.5 * 0 +
  // 0.5 * 0.8 = 0.4.
  const Case cases[] = {
      {stand_, walk_, 0.5f, 0.5f},       {stand_, walk_, 0.25f, 0.65f},
      {stand_, walk_, 0.999999f, 0.2f},  // the partner left out
      {-1, walk_, 0.5f, 0.4f},           // the default for a missing current move
      {stand_, -1, 0.5f, 0.1f},
  };
  for (const Case& c : cases) {
    Play(c.current, c.partner, c.factor);
    EXPECT_NEAR(man_->BlendMoveMember(State(), &MoveInfoMan::limitGunMovement, 0.0f), c.expected, 1e-5f)
        << c.current << "/" << c.partner << " at " << c.factor;
    // The same blend reached through a function instead of a member pointer; both routes must
    // agree.
    EXPECT_NEAR(man_->BlendMoveValue(State(), MoveLimitGunMovement, 0.0f), c.expected, 1e-5f);
  }
}

TEST_F(ManMoveQueriesTest, WeightSetsAreSharedTakenFromTheCurrentMoveOrBlended) {
  const MoveInfoMan& stand = *man_->ResolvedMove(stand_);
  const MoveInfoMan& walk = *man_->ResolvedMove(walk_);
  // Serves as scratch space for the calls below. They return either a move's own list or this one,
  // so its size shows whether a blend was really written.
  BlendAnimSelections output;

  Play(-1, -1, 1.0f);
  EXPECT_EQ(man_->GetAimingWeights(State(), output), &output) << "no move: the output list, unchanged";
  EXPECT_EQ(output.Size(), 0);

  Play(stand_, walk_, 0.5f);
  EXPECT_EQ(man_->GetLeaningWeights(State(), output), &stand.leaningBlend->selections)
      << "one set shared by both moves is returned as it is";
  EXPECT_EQ(output.Size(), 0);

  Play(stand_, walk_, 0.999999f);
  // A finished blend also returns the move's own list by address, with nothing copied.
  EXPECT_EQ(man_->GetAimingWeights(State(), output), &stand.aimingBlend->selections);

  Play(stand_, walk_, 0.5f);
  // The two sets must differ here, or the shortcut for a shared set would be taken and no blending
  // tested.
  ASSERT_NE(stand.aimingBlend, walk.aimingBlend);
  const BlendAnimSelections* const blended = man_->GetAimingWeights(State(), output);
  ASSERT_EQ(blended, &output);
  ASSERT_EQ(output.Size(), 1);
  // One bone set weighted 1.0 in one move and 0.5 in the other comes to 0.75 at equal shares.
  EXPECT_FLOAT_EQ(output[0].weight, 0.5f * 1.0f + 0.5f * 0.5f);
  EXPECT_EQ(man_->GetGestureMask(State(), output), nullptr) << "no gesture type";
}

TEST_F(ManMoveQueriesTest, ASubclassOutsideTheMovesRecordsUsesTheMovesOwnRecord) {
  const int32_t light = man_->Type().moveType->InjurySubclass(MoveInjuryState::Light);
  ASSERT_GE(light, 0);
  Play(walk_, -1, 1.0f);
  struct Case {
    int32_t subclass;
    float expected;
  };
  // Without a subclass, or with one such as 57 that has no record, the lookup falls back to Walk's
  // own limit of 0.8. Only the light injury reaches the record with 0.9.
  for (const Case c : {Case{-1, 0.8f}, Case{light, 0.9f}, Case{57, 0.8f}}) {
    man_->movesLayer.SetAnimSubclass(c.subclass);
    EXPECT_FLOAT_EQ(man_->BlendMoveMember(State(), &MoveInfoMan::limitGunMovement, 0.0f), c.expected) << c.subclass;
  }
}

TEST_F(ManMoveQueriesTest, ActionLookupsUseTheMovesMapOrSearchTheStanceMaps) {
  Play(stand_, -1, 1.0f);
  EXPECT_EQ(Man::PrimaryMoveOf(man_->GetActionEntry(ManAction::Stop)), walk_);
  EXPECT_EQ(man_->GetActionEntryByName("Stop").move, walk_);

  Play(Id("Lone"), -1, 1.0f);
  // A move that has a map is bound by it: the search through the stance's other maps is for the
  // case of no move, not for a map that lacks the action.
  EXPECT_EQ(man_->GetActionEntry(ManAction::Stop).move, -1) << "its own map names nothing";
  Play(-1, -1, 1.0f);
  // No move, so no map: the first map of the default stance that names a
  // move, past one that names none.
  EXPECT_EQ(man_->GetActionEntry(ManAction::Stop).move, walk_);
  EXPECT_EQ(man_->GetActionEntry(ManAction::Default).move, stand_);
  // 12 is the degree of UnarmedActions, and the same map's Default gives the move checked next.
  EXPECT_EQ(man_->GetDefaultUpperBodyPosition(), 12) << "a unit with empty hands";
  EXPECT_EQ(man_->GetDefaultMove(), Id("Unarmed"));

  // Recording starts here, so the counts below cover only the lookups that follow.
  vorn::test::RecordingFrameFunctions log;
  const ActionMapEntry unknown = man_->GetActionEntry(ManAction::LadderOffTop);
  EXPECT_EQ(unknown.move, -1);
  EXPECT_EQ(unknown.secondary, 0);
  EXPECT_EQ(Man::PrimaryMoveOf(unknown), -1);
  EXPECT_TRUE(log.Texts(Slot::ErrF).empty()) << "an unknown action is absent without a line";

  Play(stand_, -1, 1.0f);
  // Die is written as an array with a layer name, which makes it a secondary-layer entry.
  // PrimaryMoveOf answers -1 for it and logs, and the second round shows that the line is not
  // limited to one time.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Man::PrimaryMoveOf(man_->GetActionEntry(ManAction::Die)), -1);
  int refusals = 0;
  for (const std::string& text : log.Texts(Slot::ErrF)) refusals += text == "Secondary layer not supported here";
  EXPECT_EQ(refusals, 2) << "refused with the line each time";
}

TEST_F(ManMoveQueriesTest, MoveValuesNamesAndTheNoAnimationCases) {
  Play(stand_, walk_, 1.0f);
  // The move's name comes back in lower case although the configuration writes "Stand".
  EXPECT_STREQ(man_->GetCurrentMoveName(), "stand");
  EXPECT_STREQ(man_->GetWantedMoveName(), "stand") << "the queue is empty";
  EXPECT_FLOAT_EQ(man_->GetTimeInMove(), 0.0f) << "a move without animation";
  // An unknown name and a move without animation give the same neutral speed of 1.
  EXPECT_FLOAT_EQ(man_->GetMoveSpeedByName("nothing"), 1.0f);
  EXPECT_FLOAT_EQ(man_->GetMoveSpeedByName("walk"), 1.0f);
  State().movesState.primary.time = 0.25f;
  EXPECT_FLOAT_EQ(man_->GetMovePhase(), 0.25f);
  // The phase runs from 0 to 1, and at a speed of 1 the rest is 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(man_->GetTimeLeftInMove(), 0.75f);
  Play(-1, -1, 1.0f);
  // No move gives an empty string and not null, so callers can print or compare the name
  // unchecked.
  EXPECT_STREQ(man_->GetCurrentMoveName(), "");
  EXPECT_FLOAT_EQ(man_->GetTimeLeftInMove(), 0.0f);
  EXPECT_EQ(man_->GetCurrentActionContext(), nullptr);
}

TEST_F(ManMoveQueriesTest, ThePostureFactorFollowsTheUpDegree) {
  // One value per degree, in order. The fractions are compared to within a few float steps, so
  // 0.3333 and 0.66667 are the exact constants expected; a true third or two thirds would fail.
  const float expected[kUpDegreeCount] = {1.0f,    0.66667f, 0.3333f, 0.3333f, 0.3333f, 0.3333f,
                                          0.66667f, 0.66667f, 1.0f,    1.0f,    1.0f,    0.3333f,
                                          1.0f,    1.0f,    1.0f,    1.0f,    1.0f};
  for (int32_t degree = 0; degree < kUpDegreeCount; ++degree) {
    EXPECT_FLOAT_EQ(Man::PostureFactorOf(degree), expected[degree]) << degree;
  }
  // Walk's action map has the degree 8, whose entry in the table is 1.
  Play(Id("Walk"), -1, 1.0f);
  EXPECT_FLOAT_EQ(man_->GetPostureFactor(), 1.0f) << "Combat";
  Play(-1, -1, 1.0f);
  EXPECT_FLOAT_EQ(man_->GetPostureFactor(), 1.0f) << "the layer's default Stand";
}

}  // namespace
}  // namespace man_type_test
