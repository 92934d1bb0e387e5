// The body's boxes, standing, lying and dead, widened by the moves'
// bounding sphere; the aim lag filter's step.

#include <gtest/gtest.h>

#include <string>

#include "tests/entities/entity_support.h"
#include "tests/game/characters/animation/man_animation_fixture.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace man_body_boxes_test {
namespace {

// Puts one character into moves that differ in upDegree and boundingSphere and reads back its box
// and radius, first with nothing queued and then with a queued move. The fixture's StandIn resets
// the moves layer, so a pose is reached without simulating a transition. The aim filter is tested
// as a static function with plain numbers. The hit reaction test takes a survivor from another
// fixture and hits it below, between and beyond its leaning and head axes.
class ManBodyBoxesTest : public man_type_test::ManTypeTest {
 protected:
  ManBodyBoxesTest() {
    // Stand and Prone are linked both ways so that Stand can later be queued from Prone. Wide and
    // Dead have no transition and are entered by a reset only.
    moveMembers = R"(transitionsSimple[] = {"Stand", "Prone", 1, "Prone", "Stand", 1};)";
    moveActionMaps = R"(
      class StandActions: NoActions { upDegree = 10; Default = "Stand"; };
      class ProneActions: NoActions { upDegree = 4; Default = "Prone"; };
      class DeadActions: NoActions { upDegree = 0; Default = "Dead"; };)";
    UseMen("class Plain: ManBase {};", "",
           R"(class Stand: Default { Actions = "StandActions"; boundingSphere = 1; };
              class Wide: Default { Actions = "StandActions"; boundingSphere = 1.5; };
              class Prone: Default { Actions = "ProneActions"; boundingSphere = 1; };
              class Dead: Default { Actions = "DeadActions"; boundingSphere = 0.5; };)");
    ManType& type = *static_cast<ManType*>(BoundType("Plain"));
    // The moves are attached before the character is made, and StandIn looks its move ids up
    // through the same pointer.
    type.moveType = TheMovesTypeManBank().Get("TestMoves");
    man_ = man_test::MakeTestMan(type);
  }
  // The destructor body runs before the base fixture is torn down, so the character goes while its
  // type is still there.
  ~ManBodyBoxesTest() override { man_.Free(); }
  void StandIn(const char* move) {
    man_->movesLayer.Reset(man_->ManState().movesState, *man_->Type().moveType,
                           MoveRequest(man_->Type().moveType->GetMoveId(move)));
  }
  Ref<man_test::TestMan> man_;
};

TEST_F(ManBodyBoxesTest, TheBodyBoxIsLowWhileLyingAndWidensWithTheBoundingSphere) {
  struct Case {
    const char* move;
    float top;
    float radius;
    float minX;
  };
  // Wide exceeds a sphere of 1 by 0.5, and half of that, 0.25, is added on either side: the top
  // rises by 0.25 x 2.0 to 2.4, the left side moves out by 0.25 x 1.6 to -1.2, and the radius
  // grows from 2 to 3.
  const Case cases[] = {
      {"Stand", 1.9f, 2.0f, -0.8f},
      {"Prone", 0.8f, 2.0f, -0.8f},
      {"Dead", 0.8f, 2.0f, -0.8f},     // a sphere under 1 never shrinks it
      {"Wide", 1.9f + 0.25f * 2.0f, 3.0f, -0.8f - 0.25f * 1.6f},
  };
  for (const Case& c : cases) {
    StandIn(c.move);
    ObjectBox box;
    const float radius = man_->GetAnimatedBoundingBox(0, box, man_->GetVisualState(), 0);
    EXPECT_NEAR(radius, c.radius, 1e-5f) << c.move;
    EXPECT_NEAR(box[1].y, c.top, 1e-5f) << c.move;
    EXPECT_NEAR(box[0].x, c.minX, 1e-5f) << c.move;
  }
  // A lying body with a queued move stands tall: it may be getting up.
  StandIn("Prone");
  // Nothing is simulated after this, so the body is still in Prone and only the queue differs from
  // the Prone row above.
  ASSERT_TRUE(man_->PlayPrimaryMove(MoveRequest(man_->Type().moveType->GetMoveId("Stand"))));
  ObjectBox box;
  man_->GetAnimatedBoundingBox(0, box, man_->GetVisualState(), 0);
  EXPECT_NEAR(box[1].y, 1.9f, 1e-5f);
  Vector3 centre;
  EXPECT_EQ(man_->GetCentreAndRadiusBox(box, centre), 1.0f);
  EXPECT_NEAR(centre.y, 0.9f, 1e-5f);
}

