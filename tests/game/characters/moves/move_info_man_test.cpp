// A character's full-body move records: variant lists and their choice,
// leaning, the variant after a count, speed ranges, the records of the
// animation subclasses, the collision capsules the moves share, and the
// gesture moves' masks.

#include "game/characters/moves/move_info_man.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/characters/moves/man_moves_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace man_moves_test {
namespace {

using vorn::test::Slot;

const MoveInfoMan& ManRecord(const MovesTypeMan& type, const char* move) {
  const MoveInfoMan* const info = type.GetManMoveInfo(type.GetMoveId(move));
  EXPECT_NE(info, nullptr) << move;
  return *info;
}

class MoveInfoManTest : public testing::Test {
 protected:
  // Called at most once in a test. A second call would build the new fixture before destroying the
  // old one, and the old destructor would then clear the animations the new one had just given to
  // the banks.
  void Load(const std::string& states, const std::string& members = "") {
    moves_ = std::make_unique<LoadedManMoves>(ManMovesClassText(states, members));
    type_ = moves_->Load();
  }
  const MoveInfoMan& Move(const char* name) const { return ManRecord(*type_, name); }
  int32_t Id(const char* name) const { return type_->GetMoveId(name); }

  // Declaration order matters here. The recorder exists before anything is loaded, and since
  // members are destroyed in reverse, the type is released first, while the configuration and
  // animations it was loaded from still stand.
  const vorn::test::ReportLogOpen reportLog_;
  vorn::test::RecordingFrameFunctions log_;
  std::unique_ptr<LoadedManMoves> moves_;
  Ref<MovesTypeMan> type_;
};

// The last entry of A's list has no probability and takes what is left, 1 - 0.3 = 0.7. An AI list
// of one empty name stands for the player list, while C's AI list names something and so is kept
// as its own.
TEST_F(MoveInfoManTest, VariantListsFallBackCompleteTheirLastProbabilityAndReportBadSums) {
  Load(R"(
    class A: Default { variantsPlayer[] = {"B", 0.3, "C"}; variantsAI[] = {""}; };
    class B: Default { variantsPlayer[] = {""}; variantsAI[] = {""}; };
    class C: Default { variantsPlayer[] = {"A", 0.5, "B", 0.7}; variantsAI[] = {"Nothing", 1}; };)");
  const MoveInfoMan& a = Move("a");
  ASSERT_EQ(a.variantsPlayer.Size(), 2);
  EXPECT_EQ(a.variantsPlayer[0].move, Id("b"));
  EXPECT_FLOAT_EQ(a.variantsPlayer[1].probability, 0.7f);
  ASSERT_EQ(a.variantsAI.Size(), 2) << "the AI list is the player list";
  EXPECT_EQ(a.variantsAI[1].move, Id("c"));

  // B's player list holds only the empty name and there is nothing further to fall back to, so it
  // ends up empty, the choice gives -1, and the log names the configuration path.
  EXPECT_EQ(Move("b").variantsPlayer.Size(), 0);
  EXPECT_EQ(Move("b").ChooseVariantPlayer(), -1);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "No default vars in /TestMoves/States/B.variantsPlayer"));

  // The unknown name keeps its entry with move -1 rather than being dropped, so code that takes a
  // variant's move has to expect -1.
  EXPECT_EQ(Move("c").variantsAI[0].move, -1) << "a name that is no move";
  int sums = 0;
  // C's player list adds up to 0.5 + 0.7 = 1.2 and is the one list reported. A's completed list
  // and C's AI list both add up to 1.
  for (const std::string& line : log_.Texts(Slot::LstF)) sums += line.find("wrong sum of probabilities") != std::string::npos;
  EXPECT_EQ(sums, 1);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Animation config /TestMoves/States/C.variantsPlayer - wrong sum of probabilities (1.200)"));
  EXPECT_EQ(Move("c").variantsPlayer.Size(), 2) << "kept as read";
}

// Each probability is taken off the draw in turn, and an entry wins when the draw is within its
// share, the upper end included: 0.25 still gives move 3, 0.3 leaves 0.05 for move 7, and 0.9 lies
// past the total of 0.75 and gives -1. These shares are exact in binary, so the boundary cases do
// not hang on rounding.
TEST(MoveVariants, TheDrawWalksTheProbabilitiesAndMayRunOut) {
  AutoArray<MoveVariant> variants;
  variants.Add(MoveVariant{3, 0.25f});
  variants.Add(MoveVariant{7, 0.5f});
  struct Case {
    float draw;
    int32_t move;
  } cases[] = {{0.0f, 3}, {0.25f, 3}, {0.3f, 7}, {0.75f, 7}, {0.9f, -1}};
  for (const Case& c : cases) EXPECT_EQ(MoveInfoMan::ChooseVariant(variants, c.draw), c.move) << c.draw;
  EXPECT_EQ(MoveInfoMan::ChooseVariant(AutoArray<MoveVariant>(), 0.1f), -1);
}

