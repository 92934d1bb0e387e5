// The weapons state over real weapons and magazines: choosing and cycling
// modes, the weapon-slot functors of an entity with two slots, forced
// fire, bursts, and adding weapons and magazines.

#include "game/weapons/weapons_state_ops.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_network.h"
#include "entities/entity_user_actions.h"
#include "entities/person.h"
#include "entities/proxy_types.h"
#include "entities/type_creation.h"
#include "game/inventory/inventory_slots.h"
#include "game/inventory/magazine.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_functors.h"
#include "game/weapons/weapon_items.h"
#include "game/weapons/weapon_type.h"
#include "landscape/landscape_world.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/person_fixtures.h"
#include "tests/game/weapons/list_weapons_holder.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace weapons_state_test {
namespace {

// SlotMag and OtherMag differ in nothing but their names, so a test that gets one and not the
// other proves that magazines are matched by type, not by ammo or slot. Flares holds 2 rounds and
// is listed by Launcher alone.
constexpr const char* kSlotMagazines = R"(
  class SlotMag : DefaultMagazine { scope = 2; count = 30; ammo = "Round"; inventorySlot = "Magazine"; };
  class OtherMag : DefaultMagazine { scope = 2; count = 30; ammo = "Round"; inventorySlot = "Magazine"; };
  class Flares : DefaultMagazine { scope = 2; count = 2; ammo = "Round"; inventorySlot = "Magazine"; };
)";

// The tests address modes by their index in modes[]: for Modes, 0 is Hidden, 1 Single and 2 Auto,
// and reordering them would change what the expectations mean. Strict vanishes from the choice
// when empty (showEmpty = 0). The numbers in Tube, Ejector and Sights are traced by the reload,
// case and optics tests further down.
constexpr const char* kWeapons = R"(
  class One : MuzzleBase { magazines[] = {"SlotMag"}; };
  class Modes : MuzzleBase { magazines[] = {"SlotMag", "OtherMag"}; modes[] = {"Hidden", "Single", "Auto"};
    class Hidden : MuzzleBase { showToPlayer = 0; };
    class Single : MuzzleBase {};
    class Auto : MuzzleBase { useAction = 1; }; };
  class Strict : MuzzleBase { magazines[] = {"SlotMag"}; showEmpty = 0; primary = 30; };
  class Launcher : MuzzleBase { simulation = "CMLauncher"; magazines[] = {"Flares"}; primary = 50; };
  class Ejector : MuzzleBase { cartridgeCreateTime[] = {0.3, 0.5}; magazines[] = {"SlotMag"}; };
  class Tube : MuzzleBase { chamberSize = 4; reloadSkips[] = {0.2, 0.4, 0.6, 0.8, 0.9}; magazines[] = {"SlotMag"}; };
  class Sights : MuzzleBase {
    class OpticsModes {
      class Iron { opticsZoomMin = 0.4; opticsZoomMax = 0.4; opticsZoomInit = 0.4; distanceZoomMin = 50;
        distanceZoomMax = 50; opticsDisablePeripherialVision = 0; opticsFlare = 0; opticsID = 1;
        opticsPPEffects[] = {}; useModelOptics = 0; };
      class Scope { opticsZoomMin = 0.05; opticsZoomMax = 0.1; opticsZoomInit = 0.1; distanceZoomMin = 100;
        distanceZoomMax = 800; opticsDisablePeripherialVision = 1; opticsFlare = 1; opticsID = 2;
        discretefov[] = {0.1, 0.05}; discreteInitIndex = 1; discreteDistance[] = {100, 200, 300};
        discreteDistanceInitIndex = 2; opticsPPEffects[] = {}; visionMode[] = {"NVG", "Ti"}; thermalMode[] = {4};
        useModelOptics = 1; };
    };
  };
)";

using ListHolder = weapons_test_support::ListWeaponsHolder;

// An armed entity with one or more weapon slots (no turret objects), that
// records what it fires.
class SlotsEntity final : public EntityAIFull {
 public:
  // Every slot gets its own holder and a WeaponsState built on that holder. Holders live behind
  // unique_ptr, so their addresses stay put when the vector grows.
  explicit SlotsEntity(EntityAIType* type, int32_t slots = 1) : EntityAIFull(nullptr, type, CreationRecord{}) {
    for (int32_t i = 0; i < slots; ++i) {
      holders_.push_back(std::make_unique<ListHolder>(*this));
      states_.push_back(std::make_unique<WeaponsState>(*holders_.back()));
    }
  }
  // This answers for slot 0 alone. What a test puts in slot 1 is reached through the turret walks
  // below.
  WeaponsState* GetWeaponsState() override { return states_.front().get(); }
  WeaponsState& State(int32_t slot = 0) { return *states_[static_cast<size_t>(slot)]; }
  ListHolder& Holder(int32_t slot = 0) { return *holders_[static_cast<size_t>(slot)]; }
  // The walk ends at the first slot for which the functor returns true and passes that true on;
  // false means that every slot was visited. All slots share the one gunner.
  bool ForEachTurret(ITurretFunc& func) override {
    for (auto& state : states_) {
      if (func(*this, TurretContext{nullptr, nullptr, gunner, state.get()})) return true;
    }
    return false;
  }
  bool ForEachTurretEx(ITurretFuncEx& func) override {
    for (auto& state : states_) {
      if (func(*this, TurretContextEx{nullptr, nullptr, gunner, state.get(), nullptr, Matrix3{}})) return true;
    }
    return false;
  }
  // Being the local player's follows the installed world, so a test switches it by setting
  // world_.realPlayer.
  bool IsControlledByLocalPlayer() const override { return CurrentEntityWorld().GetRealPlayer() == this; }
  // A shot is recorded before the answer is given, so with fires = false a refused attempt still
  // adds to shots. Nothing is taken from the chamber or the burst here.
  bool Fire(const TurretContextEx&, const WeaponModePtr& mode, Object* target, bool) override {
    shots.push_back({mode.GetWeapon(), mode.mode, target});
    return fires;
  }
  bool AimWeapon(const TurretContextEx&, const WeaponModePtr&, const Vector3&) override { return aims; }
  void PerformAction(const Action& action, EntityAI*) override { actions.push_back(action.Type()); }
  // View type 2 gets a field of view of its own, so that the value handed to SetCameraFov tells
  // which view was asked for.
  ObjectView GetInitialView(int32_t viewType) const override {
    viewTypes.push_back(viewType);
    ObjectView view;
    view.fieldOfView = viewType == 2 ? 1.1f : 0.7f;
    return view;
  }
  void SetCameraFov(float fov) override { fovs.push_back(fov); }

