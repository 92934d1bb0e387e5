// A character's candidate state against a crate: measured by its depth,
// pushed out once within the step's bound, and left as it was when the
// push would make things worse.

#include <gtest/gtest.h>

#include "objects/collision_buffer.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"
#include "tests/objects/inert_object_landscape.h"

namespace man_potential_check_test {
namespace {

// A crate filling x in [-1, 1]: a body whose origin stands inside touches
// it with a push toward +x as deep as it is from that face (the contact's
// normal, as the landscape gives it, points from the body into the crate). A second,
// movable object can stand beyond the crate's face to block the way out.
class CrateLandscape final : public vorn::test::InertObjectLandscape {
 public:
  CrateLandscape() { InstallObjectLandscape(this); }
  ~CrateLandscape() override { InstallObjectLandscape(nullptr); }

  void ObjectCollision(CollisionBuffer& result, const Object&, const ObjectVisualState& state, bool,
                       bool) const override {
    ++queries;
    const float x = state.Position().x;
    if (x > -1.0f && x < 1.0f) AddContact(result, crate.Get(), 1.0f - x, Vector3(-1, 0, 0));
    if (wall && x >= 1.0f && x < 5.0f) AddContact(result, wall.Get(), 5.0f, Vector3(1, 0, 0));
  }

  Ref<Object> crate{new Object(nullptr, CreationRecord{-1, -5}, true)};
  Ref<Object> wall;
  mutable int queries = 0;

 private:
  static void AddContact(CollisionBuffer& result, Object* object, float depth, const Vector3& normal) {
    CollisionResult& contact = result.Append();
    contact.object = object;
    contact.component = 0;
    contact.under = depth;
    contact.normal = normal;
  }
};

class ManPotentialCheckTest : public man_type_test::ManTypeTest {
 protected:
  ManPotentialCheckTest() { UseMen("class Plain: ManBase {};"); }
  Ref<man_test::TestMan> MakeManAt(float x) {
    Ref<man_test::TestMan> man = man_test::MakeTestMan(*static_cast<ManType*>(BoundType("Plain")));
    man->ManState().SetPosition(Vector3(x, 0, 0));
    return man;
  }
  CrateLandscape landscape_;
};

TEST_F(ManPotentialCheckTest, AStateHalfInsideTheCrateIsMeasuredWithAPushOut) {
  Ref<man_test::TestMan> man = MakeManAt(0.0f);
  Vector3 push;
  EXPECT_FLOAT_EQ(man->ValidatePotentialState(man->ManState(), true, &push, false), 1.0f);
  EXPECT_NEAR(push.x, 1.01f, 1e-5f) << "the push-out reaches 1 cm beyond the face";
  EXPECT_TRUE(man->collisionStaticMain);
  EXPECT_FALSE(man->collisionBlocking);

  Ref<man_test::TestMan> outside = MakeManAt(3.0f);
  EXPECT_EQ(outside->ValidatePotentialState(outside->ManState(), true, &push, false), 0.0f);
  EXPECT_EQ(push.SquaredSize(), 0.0f);
}

TEST_F(ManPotentialCheckTest, OneRepairPushesTheStateOutWithinTheStepsBound) {
  struct Case {
    float startX;
    float speedX;
    float endX;
    float depth;
  };
  const Case cases[] = {
      {0.8f, 0.0f, 1.01f, 0.0f},    // a short push frees it
      {-0.5f, 2.0f, 0.9f, 0.1f},   // along a 2 m/s walk: 1.4 m at most in 0.1 s
      {-0.5f, 12.0f, 0.0f, 1.0f},  // along a 12 m/s run: 0.5 m at most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startX);
    Ref<man_test::TestMan> man = MakeManAt(c.startX);
    ManVisualState candidate(man->ManState());
    candidate.SetSpeed(Vector3(c.speedX, 0, 0));
    landscape_.queries = 0;
    const float depth = man->CheckAndRepairPotencialState(candidate, 0.0f, 0.1f, 0.0f, false);
    EXPECT_NEAR(candidate.Position().x, c.endX, 1e-4f);
    EXPECT_NEAR(depth, c.depth, 1e-4f);
    EXPECT_LE(landscape_.queries, 2) << "one push-out per call";
  }
}

TEST_F(ManPotentialCheckTest, ARepairThatWouldBeWorseKeepsTheCandidate) {
  landscape_.wall = Ref<Object>(new Object(nullptr, CreationRecord{-1, 7}, true));
  Ref<man_test::TestMan> man = MakeManAt(0.5f);
  ManVisualState candidate(man->ManState());
  const float depth = man->CheckAndRepairPotencialState(candidate, 0.0f, 0.1f, 0.0f, false);
  EXPECT_FLOAT_EQ(depth, 0.5f);
  EXPECT_FLOAT_EQ(candidate.Position().x, 0.5f);
}

TEST_F(ManPotentialCheckTest, ACharacterNeitherLocalNorAPlayersIsNeverChecked) {
  Ref<man_test::TestMan> man = MakeManAt(0.0f);
  man->SetLocal(false);
  landscape_.queries = 0;
  EXPECT_EQ(man->ValidatePotentialState(man->ManState(), true, nullptr, false), 0.0f);
  EXPECT_EQ(landscape_.queries, 0);
}

}  // namespace
}  // namespace man_potential_check_test
