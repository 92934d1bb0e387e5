// The action menu's gathering: who may act, the one entry of a busy person,
// the hidden Gear entry, the reach and the forward cone of a target's
// actions, the placements, and what counts as a change of the menu.

#include "ui/ingame/action_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "entities/action_classes.h"
#include "entities/person.h"
#include "entities/proxy_types.h"
#include "objects/object_actions.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_brain.h"
#include "unitai/unit_crew_brains.h"

namespace action_manager_test {
namespace {

// The expected menus below are written in ascending order of these numbers because Types() sorts:
// kHeal 5, kTakeFlag 19, kCancelAction 68, kGear 69. Changing a value so that this order changes
// means reordering the expected lists too.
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
  // This fixed radius is where the tests' distances come from. An entry of radius 2 reaches 2 +
  // 0.6 = 2.6 m, so the cases sit just inside at 2.5 m and just outside at 2.7 m.
  float CollisionRadius(const ObjectVisualState&) const override { return 0.6f; }
  // The eyes are 1.6 m above the feet of whatever frame is passed in. The component tests depend
  // on this height, since their reach is measured from the eyes and not from the origin.
  Vector3 GetEyePosition(const Matrix4& world) const override {
    return world.TransformPoint(Vector3(0.0f, 1.6f, 0.0f));
  }
  // The offers are passed on as they stand and the asking entity is ignored, so the contents of
  // the menu are decided by what the test puts in the vector before ProcessActions().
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
  // The clone has to carry the placement as well as the type and target, or a copied action would
  // answer CheckPlacement() differently from the one the test built.
  Ref<Action> Clone() const override {
    return Ref<Action>(new PlacedAction(Type(), Target(), placement_));
  }

 private:
  int32_t placement_;
};

// An action taken at the components or the slot the test gives it.
class PartAction final : public Action {
 public:
  PartAction(Object* target, ActionComponents at) : Action(kHeal, target), at_(std::move(at)) {}
  ActionComponents GetComponents() const override { return at_; }
  Ref<Action> Clone() const override { return Ref<Action>(new PartAction(Target(), at_)); }

 private:
  ActionComponents at_;
};

// An entity with one door of the given components and ladders whose top
// is stepped onto only from south of z = 0.
class DoorEntity final : public EntityAI {
 public:
  explicit DoorEntity(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}
  // The result points into this entity's own vector, so it is valid only as long as the entity
  // lives. Doors other than 0 give null, which the door case with index 1 expects to end as an
  // empty component list.
  const std::vector<int32_t>* DoorComponents(int32_t door) const override {
    return door == 0 ? &components : nullptr;
  }
  // The comparison is strict: z = -1 is accepted, while z = 1 and z = 0 itself are refused.
  bool IsOnLadderSide(int32_t, const Vector3& position) const override { return position.z < 0.0f; }
  std::vector<int32_t> components{4, 7};
};

// The one slot name the tests' types give.
class OpticsSlot final : public InventorySlotTable {
 public:
  static constexpr int32_t kOptics = 5;
  // The match is exact, and -1 stands for no slot, the same value the tests expect from actions
  // that name none.
  int32_t FindSlot(const char* name) const override {
    return std::string(name) == "optics" ? kOptics : -1;
  }
};

// The order inside UserActions matters, because the tests address the entries by index: Mount is 0
// and has a slot, Fire is 1 and has none.
constexpr char kClasses[] =
    " class Car: VehicleBase { scope = 2; };"
    " class Optic: ItemBase { inventorySlot = \"optics\"; };"
    " class Rifle: ItemBase { class UserActions {"
    "  class Mount { displayName = \"Mount\"; condition = \"true\"; statement = \"\";"
    "   slot = \"optics\"; };"
    "  class Fire { displayName = \"Fire\"; condition = \"true\"; statement = \"\"; }; }; };";

// An authoritative world whose scene camera and camera type the test sets.
class CameraWorld final : public ActionManagerWorld {
 public:
  // Installing returns the world that was there before, and the destructor puts it back. Worlds
  // must therefore end in the reverse order of their creation, which local variables in a test do
  // by themselves. The camera and type fields are declared before previous_, so they already hold
  // their values when the world is installed.
  CameraWorld() : previous_(InstallActionManagerWorld(this)) {}
  ~CameraWorld() override { InstallActionManagerWorld(previous_); }
  // The old and the new camera type are the same, so no camera change is ever under way here, and
  // the type the test sets is the one that counts.
  WorldCameraType OldCameraType() const override { return type; }
  WorldCameraType NewCameraType() const override { return type; }
  std::optional<Matrix4> SceneCamera() const override {
    Matrix4 frame = kIdentityMatrix4;
    frame.position = camera;
    return frame;
  }
  Vector3 camera{0.0f, 1.6f, 0.0f};
  WorldCameraType type = WorldCameraType::kInternal;