  struct Shot {
    EntityAI* weapon;
    int32_t mode;
    Object* target;
  };
  std::vector<Shot> shots;
  std::vector<int32_t> actions;
  // No test sets a gunner, which is what makes the entity one without a brain.
  Person* gunner = nullptr;
  bool fires = true;
  bool aims = true;
  // Mutable because GetInitialView is const and still has to record its argument.
  mutable std::vector<int32_t> viewTypes;
  std::vector<float> fovs;

 private:
  // Members are destroyed in reverse order, so the states go before the holders they were built
  // on. Keep states_ declared last.
  std::vector<std::unique_ptr<ListHolder>> holders_;
  std::vector<std::unique_ptr<WeaponsState>> states_;
};

class WeaponsStateTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  WeaponsStateTest() {
    entities_test::ParseConfig(slotConfig_, R"(class CfgSlots {
      class Slot_Magazine { name = "Magazine"; }; class Slot_Magazine2 { name = "Magazine2"; };
      class Slot_Magazine3 { name = "Magazine3"; }; };)");
    slots_.Load(slotConfig_);
    InstallInventorySlots(&slots_);
    // Magazines and weapons go into one config text, each list behind its own base class, because
    // the classes derive from DefaultMagazine and MuzzleBase and these must come first.
    UseAmmo("class CfgMagazines {" + magazine_fixture::SampleMagazineBase() + magazine_fixture::kMagazines +
            kSlotMagazines + "};\nclass CfgWeapons {" + muzzle_fixture::MuzzleBaseClass() + kWeapons + "};\n");
    InstallWeaponItems(&items_);
    InstallEntityWorld(&world_);
    // Items made by name through the world come from this fixture's bank, so they share their
    // types with those the helpers fetch.
    world_.makeVehicle = [this](const char* name) { return ::NewVehicle(name, "", true, &bank_); };
    entity_ = new SlotsEntity(armedType_.Get(), 2);
  }
  ~WeaponsStateTest() override {
    // The entity and the kept items are let go while the world, the weapon items and the slots are
    // still installed. These are members of the fixture, so the global pointers to them are
    // cleared before the members die.
    entity_ = nullptr;
    kept_.clear();
    InstallEntityWorld(nullptr);
    InstallWeaponItems(nullptr);
    InstallInventorySlots(nullptr);
  }
  ::Weapon& Gun(const char* name, int32_t slot = 0) {
    // The cast is unchecked: the name must be that of a weapon class.
    const Ref<::Weapon> weapon(static_cast<::Weapon*>(Weapon(name)->CreateEntity(false)));
    // The slot table lets the weapon find the slot for a muzzle's magazine. A test that makes a
    // weapon without this helper must call UseSlots itself before loading it.
    weapon->UseSlots(&slots_);
    // The weapon goes straight into the holder's list, past WeaponsState::AddWeapon and its
    // refusal of duplicates.
    entity_->Holder(slot).AddWeapon(*weapon);
    // This reference keeps the returned weapon alive after a test removes it from the holder.
    kept_.emplace_back(weapon.Get());
    return *weapon;
  }
  ::Magazine& Mag(const char* name, int32_t rounds, int32_t slot = 0) {
    const Ref<::Magazine> magazine(static_cast<::Magazine*>(Magazine(name)->CreateEntity(false)));
    // The count is set before the magazine is carried. Zero is a useful value here, as several
    // tests need an empty magazine.
    magazine->SetAmmoCount(rounds, nullptr, 0.0f);
    entity_->Holder(slot).AddMagazine(*magazine);
    kept_.emplace_back(magazine.Get());
    return *magazine;
  }
  // Loads the magazine into the weapon's first muzzle.
  void Load(::Weapon& weapon, ::Magazine& magazine) {
    // A loaded magazine must not be carried too, or it would pass for a spare. Slot 0 is assumed,
    // so a weapon in slot 1 has to be loaded by hand.
    entity_->Holder().RemoveItem(magazine);
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(weapon.AddAttachment(magazine, weapon.MagazineSlotOf(0)));
    ASSERT_EQ(weapon.GetMagazineOfMuzzle(0), &magazine);
  }
  WeaponsState& State() { return entity_->State(); }

  ParamFile slotConfig_;
  InventorySlots slots_;
  Ref<EntityAIType> armedType_{new EntityAIType(ParamEntryPtr())};
  GameWeaponItems items_;
  entities_test::RecordingEntityWorld world_;
  Ref<SlotsEntity> entity_;
  // Every item made, kept for the test's checks after the holder let go.
  std::vector<Ref<EntityAI>> kept_;
};

// Three weapons are carried, yet every answer stays within the weapon of the given mode or is
// nothing: the function cycles modes and never moves on to another weapon.
TEST_F(WeaponsStateTest, TheNextModeCyclesThroughTheSelectableModesOfTheWeapon) {
  ::Weapon& one = Gun("One");
  ::Weapon& modes = Gun("Modes");
  ::Weapon& strict = Gun("Strict");
  struct Case {
    const char* what;
    WeaponModePtr from;
    WeaponModePtr expected;
  };
  // Modes shows the walk: from 1 the next is 2, from 2 it wraps to 1 because 0 is hidden, and the
  // unknown index 7 also lands on 1 instead of failing.
  const Case cases[] = {
      {"one selectable mode returns itself", {&one, 0, 0}, {&one, 0, 0}},
      {"a hidden mode gives the first acceptable", {&modes, 0, 0}, {&modes, 0, 1}},
      {"the next after the given", {&modes, 0, 1}, {&modes, 0, 2}},
      {"past the last, the first acceptable", {&modes, 0, 2}, {&modes, 0, 1}},
      {"a mode not in the walk gives the first acceptable", {&modes, 0, 7}, {&modes, 0, 1}},
      {"out of ammunition without showEmpty: nothing", {&strict, 0, 0}, {}},
      {"no weapon: nothing", {}, {}},
  };
  for (const Case& c : cases) {
    const WeaponModePtr next = State().GetNextWeaponMode(entity_.Get(), c.from);
    EXPECT_EQ(next, c.expected) << c.what;
  }
  // An emptied magazine loaded with a spare carried: acceptable again.
  Load(strict, Mag("SlotMag", 0));
  // An empty magazine in the muzzle does not count as ammunition, so Strict still offers nothing
  // until a spare with rounds is carried.
  EXPECT_EQ(State().GetNextWeaponMode(entity_.Get(), {&strict, 0, 0}), WeaponModePtr());
  Mag("SlotMag", 5);
  EXPECT_EQ(State().GetNextWeaponMode(entity_.Get(), {&strict, 0, 0}), WeaponModePtr(&strict, 0, 0));
}