TEST_F(MoveInfoManTest, LeaningFactorVariantAfterAndSpeedRange) {
  Load(R"(
    class Lean: Default { leaningFactorBeg = 2; leaningFactorEnd = 4; leaningFactorZeroPoint = 0.25; };
    class Blend: Default { leaningFactorBeg = 2; leaningFactorEnd = 4; leaningFactorZeroPoint = 3; };
    class Flat: Default { variantAfter[] = {6, 9, 6}; };
    class Fast: Default { speed = 2e9; };)");
  // With the zero point inside the phase, the factor runs from the begin value down to 0 at that
  // point and up to the end value: at 0.125, half way to 0.25, it is 2 * 0.5 = 1. A zero point of
  // 3 lies outside the phase, so the factor blends straight from 2 to 4 and is 3 in the middle.
  struct Case {
    const char* move;
    float phase;
    float factor;
  } cases[] = {{"lean", 0.0f, 2.0f}, {"lean", 0.25f, 0.0f}, {"lean", 1.0f, 4.0f}, {"lean", 0.125f, 1.0f},
               {"blend", 0.0f, 2.0f}, {"blend", 0.5f, 3.0f}, {"blend", 1.0f, 4.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Move(c.move).GetLeaningFactor(c.phase), c.factor) << c.move << " at " << c.phase;
  }
  // {5, 10, 20}: 5 + n wrapped by the range 15.
  EXPECT_FLOAT_EQ(Move("lean").GetVariantAfter(4), 9.0f);
  // 5 + 17 = 22 passes the upper value 20, and taking off the range of 15 gives 7. The first and
  // last values of the Flat move are equal, so its range is 0 and there is nothing to wrap by.
  EXPECT_FLOAT_EQ(Move("lean").GetVariantAfter(17), 7.0f);
  EXPECT_FLOAT_EQ(Move("flat").GetVariantAfter(4), 6.0f) << "an empty range has its first value";
  // With a speed of 2e9 both axes report an empty range from 0 to 0, in contrast to the ordinary
  // move below.
  EXPECT_EQ(Move("fast").GetSpeedRangeZ(), std::make_pair(0.0f, 0.0f));
  EXPECT_EQ(Move("fast").GetSpeedRangeX(), std::make_pair(0.0f, 0.0f));
  // Without an animation the displacement counts as 1: relSpeedMin 0 to
  // relSpeedMax 1 of the Default move.
  EXPECT_EQ(Move("lean").GetSpeedRangeZ(), std::make_pair(0.0f, 1.0f));
}

TEST_F(MoveInfoManTest, ValuesAndBlendSetsAreReadWithTheirDefaults) {
  Load(R"(
    class Crawl: Default { bodyPosition = "PRONE"; allowMelee = 1; camShakeFire = 0.3; shakeBody = "shakeLegs"; };
    class Stand: Default { bodyPosition = "upright"; };
    class Kneel: Default { bodyPosition = "kneel"; };)");
  EXPECT_EQ(Move("crawl").bodyPosition, MoveBodyPosition::Prone);
  EXPECT_EQ(Move("stand").bodyPosition, MoveBodyPosition::Stand);
  EXPECT_EQ(Move("kneel").bodyPosition, MoveBodyPosition::Kneel);
  EXPECT_TRUE(Move("crawl").allowMelee);
  EXPECT_FALSE(Move("stand").allowMelee);
  EXPECT_FLOAT_EQ(Move("crawl").camShakeFire, 0.3f);
  EXPECT_FLOAT_EQ(Move("stand").camShakeFire, 1.0f);
  // The pointers are compared, not the contents. Both moves name the same member and hold one
  // object, so a change made through one move would show in the other.
  EXPECT_EQ(Move("stand").aimingBlend.Get(), Move("crawl").aimingBlend.Get()) << "one blend set per member";
  // A move that names no shakeBody still holds a blend set, an empty one, so the pointer can be
  // followed without a null check.
  EXPECT_EQ(Move("stand").shakeBodyBlend->selections.Size(), 0) << "aimingNo without shakeBody";
  ASSERT_EQ(Move("crawl").shakeBodyBlend->selections.Size(), 1);
  EXPECT_TRUE(Move("stand").enableDirectControl);
  EXPECT_FLOAT_EQ(Move("stand").boundingSphere, 1.5f);
}