 private:
  const ActionManagerWorld* previous_;
};

// Dig has an empty condition and is still expected in the menu, while the condition of Never is
// false and keeps it out. Dig is the first entry, hence the index 0 checked later.
constexpr char kSurfaceActions[] =
    "class CfgSurfaceActions { class Grass { model = \"Grass\";"
    " class Dig { displayName = \"Dig\"; condition = \"\"; statement = \"\"; priority = 2.5;"
    "  showWindow = 1; hideOnUse = 1; };"
    " class Never { displayName = \"Never\"; condition = \"false\"; statement = \"\"; }; }; };";

// With this world installed the tests feed the menu through SetActions(): the first list holds the
// client's own actions, the second those of targets, which are still filtered by placement and
// reach.
class ClientWorld final : public ActionManagerWorld {
 public:
  ClientWorld() : previous_(InstallActionManagerWorld(this)) {}
  ~ClientWorld() override { InstallActionManagerWorld(previous_); }
  bool IsAuthoritative() const override { return false; }

 private:
  const ActionManagerWorld* previous_;
};

// A positive radius is extended by the person's collision radius, while a negative one gives the
// whole reach: 2 means 2.6 m here and -2 means 2 m. The default therefore reaches 2.6 m.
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
  // An entry without an action is counted as -1 instead of being skipped, so one that slipped into
  // the menu would show up in the comparison.
  for (const UIAction& entry : menu)
    types.push_back(entry.action != nullptr ? entry.action->Type() : -1);
  std::sort(types.begin(), types.end());
  return types;
}

// The result is the first match and points into the given menu, so it must not be used after the
// menu is rebuilt by another ProcessActions().
const UIAction* Find(const std::vector<UIAction>& menu, int32_t type) {
  for (const UIAction& entry : menu) {
    if (entry.action != nullptr && entry.action->Type() == type) return &entry;
  }
  return nullptr;
}

class ActionManagerTest : public vehicles_test::VehicleTest {
 protected:
  // The brain factory and the slot table are installed before the types are read and the persons
  // are made, so both are in place when these are built. The previous factory is kept for the
  // destructor.
  ActionManagerTest() : previousBrains_(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    InstallInventorySlots(&slots_);
    UseVehicles(kClasses);
    person_ = Ref<MenuPerson>(new MenuPerson(PlainType("PersonBase")));
    target_ = Ref<MenuPerson>(new MenuPerson(PlainType("PersonBase")));
  }
  // This body runs before the members are destroyed, so the slot table is uninstalled while slots_
  // still exists and no pointer to it stays behind for the next test.
  ~ActionManagerTest() override {
    InstallPersonBrainFactory(previousBrains_);
    InstallInventorySlots(nullptr);
  }

  AIBrain* Unit() { return UnitOfPerson(*person_); }
  // The target stands at the point, the person at the origin facing +z.
  void PlaceTarget(const Vector3& at) {
    Matrix4 placed = kIdentityMatrix4;
    placed.position = at;
    target_->Move(placed);
  }

  OpticsSlot slots_;
  PersonBrainFactory previousBrains_;
  Ref<MenuPerson> person_;
  Ref<MenuPerson> target_;
  ActionManager manager_;
};