TEST_F(WeaponsStateTest, TheBestModeHasTheHighestPrimaryAndNeverIsACounterMeasureLauncher) {
  ::Weapon& one = Gun("One");
  ::Weapon& strict = Gun("Strict");
  ::Weapon& launcher = Gun("Launcher");
  // Nothing loaded: the strict weapon (primary 30) is out of ammunition;
  // the launcher (50) is never chosen; the plain one shows itself empty.
  EXPECT_EQ(State().ChooseBestWeaponMode(entity_.Get()), WeaponModePtr(&one, 0, 0));
  // A loaded strict weapon sets the bar at 30.
  ::Magazine& full = Mag("SlotMag", 30);
  // Loading takes the magazine out of the holder, so once it is emptied below no carried one is
  // left to hide that the weapon is out of ammunition.
  Load(strict, full);
  // Strict's 30 wins although Launcher has 50, which shows that the launcher is skipped by its
  // simulation and not by its value.
  EXPECT_EQ(State().ChooseBestWeaponMode(entity_.Get()), WeaponModePtr(&strict, 0, 0));
  // An emptied magazine with no spare: out of ammunition again.
  full.SetAmmoCount(0, nullptr, 0.0f);
  EXPECT_TRUE(State().IsOutOfAmmo({&strict, 0, 0}));
  EXPECT_EQ(State().ChooseBestWeaponMode(entity_.Get()), WeaponModePtr(&one, 0, 0));
  // A carried spare of the same type: not out of ammunition.
  Mag("SlotMag", 3);
  EXPECT_FALSE(State().IsOutOfAmmo({&strict, 0, 0}));
  static_cast<void>(launcher);
  // The counter-measures are the launcher's once it holds a magazine.
  EXPECT_FALSE(State().SelectFirstCounterMeasures(entity_.Get()).IsValid());
  ::Magazine& flares = Mag("Flares", 2);
  entity_->Holder().RemoveItem(flares);
  ASSERT_TRUE(launcher.AddAttachment(flares, launcher.MagazineSlotOf(0)));
  EXPECT_EQ(State().SelectFirstCounterMeasures(entity_.Get()), WeaponModePtr(&launcher, 0, 0));
  // The call also stores its result in the state, where SimulateWeapons later finds the
  // counter-measures to fire.
  EXPECT_EQ(State().currentCounterMeasures, WeaponModePtr(&launcher, 0, 0));
}

// Everything goes into slot 1, while GetWeaponsState answers for slot 0, so a right answer proves
// that the functors walk all the slots.
TEST_F(WeaponsStateTest, TheSlotFunctorsAnswerForTheWholeEntity) {
  // With a hit of 8 per round, the sums below can be traced by hand.
  Ammo("Round")->hit = 8.0f;
  EXPECT_FALSE(entity_->HasWeapons());
  ::Weapon& gun = Gun("One", 1);
  EXPECT_FALSE(entity_->HasWeapons()) << "a weapon with nothing to load does not count";
  ::Magazine& full = Mag("SlotMag", 30, 1);
  Mag("SlotMag", 10, 1);
  Mag("SlotMag", 0, 1);
  EXPECT_TRUE(entity_->HasWeapons());
  EXPECT_TRUE(entity_->IsCombatUnit());
  // Rounds present times hit: (30 + 10 + 0) * 8 = 320.
  EXPECT_FLOAT_EQ(entity_->GetAmmoHit(), 320.0f);
  // Capacity times hit, the empty magazine included: 3 * 30 * 8 = 720.
  EXPECT_FLOAT_EQ(entity_->GetMaxAmmoHit(), 720.0f);
  // The empty magazine pulls the minimum down to 0. The second argument is the starting value,
  // chosen far above any real result.
  EXPECT_FLOAT_EQ(items_.RearmMinimum(*entity_, 1e10f), 0.0f);
  // Drop the empty one: the emptiest holds 10 of 30.
  entity_->Holder(1).magazines.pop_back();
  EXPECT_FLOAT_EQ(entity_->GetAmmoHit(), 320.0f);
  EXPECT_FLOAT_EQ(entity_->GetMaxAmmoHit(), 480.0f);
  EXPECT_FLOAT_EQ(items_.RearmMinimum(*entity_, 1e10f), 0.5f);
  // The need to rearm is one minus the minimum.
  EXPECT_FLOAT_EQ(entity_->NeedsRearm(), 1.0f - 0.5f);
  // The magazines leave; one loaded in the weapon still counts.
  entity_->Holder(1).magazines.clear();
  EXPECT_FALSE(entity_->HasWeapons());
  // The unloaded weapon is taken out, so that the loaded one must be what makes HasWeapons true.
  entity_->Holder(1).RemoveItem(gun);
  ::Weapon& loaded = Gun("One", 1);
  ASSERT_TRUE(loaded.AddAttachment(full, loaded.MagazineSlotOf(0)));
  EXPECT_TRUE(entity_->HasWeapons());
  EXPECT_TRUE(entity_->IsCombatUnit());
  // With no carried magazine the starting value comes back untouched, so a caller can tell
  // "nothing found" from a real minimum.
  EXPECT_FLOAT_EQ(items_.RearmMinimum(*entity_, 1e10f), 1e10f) << "a loaded magazine is not carried";
}

