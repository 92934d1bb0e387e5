// The action menu's gathering: who may act, the one entry of a busy person,
// the hidden Gear entry, the reach and the forward cone of a target's
// actions, the placements, and what counts as a change of the menu.

#include "ui/ingame/action_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "entities/action_classes.h"
#include "entities/person.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_brain.h"
#include "unitai/unit_crew_brains.h"

namespace action_manager_test {
namespace {

constexpr int32_t kCancelAction = 68;
constexpr int32_t kGear = 69;
constexpr int32_t kHeal = 5;
constexpr int32_t kTakeFlag = 19;

// A person of 0.6 m collision radius whose menu answers are set by the test
// and which offers the test's own actions.
class MenuPerson final : public Person {
 public:
  explicit MenuPerson(EntityAIType* type) : Person(nullptr, type, CreationRecord{}) {}
  bool IsBusyWithCancellableActivity() const override { return busy; }
  bool IsActionMenuBlocked() const override { return blocked; }
  float CollisionRadius(const ObjectVisualState&) const override { return 0.6f; }
  void GetActions(const ActionCollector& collect, EntityAI*) override {
    for (const UIAction& entry : offers) collect(entry);
  }
  bool busy = false;
  bool blocked = false;
  std::vector<UIAction> offers;
};

// An action taken from the placement the test gives it.
class PlacedAction final : public Action {
 public:
  PlacedAction(int32_t type, Object* target, int32_t placement)
      : Action(type, target), placement_(placement) {}
  int32_t CheckPlacement(EntityAI&, const Matrix4&) const override { return placement_; }
  Ref<Action> Clone() const override {
    return Ref<Action>(new PlacedAction(Type(), Target(), placement_));
  }

 private:
  int32_t placement_;
};

class ClientWorld final : public ActionManagerWorld {
 public:
  ClientWorld() : previous_(InstallActionManagerWorld(this)) {}
  ~ClientWorld() override { InstallActionManagerWorld(previous_); }
  bool IsAuthoritative() const override { return false; }

 private:
  const ActionManagerWorld* previous_;
};

UIAction Entry(Ref<Action> action, float priority = 0.0f, float radius = 2.0f) {
  UIAction entry(std::move(action));
  entry.priority = priority;
  entry.radius = radius;
  return entry;
}

// The menu's types in ascending order: at equal priorities the order is
// the actions' own.
std::vector<int32_t> Types(const std::vector<UIAction>& menu) {
  std::vector<int32_t> types;
  for (const UIAction& entry : menu)
    types.push_back(entry.action != nullptr ? entry.action->Type() : -1);
  std::sort(types.begin(), types.end());
  return types;
}

const UIAction* Find(const std::vector<UIAction>& menu, int32_t type) {
  for (const UIAction& entry : menu) {
    if (entry.action != nullptr && entry.action->Type() == type) return &entry;
  }
  return nullptr;
}

class ActionManagerTest : public vehicles_test::VehicleTest {
 protected:
  ActionManagerTest() : previousBrains_(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    UseVehicles("");
    person_ = Ref<MenuPerson>(new MenuPerson(PlainType("PersonBase")));
    target_ = Ref<MenuPerson>(new MenuPerson(PlainType("PersonBase")));
  }
  ~ActionManagerTest() override { InstallPersonBrainFactory(previousBrains_); }

  AIBrain* Unit() { return UnitOfPerson(*person_); }
  // The target stands at the point, the person at the origin facing +z.
  void PlaceTarget(const Vector3& at) {
    Matrix4 placed = kIdentityMatrix4;
    placed.position = at;
    target_->Move(placed);
  }