TEST(ManApproachAim, TheLaggedAimMovesTowardTheAimAndStopsThere) {
  struct Case {
    float aim;
    float lagged;
    float rate;
    float boost;
    float deltaT;
    float expected;
  };
  const Case cases[] = {
      {0.0f, 1.0f, 1.0f, 0.0f, 0.1f, 0.9f},     // v = 1, s = 0.1
      {0.0f, 1.0f, 1.0f, 4.0f, 0.1f, 0.8f},     // |v| under the boost: doubled
      {0.0f, 0.1f, 1.0f, 4.0f, 0.1f, 0.08f},    // doubled, within the boost
      {0.0f, 1.0f, 50.0f, 0.0f, 0.1f, 0.0f},    // a step past the aim stops at it
      {0.5f, 0.5f, 1.0f, 0.0f, 0.1f, 0.5f},     // already there
  };
  for (const Case& c : cases) {
    // The argument order is not that of the table: deltaT comes second. Offset 0 with scale 1
    // leaves the lagged value as it is.
    EXPECT_NEAR(Man::ApproachAim(c.aim, c.deltaT, c.lagged, 0.0f, 1.0f, c.rate, c.boost), c.expected, 1e-5f)
        << c.aim << " " << c.lagged << " rate " << c.rate;
  }
  // The offset adds 1 x 0.5 to the lagged 1, giving 1.5; a step of 1.5 x 0.1 then leaves 1.35.
  EXPECT_NEAR(Man::ApproachAim(0.0f, 0.1f, 1.0f, 1.0f, 0.5f, 1.0f, 0.0f), 1.35f, 1e-5f) << "the offset is scaled";
}

}  // namespace
}  // namespace man_body_boxes_test

namespace man_hit_reaction_test {
namespace {

using man_type_test::ManAnimationTest;

TEST_F(ManAnimationTest, AHitAboveTheLeaningAxisBendsTheBodyByItsAmmunitionsEffect) {
  UseSurvivor();
  Vector3 lean;
  Vector3 head;
  ASSERT_TRUE(man_->GetLeaningAxisPosition(man_->ManState(), lean));
  ASSERT_TRUE(man_->GetHeadAxisPosition(man_->ManState(), head));
  ASSERT_GT(head.y, lean.y + 0.2f) << "an upright body";
  const Vector3 chest = lean + (head - lean) * 0.5f + Vector3(0.0f, 0.0f, 0.2f);
  // The two hits without effect come first, while hunchWanted is still 0; after the 0.6 hit a zero
  // could no longer be expected.
  man_->SetHitReaction(chest, 0.005f);
  EXPECT_EQ(man_->hunchWanted, 0.0f) << "an effect of 0.01 or less does nothing";
  man_->SetHitReaction(lean - Vector3(0.0f, 0.5f, 0.0f), 0.6f);
  EXPECT_EQ(man_->hunchWanted, 0.0f) << "a hit below the leaning axis does not bend it";
  man_->SetHitReaction(chest, 0.6f);
  EXPECT_EQ(man_->hunchWanted, 0.6f);
  EXPECT_FALSE(man_->hunchBeyond);
  EXPECT_NEAR(man_->hunchAxis.Size(), 1.0f, 1e-4f);
  man_->SetHitReaction(head + (head - lean) * 0.5f, 0.6f);
  EXPECT_TRUE(man_->hunchBeyond) << "above the head axis";
}

}  // namespace
}  // namespace man_hit_reaction_test