TEST_F(WeaponsStateTest, AForcedFireWaitsForItsModeAndItsAimAndAnActionModeWithoutABrainIsDropped) {
  ::Weapon& modes = Gun("Modes");
  ::Magazine& magazine = Mag("SlotMag", 30);
  Load(modes, magazine);
  // A round in the chamber and a finished countdown make the muzzle ready, so what holds a shot
  // back below is the mode, the entity or the aim.
  modes.GetMuzzle(0)->chamber.Add(Round("Round", 0.0f));
  modes.GetMuzzle(0)->reload = 0.0f;
  State().forceFireWeapon = WeaponModePtr(&modes, 0, 1);
  State().SetCurrentWeapon(WeaponModePtr(&modes, 0, 2));
  entity_->SimulateWeapons(0.01f, 0);
  EXPECT_TRUE(entity_->shots.empty());
  EXPECT_TRUE(State().forceFireWeapon.IsValid()) << "another mode stays requested";
  // Its own mode current: fired, then cleared; a refused shot stays pending.
  State().SetCurrentWeapon(WeaponModePtr(&modes, 0, 1));
  // The entity now refuses to fire. The attempt is recorded and the request stays.
  entity_->fires = false;
  entity_->SimulateWeapons(0.01f, 0);
  EXPECT_EQ(entity_->shots.size(), 1u);
  EXPECT_TRUE(State().forceFireWeapon.IsValid());
  entity_->fires = true;
  entity_->SimulateWeapons(0.01f, 0);
  // The request is tried again on the next step, so the refused and the accepted attempt make two.
  EXPECT_EQ(entity_->shots.size(), 2u);
  // A forced shot is aimed at nothing, unlike a burst, which keeps its target.
  EXPECT_EQ(entity_->shots.back().target, nullptr);
  EXPECT_FALSE(State().forceFireWeapon.IsValid());
  // A mode fired as an action, with no gunner's brain: dropped.
  State().forceFireWeapon = WeaponModePtr(&modes, 0, 2);
  State().SetCurrentWeapon(WeaponModePtr(&modes, 0, 2));
  entity_->SimulateWeapons(0.01f, 0);
  // Mode 2 sets useAction, so it would be performed as an action by the gunner. Without one,
  // neither a shot nor an action results, and the request must go or it would wait for ever.
  EXPECT_EQ(entity_->shots.size(), 2u);
  EXPECT_TRUE(entity_->actions.empty());
  EXPECT_FALSE(State().forceFireWeapon.IsValid());
  // Not aimed yet and pointing level: it waits, and fires once aimed.
  entity_->aims = false;
  State().forceFireWeapon = WeaponModePtr(&modes, 0, 1);
  State().SetCurrentWeapon(WeaponModePtr(&modes, 0, 1));
  entity_->SimulateWeapons(0.01f, 0);
  // No attempt was made: the aim is checked before Fire is called, so the count stays at 2.
  EXPECT_EQ(entity_->shots.size(), 2u);
  EXPECT_TRUE(State().forceFireWeapon.IsValid());
  entity_->aims = true;
  entity_->SimulateWeapons(0.01f, 0);
  EXPECT_EQ(entity_->shots.size(), 3u);
  EXPECT_FALSE(State().forceFireWeapon.IsValid());
}

TEST_F(WeaponsStateTest, ABurstKeepsFiringAtTheTargetOfItsFirstShotOnTheControllingMachineOnly) {
  ::Weapon& modes = Gun("Modes");
  ::Weapon& launcher = Gun("Launcher");
  State().SetCurrentWeapon(WeaponModePtr(&modes, 0, 1));
  State().currentCounterMeasures = WeaponModePtr(&launcher, 0, 0);
  const Ref<EntityAI> target(new EntityAI(nullptr, armedType_.Get(), CreationRecord{}));
  // The target is remembered on the entity when a burst begins; here it is set by hand in place of
  // a first shot.
  entity_->fireTarget = ObjectLink(target.Get());
  modes.GetMuzzle(0)->burstLeft = 2;
  // Not the local player's: nothing continues here.
  entity_->SimulateWeapons(0.01f, 0);
  EXPECT_TRUE(entity_->shots.empty());
  world_.realPlayer = entity_.Get();
  entity_->SimulateWeapons(0.01f, 0);
  // One step gives two shots: one of the burst, then one of the counter-measures.
  ASSERT_EQ(entity_->shots.size(), 2u);
  EXPECT_EQ(entity_->shots[0].weapon, &modes);
  EXPECT_EQ(entity_->shots[0].target, target.Get());
  EXPECT_EQ(entity_->shots[1].weapon, &launcher) << "the counter-measures fire beside the burst";
  EXPECT_EQ(entity_->shots[1].target, nullptr);
  // The recording Fire does not use up the burst, so it is ended by hand. The counter-measures
  // stop with it, although they are still selected.
  modes.GetMuzzle(0)->burstLeft = 0;
  entity_->SimulateWeapons(0.01f, 0);
  EXPECT_EQ(entity_->shots.size(), 2u);
  world_.realPlayer = nullptr;
}

TEST_F(WeaponsStateTest, ASecondWeaponOfATypeIsRefusedUnlessTheOwnerIsDead) {
  // Both weapons are made without Gun(), which would put them into the holder and bypass the check
  // under test.
  const Ref<EntityAI> first(static_cast<::Weapon*>(Weapon("One")->CreateEntity(false)));
  const Ref<EntityAI> second(static_cast<::Weapon*>(Weapon("One")->CreateEntity(false)));
  EXPECT_TRUE(State().AddWeapon(entity_.Get(), *first, false, false));
  EXPECT_FALSE(State().AddWeapon(entity_.Get(), *second, false, false));
  EXPECT_TRUE(Logged("Duplicate weapon One detected for "));
  EXPECT_EQ(entity_->Holder().weapons.size(), 1u);
  // Full damage makes the owner dead, and from then on a second weapon of the same type is
  // accepted.
  entity_->SetDamage(1.0f, true);
  EXPECT_TRUE(State().AddWeapon(entity_.Get(), *second, false, false));
  EXPECT_EQ(entity_->Holder().weapons.size(), 2u);
  // Not a weapon: refused.
  EXPECT_FALSE(State().AddWeapon(entity_.Get(), Mag("SlotMag", 1), false, false));
}