  PersonBrainFactory previousBrains_;
  Ref<MenuPerson> person_;
  Ref<MenuPerson> target_;
  ActionManager manager_;
};

TEST_F(ActionManagerTest, OnlyALivingFreeUnitActsAndAnEmptiedMenuIsAChangeOnce) {
  EXPECT_FALSE(manager_.ProcessActions(nullptr)) << "empty before, empty now";
  EXPECT_TRUE(manager_.MenuActions().empty());
  ASSERT_NE(Unit(), nullptr);
  EXPECT_TRUE(manager_.ProcessActions(Unit()));
  EXPECT_FALSE(manager_.MenuActions().empty());
  EXPECT_TRUE(manager_.ProcessActions(nullptr));
  EXPECT_TRUE(manager_.MenuActions().empty());
  EXPECT_FALSE(manager_.ProcessActions(nullptr));

  struct Case {
    const char* what;
    int32_t lifeState;
    int32_t captive;
    bool blocked;
    WorldCameraType camera;
    bool acts;
  };
  const Case cases[] = {
      {"alive", 0, 0, false, WorldCameraType::kInternal, true},
      {"asleep", 2, 0, false, WorldCameraType::kInternal, true},
      {"dead", 1, 0, false, WorldCameraType::kInternal, false},
      {"unconscious", 3, 0, false, WorldCameraType::kInternal, false},
      {"captive", 0, 1, false, WorldCameraType::kInternal, false},
      {"menu blocked in the gunner's view", 0, 0, true, WorldCameraType::kGunner, false},
      {"menu blocked outside it", 0, 0, true, WorldCameraType::kExternal, true},
  };
  for (const Case& c : cases) {
    Unit()->SetLifeState(c.lifeState);
    Unit()->captive = c.captive;
    person_->blocked = c.blocked;
    EXPECT_EQ(CanUseActions(Unit(), c.camera), c.acts) << c.what;
  }
}

TEST_F(ActionManagerTest, TheCameraTypeOfAChangeIsTheGunnersWhileEitherEndIsElseTheNearerEnd) {
  using T = WorldCameraType;
  struct Case {
    T old;
    T now;
    float progress;
    T taken;
  };
  const Case cases[] = {
      {T::kInternal, T::kExternal, 0.0f, T::kInternal},
      {T::kInternal, T::kExternal, 0.4f, T::kInternal},
      {T::kInternal, T::kExternal, 0.6f, T::kExternal},
      {T::kInternal, T::kExternal, 1.0f, T::kExternal},
      {T::kGunner, T::kExternal, 0.9f, T::kGunner},
      {T::kInternal, T::kGunner, 0.1f, T::kGunner},
      {T::kGunner, T::kExternal, 1.0f, T::kExternal},
      {T::kInternal, T::kGunner, 0.0f, T::kInternal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CameraTypeOfChange(c.old, c.now, c.progress), c.taken)
        << int(c.old) << " to " << int(c.now) << " at " << c.progress;
  }
}

TEST_F(ActionManagerTest, ABusyPersonIsOfferedOnlyToCancelAndEveryOtherMenuOneHiddenGear) {
  person_->offers = {Entry(Ref<Action>(new ActionBasic(kTakeFlag, person_.Get())))};
  person_->busy = true;
  ASSERT_TRUE(manager_.ProcessActions(Unit()));
  ASSERT_EQ(Types(manager_.MenuActions()), std::vector<int32_t>{kCancelAction});
  EXPECT_EQ(manager_.MenuActions()[0].action->Target(), person_.Get());

  person_->busy = false;
  ASSERT_TRUE(manager_.ProcessActions(Unit()));
  EXPECT_EQ(Types(manager_.MenuActions()), (std::vector<int32_t>{kTakeFlag, kGear}));
  const UIAction* const gear = Find(manager_.MenuActions(), kGear);
  ASSERT_NE(gear, nullptr);
  EXPECT_FALSE(gear->show);
  EXPECT_FALSE(gear->showWindow);
  EXPECT_EQ(gear->action->Target(), nullptr);

  // A Gear offered already is the only one, and the higher priority first.
  person_->offers.push_back(Entry(Ref<Action>(new ActionBasic(kGear, person_.Get())), 1.0f));
  manager_.ProcessActions(Unit());
  ASSERT_EQ(Types(manager_.MenuActions()), (std::vector<int32_t>{kTakeFlag, kGear}));
  EXPECT_EQ(manager_.MenuActions()[0].action->Type(), kGear);
  EXPECT_EQ(manager_.MenuActions()[0].action->Target(), person_.Get());
}

TEST_F(ActionManagerTest, ATargetsActionIsInReachByItsRadiusAndTheCollisionRadiusWithinTheCone) {
  struct Case {
    const char* what;
    Vector3 point;
    float radius;
    bool cone;
    bool inReach;
  };
  const Case cases[] = {
      {"2.5 m ahead, radius 2", {0.0f, 0.0f, 2.5f}, 2.0f, true, true},
      {"2.7 m ahead, radius 2", {0.0f, 0.0f, 2.7f}, 2.0f, true, false},
      {"2.1 m ahead, the reach itself 2", {0.0f, 0.0f, 2.1f}, -2.0f, true, false},
      {"1.9 m ahead, the reach itself 2", {0.0f, 0.0f, 1.9f}, -2.0f, true, true},
      {"aside and a little ahead, in the cone", {1.0f, 0.0f, 0.5f}, 2.0f, true, false},
      {"aside and a little ahead, any direction", {1.0f, 0.0f, 0.5f}, 2.0f, false, true},
      {"behind, any direction", {0.0f, 0.0f, -1.0f}, 2.0f, false, true},
  };
  const Matrix4 frame = kIdentityMatrix4;
  for (const Case& c : cases) {
    EXPECT_EQ(IsInActionRange(*person_, frame, c.point, c.radius, c.cone), c.inReach) << c.what;
  }
  // In a turned frame the cone turns with it.
  Matrix4 facingEast = kIdentityMatrix4;
  facingEast.orientation.SetDirectionAndUp(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  EXPECT_TRUE(IsInActionRange(*person_, facingEast, Vector3(2.0f, 0.0f, 0.0f), 2.0f, true));
  EXPECT_FALSE(IsInActionRange(*person_, facingEast, Vector3(0.0f, 0.0f, 2.0f), 2.0f, true));
}

TEST_F(ActionManagerTest, TheServersTargetListIsFilteredByPlacementAndReach) {
  const ClientWorld client;
  struct Case {
    const char* what;
    Vector3 at;
    int32_t placement;
    bool listed;
  };
  const Case cases[] = {
      {"placement 1, aside", {1.0f, 0.0f, 0.5f}, 1, false},
      {"placement 3, aside", {1.0f, 0.0f, 0.5f}, 3, true},
      {"placement 1, ahead", {0.0f, 0.0f, 2.0f}, 1, true},
      {"placement 0, ahead", {0.0f, 0.0f, 2.0f}, 0, false},
      {"placement 2, far away", {0.0f, 0.0f, 50.0f}, 2, true},
      {"placement 3, out of reach", {0.0f, 0.0f, 2.7f}, 3, false},
  };
  for (const Case& c : cases) {
    PlaceTarget(c.at);
    manager_.SetActions({},
                        {Entry(Ref<Action>(new PlacedAction(kHeal, target_.Get(), c.placement)))});
    manager_.ProcessActions(Unit());
    const std::vector<int32_t> expected =
        c.listed ? std::vector<int32_t>{kHeal, kGear} : std::vector<int32_t>{kGear};
    EXPECT_EQ(Types(manager_.MenuActions()), expected) << c.what;
  }
  // An entry without an action, or a target's action without its target,
  // is not listed; the client's own actions are, unfiltered.
  manager_.SetActions({Entry(Ref<Action>(new ActionBasic(kTakeFlag, target_.Get())))},
                      {UIAction(), Entry(Ref<Action>(new ActionBasic(kHeal, nullptr)))});
  manager_.ProcessActions(Unit());
  EXPECT_EQ(Types(manager_.MenuActions()), (std::vector<int32_t>{kTakeFlag, kGear}));
}

TEST_F(ActionManagerTest, TheMenuChangesByItsActionsAndTargetsNeverByPriorities) {
  const ClientWorld client;
  PlaceTarget(Vector3(0.0f, 0.0f, 1.0f));
  const auto menu = [&](float priority, Object* target, int32_t type) {
    manager_.SetActions({Entry(Ref<Action>(new ActionBasic(type, target)), priority)}, {});
    return manager_.ProcessActions(Unit());
  };
  EXPECT_TRUE(menu(1.0f, target_.Get(), kHeal));
  EXPECT_FALSE(menu(1.0f, target_.Get(), kHeal)) << "the same again";
  EXPECT_FALSE(menu(3.0f, target_.Get(), kHeal)) << "only the priority differs";
  EXPECT_EQ(manager_.MenuActions()[0].priority, 3.0f) << "the menu holds the new priority";
  EXPECT_TRUE(menu(-5.0f, target_.Get(), kHeal))
      << "a priority that moves it below the hidden Gear";
  EXPECT_TRUE(menu(-5.0f, person_.Get(), kHeal)) << "another target";
  EXPECT_TRUE(menu(-5.0f, person_.Get(), kTakeFlag)) << "another action";
  manager_.ClearActions();
  EXPECT_TRUE(manager_.MenuActions().empty());
  EXPECT_TRUE(menu(-5.0f, person_.Get(), kTakeFlag)) << "after clearing";
}

}  // namespace
}  // namespace action_manager_test