TEST_F(ActionManagerTest, OnlyALivingFreeUnitActsAndAnEmptiedMenuIsAChangeOnce) {
  // ProcessActions() returns whether the menu differs from the one before, not whether it has
  // entries. Going from empty to empty is no change; losing the unit is one change, and asking
  // again without a unit is none.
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
  // Every row sets all three states anew, so nothing carries over from the row before. Without
  // that, the captive row would make the blocked rows after it fail for the wrong reason.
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
  // The gunner's type wins only strictly between the ends. From internal to gunner, progress 0.1
  // already gives the gunner's type but 0.0 is still internal; from gunner to external, 0.9 is
  // still the gunner's and 1.0 is external. Without a gunner the nearer end is taken, so 0.4 gives
  // the old type and 0.6 the new.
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
  // While the person is busy the offered flag action and the Gear entry are both left out, which
  // is why the menu is expected to hold exactly one entry.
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
  // The Gear entry the menu adds itself has no target. The check further down relies on this to
  // tell it from an offered Gear, whose target is the person.
  EXPECT_EQ(gear->action->Target(), nullptr);

  // A Gear offered already is the only one, and the higher priority first.
  person_->offers.push_back(Entry(Ref<Action>(new ActionBasic(kGear, person_.Get())), 1.0f));
  manager_.ProcessActions(Unit());
  ASSERT_EQ(Types(manager_.MenuActions()), (std::vector<int32_t>{kTakeFlag, kGear}));
  // Types() hides the order, so the first entry is checked directly: the offered Gear of priority
  // 1 has to come before the flag action of priority 0.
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
  // The reach is 2 + 0.6 = 2.6 m for radius 2 and exactly 2 m for radius -2, so 2.1 m fails only
  // in the second form. The point (1, 0, 0.5) is about 1.1 m away but some 63 degrees off the
  // forward axis, so the cone alone refuses it.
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
  // The rows fix what each placement means for a target's action: 0 is never listed, 1 needs reach
  // and cone, 2 is listed even at 50 m, and 3 needs reach in any direction. Reach is 2.6 m, so 2.7
  // m is just outside it.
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
  // The target still stands at 2.7 m from the last row, beyond the 2.6 m reach, so the flag action
  // gets through only because the client's own list is not filtered.
  manager_.ProcessActions(Unit());
  EXPECT_EQ(Types(manager_.MenuActions()), (std::vector<int32_t>{kTakeFlag, kGear}));
}

TEST_F(ActionManagerTest, TheMenuChangesByItsActionsAndTargetsNeverByPriorities) {
  const ClientWorld client;
  PlaceTarget(Vector3(0.0f, 0.0f, 1.0f));
  // Each call replaces the actions with a single own entry and returns whether the menu changed
  // from the previous call, so the expectations below form a chain and cannot be reordered.
  const auto menu = [&](float priority, Object* target, int32_t type) {
    manager_.SetActions({Entry(Ref<Action>(new ActionBasic(type, target)), priority)}, {});
    return manager_.ProcessActions(Unit());
  };
  EXPECT_TRUE(menu(1.0f, target_.Get(), kHeal));
  EXPECT_FALSE(menu(1.0f, target_.Get(), kHeal)) << "the same again";
  EXPECT_FALSE(menu(3.0f, target_.Get(), kHeal)) << "only the priority differs";
  // A result of false does not mean the menu was left alone: the entries are replaced even when
  // nothing counts as changed, and readers of the menu see the new priority.
  EXPECT_EQ(manager_.MenuActions()[0].priority, 3.0f) << "the menu holds the new priority";
  // The comparison follows the order of the entries. At priority 3 the heal action stands before
  // Gear, at -5 it stands after it, and that swap is a change although the actions and targets are
  // the same.
  EXPECT_TRUE(menu(-5.0f, target_.Get(), kHeal))
      << "a priority that moves it below the hidden Gear";
  EXPECT_TRUE(menu(-5.0f, person_.Get(), kHeal)) << "another target";
  EXPECT_TRUE(menu(-5.0f, person_.Get(), kTakeFlag)) << "another action";
  // Clearing also drops what the next menu is compared with, so the very same entry counts as a
  // change afterwards.
  manager_.ClearActions();
  EXPECT_TRUE(manager_.MenuActions().empty());
  EXPECT_TRUE(menu(-5.0f, person_.Get(), kTakeFlag)) << "after clearing";
}