TEST_F(WeaponsStateTest, AWeaponAddedWithItsMagazinesTakesTheFullestFittingOne) {
  ::Magazine& few = Mag("SlotMag", 4);
  ::Magazine& most = Mag("SlotMag", 20);
  Mag("OtherMag", 30);
  const Ref<EntityAI> gun(static_cast<::Weapon*>(Weapon("One")->CreateEntity(false)));
  // The candidates hold 4, 20 and 30 rounds. One lists just SlotMag, so the full OtherMag is
  // passed over and the 20 wins.
  ASSERT_TRUE(State().AddWeapon(entity_.Get(), *gun, true, true));
  auto& weapon = static_cast<::Weapon&>(*gun);
  EXPECT_EQ(weapon.GetMuzzle(0)->magazineWanted.Get(), &most);
  // The wanted magazine has left the carried list, so three become two, but it is not in the
  // weapon yet.
  ASSERT_EQ(entity_->Holder().magazines.size(), 2u);
  EXPECT_EQ(entity_->Holder().magazines[0].Get(), &few);
  // The wanted magazine goes into its slot when the muzzle is reloaded.
  weapon.UseSlots(&slots_);
  ASSERT_TRUE(EntityReloadMuzzle(*entity_, State(), WeaponModePtr(&weapon, 0, 0), true, false));
  EXPECT_EQ(weapon.GetMagazineOfMuzzle(0), &most);
}

TEST_F(WeaponsStateTest, FindingAMagazinePrefersTheGivenTypeAndNeverFindsAnEmptyOne) {
  // This muzzle lists SlotMag before OtherMag; the expectations below depend on that order.
  const MuzzleType* const muzzle = Weapon("Modes")->Muzzle(0);
  Mag("SlotMag", 0);
  EXPECT_EQ(State().ValidOrFirstMode(WeaponModePtr()), WeaponModePtr());
  // The empty SlotMag is carried but passed over, so nothing is found.
  EXPECT_EQ(StateFindMagazine(State(), muzzle, nullptr), nullptr);
  ::Magazine& other = Mag("OtherMag", 5);
  EXPECT_EQ(StateFindMagazine(State(), muzzle, nullptr), &other);
  ::Magazine& slot = Mag("SlotMag", 2);
  // The list order goes before the number of rounds: SlotMag with 2 is taken although OtherMag
  // holds 5.
  EXPECT_EQ(StateFindMagazine(State(), muzzle, nullptr), &slot) << "the muzzle's list in its order";
  // A preferred type overrules the list order when it is carried; otherwise, as with Mag7, the
  // search falls back to the list.
  EXPECT_EQ(StateFindMagazine(State(), muzzle, Magazine("OtherMag")), &other);
  EXPECT_EQ(StateFindMagazine(State(), muzzle, Magazine("Mag7")), &slot) << "a preferred type not carried";
}