// The light record belongs to Walk because Walk writes the class itself. Child only inherits that
// class and gets no record, while Heir gets one by setting subclassInherit.
TEST_F(MoveInfoManTest, SubclassRecordsAreOwnClassesUnlessInheritedAndHeavyInjuryFallsBackToLight) {
  Load(R"(
    class Walk: Default { file = "anims\walk"; limitGunMovement = 0.2;
      class injuredlight { file = "anims\limp"; limitGunMovement = 0.9; WeaponIK = 2; rightHandIKCurve[] = {0.5}; }; };
    class Child: Walk {};
    class Heir: Walk { subclassInherit = 1; };)",
       R"(animationSubclasses[] = {"injuredlight", "injuredheavy"};)");
  // The subclass ids come from the animationSubclasses list and not from the moves, so
  // injuredheavy has an id although no move defines such a class.
  const int32_t light = type_->InjurySubclass(MoveInjuryState::Light);
  const int32_t heavy = type_->InjurySubclass(MoveInjuryState::Heavy);
  ASSERT_GE(light, 0);
  ASSERT_GE(heavy, 0);
  const MoveInfoMan* const limp = Move("walk").SubclassInfo(light);
  ASSERT_NE(limp, nullptr);
  EXPECT_FLOAT_EQ(limp->limitGunMovement, 0.9f);
  // The subclass writes WeaponIK where the base move writes weaponIK, and the value still arrives:
  // key names match without case.
  EXPECT_EQ(limp->weaponIK, 2);
  EXPECT_FLOAT_EQ(limp->RightHandIKWeight(0.1f), 0.5f);
  EXPECT_STREQ(limp->animation->GetName().CStr(), "anims\\limp.rtm");
  EXPECT_FLOAT_EQ(Move("walk").limitGunMovement, 0.2f) << "the move's own record is unchanged";
  EXPECT_EQ(Move("walk").SubclassInfo(heavy), limp) << "heavy shares the light record";
  EXPECT_EQ(Move("child").SubclassInfo(light), nullptr) << "an inherited class does not count";
  EXPECT_NE(Move("heir").SubclassInfo(light), nullptr);
  // Comparing the addresses of the names shows that the effective info leads to the very animation
  // of the subclass record, not to another one with an equal name.
  EXPECT_EQ(&type_->GetEffectiveInfo(Id("walk"), light)->animation->GetName(), &limp->animation->GetName());
}