TEST_F(ActionManagerTest,
       AComponentActionIsTakenOnlyWhereTheCursorHitsItsTargetWithinReachOfTheEyes) {
  const ClientWorld client;
  PlaceTarget(Vector3(0.0f, 0.0f, 1.0f));
  const Ref<EntityAI> other = MakeItem();
  struct Case {
    const char* what;
    Object* object;
    Object* hit;
    int32_t component;
    Vector3 at;
    bool listed;
  };
  Object* const target = target_.Get();
  // The hit must be on the target itself, on component 4 or 7, and within 2.6 m of the eyes at
  // height 1.6. A hit at (0, 0, 2.4) is only 2.4 m from the feet, but sqrt(1.6² + 2.4²) is about
  // 2.9 m from the eyes, so it is refused.
  const Case cases[] = {
      {"its component, 2.4 m from the eyes", target, target, 7, {0.0f, 1.6f, 2.4f}, true},
      {"its component behind: no cone", target, target, 7, {0.0f, 1.6f, -2.4f}, true},
      {"another component", target, target, 3, {0.0f, 1.6f, 2.4f}, false},
      {"its component 2.7 m from the eyes", target, target, 7, {0.0f, 1.6f, 2.7f}, false},
      {"its component at the feet, 2.9 m from the eyes",
       target,
       target,
       7,
       {0.0f, 0.0f, 2.4f},
       false},
      {"a part of the target hit", target, other.Get(), 7, {0.0f, 1.6f, 2.4f}, false},
      {"another object under the cursor", other.Get(), other.Get(), 7, {0.0f, 1.6f, 2.4f}, false},
  };
  for (const Case& c : cases) {
    manager_.SetCursorTarget(c.object, c.hit, c.component, c.at, RString());
    manager_.SetActions({}, {Entry(Ref<Action>(new PartAction(target, {{4, 7}, -1})))});
    manager_.ProcessActions(Unit());
    EXPECT_EQ(Find(manager_.MenuActions(), kHeal) != nullptr, c.listed) << c.what;
  }
}

TEST_F(ActionManagerTest, ASlotActionIsTakenOnlyAtAPartOfThatSlotAheadWithinReach) {
  const ClientWorld client;
  const Ref<EntityAI> optic = MakeItem("Optic");
  const Ref<EntityAI> plain = MakeItem();
  // This checks the setup first: if the optic's type had not resolved its slot name to kOptics,
  // the failures below would look like errors of the menu.
  ASSERT_EQ(optic->GetEntityType()->GetInventorySlot(0), OpticsSlot::kOptics);
  Object* const target = target_.Get();
  struct Case {
    const char* what;
    Object* hit;
    Vector3 at;
    bool listed;
  };
  // The object under the cursor stays the target, and only the part hit varies. Unlike a component
  // action this one needs the cone as well: the hit at (1, 0, 0.5) is well within reach and still
  // refused.
  const Case cases[] = {
      {"a part of the slot ahead", optic.Get(), {0.0f, 0.0f, 2.0f}, true},
      {"a part of the slot aside", optic.Get(), {1.0f, 0.0f, 0.5f}, false},
      {"a part of the slot too far", optic.Get(), {0.0f, 0.0f, 2.7f}, false},
      {"a part without that slot", plain.Get(), {0.0f, 0.0f, 2.0f}, false},
      {"the object itself hit", target, {0.0f, 0.0f, 2.0f}, false},
      {"nothing hit", nullptr, {0.0f, 0.0f, 2.0f}, false},
  };
  for (const Case& c : cases) {
    manager_.SetCursorTarget(target, c.hit, -1, c.at, RString());
    manager_.SetActions({},
                        {Entry(Ref<Action>(new PartAction(target, {{}, OpticsSlot::kOptics})))});
    manager_.ProcessActions(Unit());
    EXPECT_EQ(Find(manager_.MenuActions(), kHeal) != nullptr, c.listed) << c.what;
  }
}

