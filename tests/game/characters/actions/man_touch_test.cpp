// A character pressed against an object: a fast physics body that runs
// into it hurts it and loses its momentum, a slow one does neither; the
// local player's character climbs a ladder it keeps touching for 0.75 s,
// once, never gets into a vehicle unasked, and on the dedicated server no
// action is ever taken.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "entities/entity_user_actions.h"
#include "src/base_world/physics_controller.h"
#include "tests/entities/entity_support.h"
#include "tests/game/characters/actions/man_actions_fixture.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace man_touch_test {
namespace {

class TouchingMan final : public Man {
 public:
  explicit TouchingMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  bool IsLocalPlayerPerson() const override { return localPlayer; }
  void PerformAutoAction(Action& action) override { performed.push_back(action.Type()); }
  bool localPlayer = false;
  std::vector<int32_t> performed;
};

// An object that offers the given user actions with their priorities.
class OfferingObject final : public EntityAI {
 public:
  explicit OfferingObject(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}
  void GetActions(const ActionCollector& collect, EntityAI*) override {
    for (const auto& [type, priority] : offers) {
      UIAction entry;
      entry.action = Ref<Action>(new ActionBasic(type, this));
      entry.priority = priority;
      collect(entry);
    }
  }
  std::vector<std::pair<int32_t, float>> offers;
};

class MovingBody final : public zrn::PhysicsController {
 public:
  Vector3 GetVelocity() const override { return velocity; }
  bool IsDynamic() const override { return true; }
  float GetMass() const override { return mass; }
  void ApplyImpulse(const Vector3& impulse, bool) override { impulses.push_back(impulse); }
  Vector3 velocity;
  float mass = 100.0f;
  std::vector<Vector3> impulses;
};

class ManTouchTest : public man_type_test::ManTypeTest {
 protected:
  ManTouchTest() : type_(new EntityAIType(ParamEntryPtr())) {
    UseMen("class Plain: ManBase {};");
    man_ = Ref<TouchingMan>(new TouchingMan(*static_cast<ManType*>(BoundType("Plain"))));
    world_.gameTime = Time(10000);
  }
  ~ManTouchTest() override { man_.Free(); }
  Ref<OfferingObject> Offering(std::vector<std::pair<int32_t, float>> offers) {
    Ref<OfferingObject> object(new OfferingObject(type_.Get()));
    object->offers = std::move(offers);
    return object;
  }
  // Touches the object every 0.25 s for that long.
  void TouchFor(Object& object, float seconds) {
    for (float t = 0.0f; t <= seconds + 1e-4f; t += 0.25f) {
      man_->OnTouch(&object);
      world_.gameTime = world_.gameTime.AddSeconds(0.25f);
    }
  }

  man_actions_test::ServerSwitch server_;
  Ref<EntityAIType> type_;
  Ref<TouchingMan> man_;
};

constexpr int32_t kGetInCargo = 3;
constexpr int32_t kLadderOnDown = 47;
constexpr int32_t kLadderOnUp = 48;

TEST_F(ManTouchTest, TheLocalPlayerClimbsALadderTouchedFor075SecondsOnce) {
  man_->localPlayer = true;
  // The higher priority wins; the heal is no automatic candidate at all.
  Ref<OfferingObject> ladder = Offering({{kLadderOnDown, 1.0f}, {kLadderOnUp, 2.0f}, {70, 9.0f}});
  TouchFor(*ladder, 0.5f);
  EXPECT_TRUE(man_->performed.empty()) << "less than 0.75 s of contact";
  EXPECT_TRUE(man_->IsAutoActionPending(kLadderOnUp, ladder.Get()));
  EXPECT_FALSE(man_->IsAutoActionPending(kLadderOnDown, ladder.Get()));
  TouchFor(*ladder, 2.0f);
  EXPECT_EQ(man_->performed, std::vector<int32_t>{kLadderOnUp}) << "once";
  EXPECT_FALSE(man_->IsAutoActionPending(kLadderOnUp, ladder.Get()));

  // A new contact starts the wait again.
  Ref<OfferingObject> other = Offering({{kLadderOnDown, 1.0f}});
  man_->OnTouch(other.Get());
  EXPECT_EQ(man_->performed.size(), 1u);
  man_->OnTouchEnd();
  EXPECT_FALSE(man_->IsAutoActionPending(kLadderOnDown, other.Get())) << "nothing touched any more";
}

TEST_F(ManTouchTest, GettingInIsNeverAutomaticAndTheDedicatedServerTakesNoAction) {
  man_->localPlayer = true;
  Ref<OfferingObject> car = Offering({{kGetInCargo, 5.0f}});
  TouchFor(*car, 3.0f);
  EXPECT_TRUE(man_->performed.empty());
  EXPECT_EQ(man_->autoActionType, kGetInCargo) << "tracked, not taken";

  man_->localPlayer = false;
  Ref<OfferingObject> ladder = Offering({{kLadderOnUp, 1.0f}});
  man_->OnTouch(ladder.Get());
  EXPECT_TRUE(man_->autoActionDone) << "done at the first contact";
  TouchFor(*ladder, 3.0f);
  EXPECT_TRUE(man_->performed.empty());
}

TEST_F(ManTouchTest, AFastBodyHurtsAndLosesItsMomentumASlowOneDoesNeither) {
  struct Case {
    Vector3 velocity;
    bool cancelled;
  };
  for (const Case c : {Case{Vector3(-1.9f, 0, 0), false}, Case{Vector3(-5, 0, 0), true}}) {
    Ref<OfferingObject> crate = Offering({});
    Matrix4 at = kIdentityMatrix4;
    at.position = Vector3(1, 0, 0);
    crate->Move(at);
    auto body = std::make_unique<MovingBody>();
    body->velocity = c.velocity;
    MovingBody& watched = *body;
    crate->SetPhysicsController(std::move(body));
    man_->OnTouch(crate.Get());
    if (c.cancelled) {
      ASSERT_EQ(watched.impulses.size(), 1u);
      EXPECT_NEAR(watched.impulses[0].x, 500.0f, 1e-3f) << "the body's momentum is cancelled";
    } else {
      EXPECT_TRUE(watched.impulses.empty()) << "a body under 2 m/s keeps its momentum";
    }
    crate->SetPhysicsController(nullptr);
  }
}

TEST(ManPushDamage, ThePushHurtsByTheMomentumTowardTheCharacterAboveAThreshold) {
  struct Case {
    Vector3 momentum;
    float armor;
    float damage;
  };
  const Vector3 toward(1, 0, 0);
  const Case cases[] = {
      {Vector3(), 1.0f, 0.0f},
      {Vector3(500, 0, 0), 1.0f, 0.05f},      // sqrt(3) x 0.05 is above 0.05
      {Vector3(250, 0, 0), 1.0f, 0.0f},       // sqrt(3) x 0.025 = 0.043: too small
      {Vector3(0, 0, 500), 1.0f, 0.0f},       // across the character, not into it
      {Vector3(500, 0, 0), 2.0f, 0.1f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Man::PushDamageOf(c.momentum, toward, c.armor), c.damage, 1e-6f) << c.momentum.x << " " << c.armor;
  }
}

}  // namespace
}  // namespace man_touch_test