TEST_F(MoveInfoManTest, MovesWithAFileShareTheirCapsulesAndMovesWithoutOneHaveNone) {
  model_view_test::FakeModelView capsule;
  capsule.selections.push_back({InternedString("head_top"), {0}});
  capsule.points.push_back(Vector3(0.0f, 1.8f, 0.0f));
  moves_ = std::make_unique<LoadedManMoves>(ManMovesClassText(R"(
    class Walk: Default { file = "anims\walk"; hasCollShapeSafe = 1; collisionShapeSafe = "safe.p3d"; };
    class Run: Default { file = "anims\run"; };
    class Idle: Default {};)", R"(collisionVertexPattern[] = {"head_top"}; collisionGeomCompPattern[] = {1};)"));
  // The model is added between building the fixture and loading, because the capsules are read
  // during the load. This is why the test does not use the Load helper, which does both at once.
  // No model is added for safe.p3d, so the fake answers that name with null.
  moves_->capsules.models.emplace("capsule.p3d", capsule);
  type_ = moves_->Load();
  ASSERT_TRUE(Move("walk").collisionShape);
  EXPECT_EQ(Move("walk").collisionShape.Get(), Move("run").collisionShape.Get());
  EXPECT_EQ(moves_->capsules.loads["capsule.p3d"], 1) << "the model is read once";
  EXPECT_TRUE(Move("walk").collisionShape->IsInitialized());
  // The safe name wins where the move has one, even though no model was found for it; a move
  // without a safe shape answers with its ordinary name.
  EXPECT_STREQ(Move("walk").GetCollisionName().CStr(), "safe.p3d");
  EXPECT_STREQ(Move("run").GetCollisionName().CStr(), "capsule.p3d");
  EXPECT_FLOAT_EQ(Move("run").GetCollisionBounds().second.y, 1.75f);
  EXPECT_FALSE(Move("idle").collisionShape);
  // count looks without adding an entry, whereas the index operator would create the key it asks
  // about.
  EXPECT_EQ(moves_->capsules.loads.count("safe.p3d"), 1u);
  ASSERT_NE(type_->CollisionShapeName(Move("run")), nullptr);
  EXPECT_EQ(type_->CollisionShapeName(Move("idle")), nullptr);

  struct Target final : CapsuleTarget {
    void SetAnimatedVertex(int32_t vertex, const Vector3& position) override { written.push_back(vertex); }
    void SetComponentEnabled(int32_t, bool) override {}
    std::vector<int32_t> written;
  } target;
  // The entries are the target's own vertex numbers, one for each selection of the collision
  // pattern. The pattern has the single selection head_top, so its position is written to vertex 4
  // of the target.
  AutoArray<int32_t> vertices;
  vertices.Add(4);
  const AutoArray<int32_t> components;
  log_.Clear();
  // The result is false although vertex 4 is written, so false does not mean that nothing was
  // done. The log was cleared just before, which leaves only the two messages of the later calls
  // to compare.
  EXPECT_FALSE(Move("run").UpdateCollision(target, vertices, components, false));
  EXPECT_EQ(target.written, std::vector<int32_t>{4});
  EXPECT_FALSE(Move("run").UpdateCollision(target, vertices, components, true));
  EXPECT_FALSE(Move("idle").UpdateCollision(target, vertices, components, false));
  EXPECT_EQ(log_.Texts(Slot::LstF), (std::vector<std::string>{"No safe collision shape found in anims\\run.rtm",
                                                              "No collision shape found in noname"}));
}

// The bank finds sets by name without case but does not hold them. Freeing the only Ref ends the
// first set, Find then gives null, and the next name moves into the free place, so the count stays
// 1. With the first set still held, the second would need a place of its own.
TEST(CollisionCapsuleBank, ASetNoMoveHoldsLeavesItsPlaceForTheNext) {
  CollisionCapsuleBank bank;
  Ref<CollisionCapsule> first = bank.Get(RString("a.p3d"), nullptr);
  EXPECT_EQ(bank.Get(RString("A.P3D"), nullptr).Get(), first.Get());
  first.Free();
  EXPECT_EQ(bank.Find(RString("a.p3d")), nullptr);
  const Ref<CollisionCapsule> second = bank.Get(RString("b.p3d"), nullptr);
  EXPECT_EQ(bank.Places(), 1) << "the dead set's place is taken";
}

TEST_F(MoveInfoManTest, ThePreloadCheckWaitsForTheCapsuleModel) {
  moves_ = std::make_unique<LoadedManMoves>(ManMovesClassText(R"(class Walk: Default { file = "anims\walk"; };)"));
  moves_->capsules.stalled = true;
  // The probe is made directly, since the bank's Get would load the whole moves class. Preload is
  // asked about a single configuration entry before any loading, and its answer follows the
  // capsule source: no while the source is stalled, yes once it is ready.
  MovesTypeMan probe(&moves_->animations);
  const ParamEntryPtr walk = GlobalConfig().GetEntry("TestMoves").GetEntry("States").GetEntry("Walk");
  EXPECT_FALSE(MoveInfoMan::Preload(probe, walk));
  moves_->capsules.stalled = false;
  EXPECT_TRUE(MoveInfoMan::Preload(probe, walk));
}

TEST_F(MoveInfoManTest, GestureMovesTakeTheirMask) {
  moves_ = std::make_unique<LoadedManMoves>(ManMovesClassText(R"(class Wave: Default { mask = "shakeLegs"; };)", "",
                                                              "TestGestures"));
  // The gesture bank got its animations from the fixture's constructor, so the fixture has to
  // exist before this call. The move's own mask replaces the one it would inherit from Default.
  const Ref<MovesTypeGestureMan> gestures = TheMovesTypeGestureManBank().Get("TestGestures");
  const MoveInfoGestureMan* const wave = gestures->GetGestureMoveInfo(gestures->GetMoveId("wave"));
  ASSERT_NE(wave, nullptr);
  ASSERT_TRUE(wave->mask);
  EXPECT_EQ(wave->mask->selections.Size(), 1);
}

}  // namespace
}  // namespace man_moves_test