TEST_F(ActionManagerTest, UserActionsAndDoorsAreTakenAtWhatTheirTargetGivesThem) {
  EntityAIType* const rifleType = PlainType("Rifle");
  rifleType->ReadUserActions(*config_.FindEntry("CfgVehicles")->FindEntry("Rifle"), nullptr);
  ASSERT_EQ(rifleType->UserActions().size(), 2u);
  const Ref<EntityAI> rifle = MakeItem("Rifle");
  const Ref<DoorEntity> house(new DoorEntity(PlainType("ItemBase")));

  struct Case {
    const char* what;
    Ref<Action> action;
    std::vector<int32_t> components;
    int32_t slot;
  };
  // Index 2 is one past the two user actions and has to give no slot. Type 3 uses the same index 0
  // as Mount yet gives no slot, so the index is looked up among the user actions only for an
  // action of that kind. A door action without a target has to answer with an empty list.
  const Case cases[] = {
      {"a user action with a slot", Ref<Action>(new ActionIndex(60, rifle.Get(), 0)), {}, 5},
      {"a user action without", Ref<Action>(new ActionIndex(60, rifle.Get(), 1)), {}, -1},
      {"a user action the type lacks", Ref<Action>(new ActionIndex(60, rifle.Get(), 2)), {}, -1},
      {"a cargo place", Ref<Action>(new ActionIndex(3, rifle.Get(), 0)), {}, -1},
      {"a door the target has", Ref<Action>(new ActionHouseDoor(61, house.Get(), 0)), {4, 7}, -1},
      {"a door it lacks", Ref<Action>(new ActionHouseDoor(61, house.Get(), 1)), {}, -1},
      {"a door of no target", Ref<Action>(new ActionHouseDoor(61, nullptr, 0)), {}, -1},
  };
  for (const Case& c : cases) {
    const ActionComponents at = c.action->GetComponents();
    EXPECT_EQ(at.components, c.components) << c.what;
    EXPECT_EQ(at.slot, c.slot) << c.what;
  }
  // The offered user action is of the class a request is rebuilt as.
  std::vector<UIAction> offers;
  // The rifle builds these entries itself, so this covers the actions a person is really offered
  // and not only those made by hand above. Mount comes first and must carry its slot.
  rifle->CollectTypeUserActions([&](const UIAction& entry) { offers.push_back(entry); },
                                person_.Get(), false);
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_EQ(offers[0].action->GetComponents().slot, OpticsSlot::kOptics);
}

TEST_F(ActionManagerTest, TheLadderIsSteppedOntoAtTheTopOnlyFromTheSideItsTargetAccepts) {
  const Ref<DoorEntity> house(new DoorEntity(PlainType("ItemBase")));
  struct Case {
    const char* what;
    int32_t type;
    Object* target;
    float z;
    int32_t placement;
  };
  // The side is asked only for type 48 with a target that has an opinion. The bottom row uses z =
  // 1, which the house refuses at the top, and still expects 1.
  const Case cases[] = {
      {"onto the top from its side", 48, house.Get(), -1.0f, 1},
      {"onto the top from the other side", 48, house.Get(), 1.0f, 0},
      {"onto the top of an object without ladders", 48, target_.Get(), 1.0f, 1},
      {"onto the top without a target", 48, nullptr, 1.0f, 1},
      {"onto the bottom from anywhere", 47, house.Get(), 1.0f, 1},
  };
  for (const Case& c : cases) {
    Matrix4 frame = kIdentityMatrix4;
    frame.position = Vector3(0.0f, 0.0f, c.z);
    EXPECT_EQ(ActionLadderPos(c.type, c.target, 0, 1).CheckPlacement(*person_, frame), c.placement)
        << c.what;
  }
  // The identity frame is at z = 0, where IsOnLadderSide() answers false, so the 2 shows that
  // leaving the ladder does not depend on the side.
  EXPECT_EQ(ActionLadder(49, house.Get(), 0).CheckPlacement(*person_, kIdentityMatrix4), 2)
      << "off the ladder from anywhere";
}