TEST_F(WeaponsStateTest, AMagazineMadeByNameHoldsItsCountWithinItsCapacity) {
  struct Case {
    const char* what;
    const char* name;
    // No value means that the magazine keeps the count it was made with, which is different from a
    // count of 0.
    std::optional<int32_t> count;
    bool added;
    int32_t rounds;
  };
  // Kept in a variable of its own because the case table holds a bare pointer into it.
  const std::string tooLong(256, 'M');
  // Counts are clamped to the range from 0 to the capacity: 500 becomes 30 and -5 becomes 0. A
  // name that is unknown, too long or of the wrong kind fails and leaves nothing behind.
  const Case cases[] = {
      {"over the capacity", "SlotMag", 500, true, 30},
      {"below zero", "SlotMag", -5, true, 0},
      {"no count: as made", "Mag7", std::nullopt, true, 7},
      {"a weapon class", "One", 3, false, 0},
      {"an unknown class", "NoSuchMagazine", 3, false, 0},
      {"an over-long name", tooLong.c_str(), 3, false, 0},
  };
  for (const Case& c : cases) {
    // Cleared for every case, so that the size and index 0 below belong to the magazine of this
    // case.
    entity_->Holder().magazines.clear();
    EXPECT_EQ(State().AddMagazineByName(entity_.Get(), c.name, c.count), c.added) << c.what;
    if (!c.added) {
      EXPECT_TRUE(entity_->Holder().magazines.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(entity_->Holder().magazines.size(), 1u) << c.what;
    EXPECT_EQ(static_cast<::Magazine&>(*entity_->Holder().magazines[0]).GetAmmoCount(), c.rounds) << c.what;
  }
  EXPECT_TRUE(State().AddWeaponByName(entity_.Get(), "One", false, false));
  // The kind is checked both ways: a magazine class cannot be added as a weapon either.
  EXPECT_FALSE(State().AddWeaponByName(entity_.Get(), "SlotMag", false, false));
}

// Records the creation messages the new items are announced by.
class RecordingCreations final : public EntityNetwork {
 public:
  // The other messages are ignored, since the test is about the announcements.
  void ObjectDeleted(const NetworkId&) override {}
  void UpdateObjectInfo(const NetworkId&) override {}
  void SendStepState(Entity&, int32_t) override {}
  void SendPlayerStepState(Entity&, int32_t) override {}
  void FinishPlayerStep(Entity&) override {}
  // Order is kept, as the test compares the whole list.
  void AnnounceCreatedInInventory(Entity& entity) override { announced.push_back(&entity); }
  std::vector<Entity*> announced;
};

// The clients learn of an item made by name from its creation message;
// a client makes none of its own.
TEST_F(WeaponsStateTest, AnItemMadeByNameIsAnnouncedByItsCreationOnTheServerOnly) {
  RecordingCreations creations;
  InstallEntityNetwork(&creations);
  for (const bool server : {true, false}) {
    entities_test::FakeServer network(server);
    InstallObjectNetwork(&network);
    creations.announced.clear();
    // Without this the second pass would fail: a second One is refused while the owner is alive.
    entity_->Holder().weapons.clear();
    entity_->Holder().magazines.clear();
    ASSERT_TRUE(State().AddWeaponByName(entity_.Get(), "One", false, false));
    ASSERT_TRUE(State().AddMagazineByName(entity_.Get(), "SlotMag", 5));
    ASSERT_FALSE(State().AddMagazineByName(entity_.Get(), "NoSuchMagazine", 5));
    if (server) {
      // The weapon comes first, then the magazine, in the order they were added. The unknown name
      // in between the checks announces nothing.
      EXPECT_EQ(creations.announced,
                (std::vector<Entity*>{entity_->Holder().weapons[0].Get(), entity_->Holder().magazines[0].Get()}));
    } else {
      // On a client both calls still succeed and fill the holder; what is left out is the message.
      EXPECT_TRUE(creations.announced.empty());
    }
  }
  InstallObjectNetwork(nullptr);
  // The recorder is a local object, so the global pointer to it is cleared before the test ends.
  InstallEntityNetwork(nullptr);
}

TEST_F(WeaponsStateTest, TheLocalPlayersOwnEntityDoesNotReloadByItselfWithoutAutoReload) {
  ::Weapon& gun = Gun("One");
  Mag("SlotMag", 30);
  const WeaponModePtr mode(&gun, 0, 0);
  world_.realPlayer = entity_.Get();
  EXPECT_FALSE(entity_->TryAutoReload(State(), mode, true, false));
  // The refusal leaves no trace: the muzzle has no wanted magazine, although a fitting one is
  // carried.
  EXPECT_EQ(gun.GetMuzzle(0)->magazineWanted, nullptr);
  world_.realPlayer = nullptr;
  // The third argument admits entities that are not the local player's. With it off the call is
  // refused, and with it on the same call succeeds.
  EXPECT_FALSE(entity_->TryAutoReload(State(), mode, false, false)) << "non-players not allowed";
  EXPECT_TRUE(entity_->TryAutoReload(State(), mode, true, false));
  EXPECT_NE(gun.GetMuzzle(0)->magazineWanted, nullptr);
  // Loading every empty muzzle at once puts the magazine in.
  gun.GetMuzzle(0)->magazineWanted = Ref<EntityAI>();
  entity_->AutoReload(true);
  EXPECT_NE(gun.GetMagazineOfMuzzle(0), nullptr);
  // With true the load is immediate: the magazine is in its slot and no countdown is left to wait
  // for.
  EXPECT_EQ(gun.GetMuzzle(0)->reload, 0.0f);
}

TEST_F(WeaponsStateTest, AMagazineOfAnotherTypeIsNotRequestedForAMuzzle) {
  ::Weapon& gun = Gun("One");
  ::Magazine& other = Mag("OtherMag", 30);
  // The state is the one part of the context filled in here; the request finds the weapon through
  // it from the muzzle type.
  const TurretContext context{nullptr, nullptr, nullptr, &State()};
  // OtherMag has the same ammo and slot as SlotMag, but the muzzle does not list it, and the list
  // decides.
  EXPECT_FALSE(entity_->RequestMagazineLoad(context, gun.Type()->Muzzle(0), other));
  EXPECT_TRUE(Logged("Cannot use magazine OtherMag in muzzle One"));
  ::Magazine& fits = Mag("SlotMag", 30);
  // A request does not load anything; it marks the magazine as the one the muzzle wants.
  EXPECT_TRUE(entity_->RequestMagazineLoad(context, gun.Type()->Muzzle(0), fits));
  EXPECT_EQ(gun.GetMuzzle(0)->magazineWanted.Get(), &fits);
  // A load on its way is kept.
  ::Magazine& second = Mag("SlotMag", 30);
  // True here means that a load is under way, not that this magazine was taken.
  EXPECT_TRUE(entity_->RequestMagazineLoad(context, gun.Type()->Muzzle(0), second));
  EXPECT_EQ(gun.GetMuzzle(0)->magazineWanted.Get(), &fits);
}

TEST_F(WeaponsStateTest, CyclingTheOpticsStepsTheSightAndResetsAVisionModeItDoesNotList) {
  ::Weapon& sights = Gun("Sights");
  Muzzle& muzzle = *sights.GetMuzzle(0);
  // Nothing current: nothing changes.
  State().CycleOpticsMode(entity_.Get());
  EXPECT_EQ(muzzle.opticsMode, 0);
  EXPECT_FALSE(State().HasVisionModes());
  State().SetCurrentWeapon(WeaponModePtr(&sights, 0, 0));
  EXPECT_FALSE(State().HasVisionModes()) << "iron sights list no vision modes";
  // With no vision modes there is nothing to step to, and the false return says so.
  EXPECT_FALSE(State().CycleVisionMode());
  // Set to normal vision, which Scope does not list, so that the change of sight has something to
  // correct.
  muzzle.visionPars.visionMode = 0;
  State().CycleOpticsMode(entity_.Get());
  // The new sight starts at its own initial indices, 1 for the zoom step and 2 for the distance,
  // as written in Scope.
  EXPECT_EQ(muzzle.opticsMode, 1);
  EXPECT_EQ(muzzle.discreteIndex, 1);
  EXPECT_EQ(muzzle.discreteDistanceIndex, 2);
  // The same index read back through the mode, the way other code asks for it.
  EXPECT_EQ(WeaponModePtr(&sights, 0, 0).GetDiscreteDistanceIndex(), 2);
  // Normal vision is not the scope's: its first pair is taken.
  EXPECT_EQ(muzzle.visionPars.visionMode, 1);
  EXPECT_EQ(muzzle.visionPars.flirIndex, 4);
  EXPECT_EQ(State().GetVisionModeCount(), 2);
  // The step goes from "NVG" to "Ti", which is mode 2, while the thermal index stays at 4, the
  // sole entry in its list.
  EXPECT_TRUE(State().CycleVisionMode());
  int32_t vision = -1;
  int32_t flir = -1;
  ASSERT_TRUE(State().GetVisionModeState(vision, flir));
  EXPECT_EQ(vision, 2);
  EXPECT_EQ(flir, 4);
  // Past the last sight, back to the first.
  State().CycleOpticsMode(entity_.Get());
  EXPECT_EQ(muzzle.opticsMode, 0);
  // A weapon with one sight does not cycle.
  ::Weapon& one = Gun("One");
  State().SetCurrentWeapon(WeaponModePtr(&one, 0, 0));
  State().CycleOpticsMode(entity_.Get());
  EXPECT_EQ(one.GetMuzzle(0)->opticsMode, 0);
}

TEST_F(WeaponsStateTest, ANewSightStartsFromTheInitialFieldOfViewOfTheCamerasView) {
  ::Weapon& sights = Gun("Sights");
  ::Weapon& one = Gun("One");
  State().SetCurrentWeapon(WeaponModePtr(&one, 0, 0));
  State().CycleOpticsMode(entity_.Get());
  EXPECT_TRUE(entity_->fovs.empty()) << "one sight: nothing cycled, the view stays";
  State().SetCurrentWeapon(WeaponModePtr(&sights, 0, 0));
  State().CycleOpticsMode(entity_.Get());
  // The second cycle must ask for the view the camera is switching to, so view type 2 and its 1.1
  // are expected next to the 0.7 of type 0.
  world_.cameraSwitch.newType = 2;
  State().CycleOpticsMode(entity_.Get());
  EXPECT_EQ(entity_->viewTypes, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(entity_->fovs, (std::vector<float>{0.7f, 1.1f}));
}

TEST_F(WeaponsStateTest, AReloadActionSkipsTheCyclesWithNothingToLoadAndLoadsAtItsAttachPhase) {
  ::Weapon& tube = Gun("Tube");
  Muzzle& muzzle = *tube.GetMuzzle(0);
  const WeaponModePtr mode(&tube, 0, 0);
  struct Case {
    const char* what;
    int32_t chambered;
    int32_t wanted;  // -1: no wanted magazine
    float phase;
    float expected;
  };
  // The first four reloadSkips are cycles and 0.9 is the end. A skip keeps the time already spent
  // in the cycle: at phase 0.5, 0.1 past the cycle at 0.4, it gives 0.9 + 0.1 = 1.0. A result of
  // -1 means no skip.
  const Case cases[] = {
      {"one round for two free places: from the second cycle on to the last", 2, 1, 0.5f, 0.5f - 0.4f + 0.9f},
      {"before the cycle: no skip", 2, 1, 0.3f, -1.0f},
      {"no wanted magazine: from the first cycle on", 0, -1, 0.3f, 0.3f - 0.2f + 0.9f},
      {"enough rounds for every place: no skip", 0, 30, 0.5f, -1.0f},
      {"past the last cycle: no skip", 2, 1, 0.95f, -1.0f},
  };
  for (const Case& c : cases) {
    // The muzzle is shared by the cases, so its chamber, wanted magazine and phase are set anew
    // for each one.
    muzzle.chamber.items.Clear();
    for (int32_t i = 0; i < c.chambered; ++i) muzzle.chamber.Add(Round("Round", 0.0f));
    muzzle.magazineWanted = c.wanted >= 0 ? Ref<EntityAI>(&Mag("SlotMag", c.wanted)) : Ref<EntityAI>();
    muzzle.reloadActionPhase = 0.0f;
    // No entity is passed, so the call works out the skip without loading anything.
    EXPECT_NEAR(mode.UpdateReloadPhase(c.phase, nullptr, nullptr, 0.0f, false, -1), c.expected, 1e-5f) << c.what;
    // The stored phase is the one passed in, even when a skip is returned; moving the animation on
    // is left to the caller.
    EXPECT_EQ(muzzle.reloadActionPhase, c.phase) << c.what;
  }
  // The wanted magazine goes in once the phase passes the attach phase.
  muzzle.chamber.items.Clear();
  ::Magazine& wanted = Mag("SlotMag", 30);
  entity_->Holder().RemoveItem(wanted);
  muzzle.magazineWanted = Ref<EntityAI>(&wanted);
  muzzle.reloadActionPhase = 0.0f;
  bool done = false;
  // The attach phase is 0.5, so 0.3 falls short of it and the step to 0.6 crosses it. The wanted
  // 30 rounds rule out a skip that would disturb this.
  mode.UpdateReloadPhase(0.3f, entity_.Get(), &done, 0.5f, false, -1);
  EXPECT_FALSE(done);
  mode.UpdateReloadPhase(0.6f, entity_.Get(), &done, 0.5f, false, -1);
  EXPECT_TRUE(done);
  EXPECT_EQ(tube.GetMagazineOfMuzzle(0), &wanted);
  // A finished action starts over.
  mode.UpdateReloadPhase(1.0f, entity_.Get(), &done, 0.5f, false, -1);
  // The stored phase returns to 0 at 1.0, or the next reload would seem to have passed its attach
  // phase already.
  EXPECT_EQ(muzzle.reloadActionPhase, 0.0f);
}

// Counts the effects handed to the World.
class EffectCountingWorld final : public LandscapeWorld {
 public:
  void AddEffect(Entity& effect) const override { effects.push_back(&effect); }
  // Mutable because AddEffect is const in the interface.
  mutable std::vector<Entity*> effects;
};

TEST_F(WeaponsStateTest, ASpentCaseIsThrownOutAtItsCaseTimesOnlyWhereACameraSeesIt) {
  EffectCountingWorld effects;
  // The previous landscape is kept to be put back at the end, as effects is a local object.
  LandscapeWorld* const previous = InstallLandscapeWorld(&effects);
  ::Weapon& ejector = Gun("Ejector");
  Muzzle& muzzle = *ejector.GetMuzzle(0);
  const WeaponModePtr mode(&ejector, 0, 0);
  AmmoType& round = *Ammo("Round");
  // Any item type serves as the case's.
  round.cartridgeType = Ref<EntityAIType>(Magazine("Mag0"));
  // The camera is read for its position, so any object that can be moved will do.
  const Ref<Object> camera(Magazine("Mag0")->CreateEntity(false));
  ASSERT_NE(camera, nullptr);
  struct Case {
    const char* what;
    Object* camera;
    Vector3 cameraAt;
    float cartridge;  // the chambered round's value; -1 spent
    float from;
    float to;
    bool man;
    size_t thrown;
  };
  // A case leaves when the step crosses 0.5, the second of Ejector's two times. Going from 0.2 to
  // 0.45 crosses 0.3 and throws nothing, so the first time plays no part in the reload action. A
  // step that starts at exactly 0.5 counts as already past.
  const Case cases[] = {
      {"no camera, as on the server", nullptr, {}, -1.0f, 0.4f, 0.6f, true, 0},
      {"a camera 500 m away", camera.Get(), {500.0f, 0.0f, 0.0f}, -1.0f, 0.4f, 0.6f, true, 0},
      {"a camera near", camera.Get(), {10.0f, 0.0f, 0.0f}, -1.0f, 0.4f, 0.6f, true, 1},
      {"already past the case time", camera.Get(), {10.0f, 0.0f, 0.0f}, -1.0f, 0.5f, 0.6f, true, 0},
      {"not yet at it", camera.Get(), {10.0f, 0.0f, 0.0f}, -1.0f, 0.2f, 0.45f, true, 0},
      {"a live round stays in", camera.Get(), {10.0f, 0.0f, 0.0f}, 0.0f, 0.4f, 0.6f, true, 0},
      {"no man to throw it", camera.Get(), {10.0f, 0.0f, 0.0f}, -1.0f, 0.4f, 0.6f, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    effects.effects.clear();
    world_.vehicleNames.clear();
    world_.camera = c.camera;
    Matrix4 at;
    at.SetTranslation(c.cameraAt);
    camera->Move(at);
    muzzle.chamber.items.Clear();
    // The round's value decides: -1 is a spent case that can be thrown, 0 a live round that stays
    // in the chamber.
    muzzle.chamber.Add(Round("Round", c.cartridge));
    muzzle.reloadActionPhase = c.from;
    mode.UpdateReloadPhase(c.to, c.man ? entity_.Get() : nullptr, nullptr, 0.0f, false, -1);
    EXPECT_EQ(effects.effects.size(), c.thrown);
    // The case is an entity made by name through the world, so a case that is not thrown must not
    // be made either.
    EXPECT_EQ(world_.vehicleNames.size(), c.thrown);
  }
  // After a shot the countdown throws the case out as it passes the first
  // case time, once.
  world_.camera = camera.Get();
  effects.effects.clear();
  muzzle.chamber.items.Clear();
  muzzle.chamber.Add(Round("Round", -1.0f));
  // No reload action is running, so the throw has to come from the countdown in SimulateWeapons.
  muzzle.reloadActionPhase = 0.0f;
  muzzle.reload = 0.45f;
  // Running totals after each step: the first does not reach the case time, the second passes it,
  // and the third must not throw again.
  const size_t thrownAfterSteps[] = {0, 1, 1};
  for (const size_t thrown : thrownAfterSteps) {
    entity_->SimulateWeapons(0.01f, 0);
    EXPECT_EQ(effects.effects.size(), thrown) << "reload now " << muzzle.reload;
  }
  world_.camera = nullptr;
  // The ammo type and the world get their earlier values back before the camera object goes away.
  round.cartridgeType = Ref<EntityAIType>();
  InstallLandscapeWorld(previous);
}

// A muzzle's fire-sound state and a state's looping sound that record
// what the sound steps ask of them.
class RecordingFireSound final : public MuzzleFireSound {
 public:
  void Update(const TurretContextEx&, const WeaponModePtr& mode, const Vector3& position, const Vector3&) override {
    updated.emplace_back(mode, position);
  }
  void ReleaseSounds() override { ++released; }
  std::vector<std::pair<WeaponModePtr, Vector3>> updated;
  int32_t released = 0;
};
class RecordingStateSound final : public WeaponStateSound {
 public:
  // The stops are counted outside the object, because releasing the sounds destroys it and a count
  // of its own would be lost.
  explicit RecordingStateSound(int32_t& stops) : stops_(stops) {}
  void MoveTo(const Vector3& position, const Vector3&) override { moves.push_back(position); }
  void Stop() override { ++stops_; }
  std::vector<Vector3> moves;

 private:
  int32_t& stops_;
};

TEST_F(WeaponsStateTest, TheSoundStepMovesEachMuzzlesSoundsAndTheReleaseLetsThemGo) {
  ::Weapon& one = Gun("One");
  ::Weapon& silent = Gun("Modes");
  const Ref<RecordingFireSound> shots(new RecordingFireSound);
  // The muzzle and the test share this sound, so it can still be checked after the release.
  one.GetMuzzle(0)->fireSound = shots;
  Matrix4 at;
  at.SetTranslation(Vector3(5.0f, 0.0f, 2.0f));
  entity_->Move(at);
  int32_t stops = 0;
  auto looping = std::make_unique<RecordingStateSound>(stops);
  auto second = std::make_unique<RecordingStateSound>(stops);
  // Ownership moves to the state below, so these bare pointers are for looking on and must not be
  // used after UnloadSound.
  RecordingStateSound* const loopingSeen = looping.get();
  RecordingStateSound* const secondSeen = second.get();
  State().weaponSound = std::move(looping);
  State().secondSound = std::move(second);

  // No current weapon: the muzzle's own sounds move, the looping one waits.
  items_.Sound(*entity_);
  // One update for two weapons: the muzzle of Modes has no fire sound and is skipped without harm.
  ASSERT_EQ(shots->updated.size(), 1u);
  EXPECT_EQ(shots->updated[0].first, WeaponModePtr(&one, 0, 0));
  // The sound is placed where the entity stands, which was moved to x = 5.
  EXPECT_FLOAT_EQ(shots->updated[0].second.x, 5.0f);
  EXPECT_TRUE(loopingSeen->moves.empty());
  // The second sound moves even without a current weapon, unlike the looping one.
  EXPECT_EQ(secondSeen->moves.size(), 1u);
  State().SetCurrentWeapon(WeaponModePtr(&silent, 0, 1));
  items_.Sound(*entity_);
  EXPECT_EQ(loopingSeen->moves.size(), 1u);
  // The sound of One is moved again although Modes is now current, so a shot can ring out after
  // its weapon has been put away.
  EXPECT_EQ(shots->updated.size(), 2u);

  items_.UnloadSound(*entity_);
  EXPECT_EQ(shots->released, 1);
  // Both state sounds are stopped, once each, before their pointers are cleared.
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(State().weaponSound, nullptr);
  EXPECT_EQ(State().secondSound, nullptr);
}

}  // namespace
}  // namespace weapons_state_test