TEST_F(ActionManagerTest, TheGroundOffersItsActionsNearTheCameraAndThePersonOnFootOnly) {
  ParamFile config;
  entities_test::ParseConfig(config, kSurfaceActions);
  LoadObjectActionTables(config, nullptr);
  CameraWorld world;
  struct Case {
    const char* what;
    const char* surface;
    Vector3 cursor;
    Vector3 camera;
    WorldCameraType type;
    bool listed;
  };
  using T = WorldCameraType;
  // The camera limit depends on its type: about 4.2 m is too far for the internal camera but not
  // for the external one, which refuses 10.6 m. The person's distance is taken over the ground
  // only: the point 3 m below is about 3.6 m away in space but 2 m horizontally, and is accepted,
  // while 2.1 m on the level is not.
  const Case cases[] = {
      {"near the camera and the person",
       "Grass",
       {0.0f, 0.0f, 1.5f},
       {0.0f, 1.6f, 0.0f},
       T::kInternal,
       true},
      {"4.2 m from the camera",
       "grass",
       {0.0f, 0.0f, 1.9f},
       {0.0f, 1.6f, -2.0f},
       T::kInternal,
       false},
      {"4.2 m from the external camera",
       "grass",
       {0.0f, 0.0f, 1.9f},
       {0.0f, 1.6f, -2.0f},
       T::kExternal,
       true},
      {"10.6 m from the external camera",
       "grass",
       {0.0f, 0.0f, 1.5f},
       {0.0f, 1.6f, -9.0f},
       T::kExternal,
       false},
      {"2.1 m from the person over the ground",
       "grass",
       {0.0f, 0.0f, 2.1f},
       {0.0f, 1.6f, 0.0f},
       T::kInternal,
       false},
      {"2 m from the person, 3 m below",
       "grass",
       {0.0f, -3.0f, 2.0f},
       {0.0f, -1.6f, 0.0f},
       T::kInternal,
       true},
      {"a surface without actions",
       "mud",
       {0.0f, 0.0f, 1.5f},
       {0.0f, 1.6f, 0.0f},
       T::kInternal,
       false},
      {"no surface", "", {0.0f, 0.0f, 1.5f}, {0.0f, 1.6f, 0.0f}, T::kInternal, false},
  };
  for (const Case& c : cases) {
    world.camera = c.camera;
    world.type = c.type;
    manager_.SetCursorTarget(nullptr, nullptr, -1, c.cursor, RString(c.surface));
    manager_.ProcessActions(Unit());
    const UIAction* const dig = Find(manager_.MenuActions(), ActionSurface::kType);
    ASSERT_EQ(dig != nullptr, c.listed) << c.what;
    // Two entries are Dig and Gear, one is Gear alone, so this also proves that Never was not
    // offered.
    EXPECT_EQ(Types(manager_.MenuActions()).size(), c.listed ? 2u : 1u) << "only Dig: " << c.what;
    if (dig == nullptr) continue;
    // The cast holds because Find() returned this entry by the type number of ActionSurface.
    const auto& surface = static_cast<const ActionSurface&>(*dig->action);
    EXPECT_EQ(surface.Index(), 0);
    // The surface is looked up without regard to case, since both Grass and grass find the table,
    // but the action keeps the spelling that came with the cursor.
    EXPECT_EQ(std::string(surface.Surface().CStr()), c.surface);
    EXPECT_EQ(surface.Position(), c.cursor);
    EXPECT_EQ(dig->priority, 2.5f);
    EXPECT_TRUE(dig->showWindow);
    EXPECT_TRUE(dig->hideOnUse);
  }

  // Seated in a car the ground offers nothing.
  const Ref<Transport> car = MakeVehicle("Car");
  ASSERT_TRUE(car);
  // The camera, its type and the cursor go back to values at which the ground offers Dig, so only
  // the seat in the car can be the reason that it is missing.
  world.camera = Vector3(0.0f, 1.6f, 0.0f);
  world.type = WorldCameraType::kInternal;
  manager_.SetCursorTarget(nullptr, nullptr, -1, Vector3(0.0f, 0.0f, 1.5f), RString("grass"));
  Unit()->SetVehicleIn(car.Get());
  manager_.ProcessActions(Unit());
  EXPECT_EQ(Find(manager_.MenuActions(), ActionSurface::kType), nullptr);
  // The unit leaves the car before the test's reference to the car is released at the end of the
  // scope.
  Unit()->SetVehicleIn(nullptr);
  // The table of surface actions is shared beyond this test, so it is emptied here to keep Dig out
  // of the menus of later tests.
  TheSurfaceActions().Clear();
}

}  // namespace
}  // namespace action_manager_test
