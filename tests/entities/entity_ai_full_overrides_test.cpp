// The armed entity's answers beside firing: its secondary explosion, the
// camera interest it keeps in saves, who sees its weapon cursor, its
// widened active area, what its deletion does to an emptied supply crate
// and its weapons, where a spent case leaves it without case points, and
// the machine's own player's headlights key.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/local_player_keys.h"
#include "entities/person.h"
#include "entities/vehicle_type_bank.h"
#include "entities/weapons_state.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace entity_ai_full_overrides_test {
namespace {

// Builds entities of a few small types out of one parsed configuration, sets the inputs an answer
// depends on, and compares the answer. The weapon items and the keys install themselves globally
// when constructed, so a test changes one of their fields and the entity reads it on its next
// call. The derived entities hand out plain unit pointers that the test sets and keeps alive. The
// fixture owns every type it makes and lets go of them before the configuration they were read
// from is destroyed.
constexpr const char* kOverridesConfig = R"(class CfgVehicles {
  class Crate { scope = 2; simulation = "scripted"; model = ""; secondaryExplosion = 400;
    itemsCargoSize[] = {2, 2}; forceSupply = 1; };
  class Carrier { scope = 2; simulation = "scripted"; model = ""; secondaryExplosion = -2; };
  class Plain { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {2, 2}; };
  class Stone { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1}; };
};)";

// The weapons layer as far as these answers read it.
class CountingWeaponItems final : public WeaponItems {
 public:
  // The installed layer is one global pointer, and the destructor sets it to null instead of
  // restoring an earlier one, so two of these must not overlap.
  CountingWeaponItems() { InstallWeaponItems(this); }
  ~CountingWeaponItems() override { InstallWeaponItems(nullptr); }
  float GetAmmoHit(EntityAIFull&) const override { return ammoHit; }
  void RemoveWeapons(EntityAIFull&, bool quiet) const override { removals.push_back(quiet); }
  bool HidesAimCursor(const WeaponModePtr&) const override { return hideCursor; }
  float ammoHit = 0.0f;
  bool hideCursor = false;
  // Mutable because RemoveWeapons is const. It gains one entry for each call, so its size counts
  // the removals and its values hold their quiet flags.
  mutable std::vector<bool> removals;
};

// An armed entity with a unit of its own, a driver's unit and a load that
// burns; an entity of no weapons answers the plain rules.
class Armed final : public EntityAIFull {
 public:
  using EntityAIFull::EntityAIFull;
  const PersonBrain* AIUnit() const override { return unit; }
  const PersonBrain* DriverUnit() const override { return driver; }
  bool IsControlledByLocalPlayer() const override { return localPlayer; }
  const PersonBrain* unit = nullptr;
  const PersonBrain* driver = nullptr;
  bool localPlayer = true;
};
class Burning final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  // With the Carrier's factor of -2 this load gives 2 x 0.1 x 50 = 10.
  float SecondaryExplosionLoad() const override { return 50.0f; }
};
// Whoever looks through a unit.
class Viewer final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  const PersonBrain* AIUnit() const override { return unit; }
  const PersonBrain* unit = nullptr;
};

// Lives on a test's stack: the keys answer from its construction until the scope ends, when the
// global pointer goes back to null.
class Keys final : public LocalPlayerKeys {
 public:
  Keys() { InstallLocalPlayerKeys(this); }
  ~Keys() override { InstallLocalPlayerKeys(nullptr); }
  bool InputOff() const override { return off; }
  bool HeadlightsPressed() const override { return pressed; }
  bool off = false;
  // Pressed with the input on by default, so a case has to turn one of the two off to silence the
  // key.
  bool pressed = true;
};

class EntityAIFullOverridesTest : public entities_test::EntityTest {
 protected:
  EntityAIFullOverridesTest() { entities_test::ParseConfig(config_, kOverridesConfig); }
  ~EntityAIFullOverridesTest() override {
    // The fixture's references go first and the bank's cache second, both while config_ still
    // exists, since members are destroyed only after this body has run.
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
  }
  // Makes and loads a new type on each call, even for a class asked for before. The pointer is
  // owned by types_ and lasts as long as the fixture.
  EntityAIType* Type(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    // The vector holds references, so a pointer returned earlier stays valid when a later call
    // makes the vector grow.
    types_.emplace_back(new EntityAIType(entry));
    types_.back()->Load(entry, nullptr);
    return types_.back().Get();
  }
  template <typename T = Armed>
  Ref<T> Make(const char* className) {
    // No shape is given, so the answers tested here come from the type and the class alone.
    return Ref<T>(new T(nullptr, Type(className), CreationRecord{}));
  }

  ParamFile config_;
  std::vector<Ref<EntityAIType>> types_;
  CountingWeaponItems items_;
};

TEST_F(EntityAIFullOverridesTest, ANegativeSecondaryExplosionScalesWhatBurnsAboardAndTheCarriedAmmunition) {
  // This value stays in force for all four entities, so the Crate's plain 400 also shows that a
  // setting of zero or more ignores the ammunition.
  items_.ammoHit = 1000.0f;
  EXPECT_FLOAT_EQ(Make("Crate")->GetSecondaryExplosion(), 400.0f) << "the type's own when not negative";
  // 2 x 0.015 x 1000 of ammunition, nothing burning aboard.
  EXPECT_FLOAT_EQ(Make("Carrier")->GetSecondaryExplosion(), 30.0f);
  // Same type and same ammunition value, but the plain class: the 30 of the line before came from
  // the armed class's own term.
  EXPECT_FLOAT_EQ(Make<EntityAI>("Carrier")->GetSecondaryExplosion(), 0.0f) << "no weapons, nothing aboard";
  // This class is not armed either, so only the burning load counts and the 1000 of ammunition
  // adds nothing.
  EXPECT_FLOAT_EQ(Make<Burning>("Carrier")->GetSecondaryExplosion(), 2.0f * 0.1f * 50.0f);
}

TEST_F(EntityAIFullOverridesTest, TheCameraInterestIsSavedAndAnArchiveWithoutItLoadsNone) {
  const Ref<Armed> saved = Make("Plain");
  saved->cameraInterest = 0.75f;
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  // A reference into the archive's own tree: the member deleted further down disappears from this
  // save, and the archive has to outlive the reference.
  ParamClass& root = entities_test::SavedRoot(archive);
  ASSERT_TRUE(root.FindEntry("cameraInterest"));
  const Ref<Armed> loaded = Make("Plain");
  ASSERT_EQ(entities_test::LoadBack(root, *loaded), LSOK);
  EXPECT_FLOAT_EQ(loaded->cameraInterest, 0.75f);

  // A save from before the value was kept.
  root.DeleteMember("cameraInterest");
  const Ref<Armed> older = Make("Plain");
  // Set to something other than zero beforehand, so the expected 0 proves that loading writes the
  // default and does not just leave the field alone.
  older->cameraInterest = 0.3f;
  ASSERT_EQ(entities_test::LoadBack(root, *older), LSOK);
  EXPECT_FLOAT_EQ(older->cameraInterest, 0.0f);

  // The same object with the same 0.75 is saved again, so only the version number, 65537 against
  // 1, can account for the absent entry.
  ParamArchiveSave reduced(65536 + 1);
  ASSERT_EQ(saved->Serialize(reduced), LSOK);
  EXPECT_FALSE(entities_test::SavedRoot(reduced).FindEntry("cameraInterest")) << "the reduced versions keep none";
}

TEST_F(EntityAIFullOverridesTest, TheWeaponCursorShowsOnlyToTheEntitysOwnDriversOrGunnersUnit) {
  const Ref<Armed> armed = Make("Plain");
  const Ref<Viewer> own = Make<Viewer>("Stone");
  const Ref<Viewer> driver = Make<Viewer>("Stone");
  const Ref<Viewer> stranger = Make<Viewer>("Stone");
  const Ref<Viewer> unitless = Make<Viewer>("Stone");
  PersonBrain ownUnit, driverUnit, strangerUnit;
  // The armed entity and the viewer share one unit address. What has to match is the unit, not the
  // person who looks.
  armed->unit = own->unit = &ownUnit;
  armed->driver = driver->unit = &driverUnit;
  stranger->unit = &strangerUnit;
  const Ref<EntityAI> weapon(new EntityAI(nullptr, Type("Stone"), CreationRecord{}));
  const WeaponModePtr mode(weapon.Get(), 0, 0);
  const TurretContextEx slot;
  struct Case {
    const char* what;
    const EntityAI* person;
    int32_t kind;
    bool hidden;
    bool shown;
  };
  // Kinds 0 and 2 show the cursor to a matching unit and kind 1 does not. The hidden flag counts
  // for kind 0 alone, as the last row shows by expecting the cursor with the flag set.
  const Case cases[] = {
      {"its own unit", own.Get(), 0, false, true},
      {"its driver's unit", driver.Get(), 2, false, true},
      {"another unit", stranger.Get(), 0, false, false},
      {"a person of no unit", unitless.Get(), 0, false, false},
      {"kind 1 never", own.Get(), 1, false, false},
      {"a muzzle that hides it", own.Get(), 0, true, false},
      {"the muzzle's rule is kind 0's only", own.Get(), 2, true, true},
  };
  for (const Case& c : cases) {
    items_.hideCursor = c.hidden;
    EXPECT_EQ(armed->ShowsWeaponCursor(slot, mode, c.kind, c.person), c.shown) << c.what;
  }
  // An entity of no unit shows a person of none nothing either.
  armed->unit = armed->driver = nullptr;
  // Here both sides are null. Comparing the pointers alone would call that a match, so a missing
  // unit has to be refused before the comparison.
  EXPECT_FALSE(armed->ShowsWeaponCursor(slot, mode, 0, unitless.Get()));
}

TEST_F(EntityAIFullOverridesTest, AnArmedEntitysActiveAreaReachesOneCellFurtherEverySideWithinTheGrid) {
  // In an unprepared world the query has to put in a request, and that request carries the
  // rectangle this test wants to see.
  world_.prepared = false;
  const auto requested = [&](Entity& entity, const Vector3& at) {
    Matrix4 place = kIdentityMatrix4;
    place.position = at;
    entity.Move(place);
    // Cleared after the move, so the count of one covers only what the query itself asks for.
    world_.requests.clear();
    entity.IsInActiveArea(0);
    EXPECT_EQ(world_.requests.size(), 1u);
    // EXPECT_EQ does not stop the test, so an empty list is handled here to keep back() from being
    // called on it.
    return world_.requests.empty() ? GridRect{} : world_.requests.back();
  };
  const Ref<EntityAI> plain = Make<EntityAI>("Plain");
  const Ref<Armed> armed = Make("Plain");
  const GridRect own = requested(*plain, Vector3(300.0f, 0.0f, 300.0f));
  const GridRect wider = requested(*armed, Vector3(300.0f, 0.0f, 300.0f));
  // If the plain entity asks for cells 5 to 7 along an axis, the armed one at the same place must
  // ask for 4 to 8.
  EXPECT_EQ(wider, (GridRect{own.xBeg - 1, own.zBeg - 1, own.xEnd + 1, own.zEnd + 1}));
  // At the origin one more cell on the low side would begin below 0, so the beginning is held at
  // the grid's edge.
  const GridRect corner = requested(*armed, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(corner.xBeg, 0);
  EXPECT_EQ(corner.zBeg, 0);
}

TEST_F(EntityAIFullOverridesTest, DeletingAnEmptiedSupplyCrateMarksItOnceAndEveryDeletionDropsTheWeapons) {
  const Ref<Armed> crate = Make("Crate");
  crate->SetLocal(true);
  // Without a cargo there would be nothing to call emptied, and the expectation below would not
  // test the supply rule.
  ASSERT_NE(crate->GetCargo(), nullptr);
  crate->OnDelete();
  EXPECT_TRUE(crate->IsMarkedDeleted()) << "an emptied supply crate goes";
  // Comparing the whole vector checks two things at once: exactly one removal took place, and it
  // was a quiet one.
  EXPECT_EQ(items_.removals, std::vector<bool>{true});

  // The deletion's own pre-delete step does not start the deletion over.
  const Ref<Armed> again = Make("Crate");
  again->SetLocal(true);
  again->SetDelete();
  EXPECT_TRUE(again->IsMarkedDeleted());
  // One removal from the first crate and one from this one. A deletion that started itself again
  // would have added a third.
  EXPECT_EQ(items_.removals.size(), 2u);

  struct Case {
    const char* what;
    const char* type;
    bool local;
    bool stocked;
  };
  // Each row breaks one of the three conditions for marking: a supply type, a local entity, an
  // empty cargo.
  const Case kept[] = {{"not a supply type", "Plain", true, false},
                       {"another machine's crate", "Crate", false, false},
                       {"a crate with stock", "Crate", true, true}};
  for (const Case& c : kept) {
    const Ref<Armed> entity = Make(c.type);
    entity->SetLocal(c.local);
    const Ref<EntityAI> stone = Make<EntityAI>("Stone");
    if (c.stocked) {
      // The stone takes 1 x 1 of the crate's 2 x 2 cargo, so it fits. A refused item would leave
      // the crate empty and turn the case into another one.
      ASSERT_TRUE(entity->GetCargo()->AddEntity(entity.Get(), *stone)) << c.what;
    }
    entity->OnDelete();
    EXPECT_FALSE(entity->IsMarkedDeleted()) << c.what;
  }
}

TEST_F(EntityAIFullOverridesTest, ACaseLeavesNoWeaponWithoutAValidModeOrCasePoints) {
  const Ref<Armed> armed = Make("Plain");
  Matrix4 transform;
  // Position and velocity start away from zero, so the checks show that a refused call still
  // resets both outputs.
  transform.position = Vector3(1.0f, 2.0f, 3.0f);
  Vector3 velocity(4.0f, 5.0f, 6.0f);
  EXPECT_FALSE(armed->GetWeaponTransform(TurretContextEx{}, WeaponModePtr(), transform, velocity));
  EXPECT_EQ(transform.position, Vector3());
  EXPECT_EQ(velocity, Vector3());
  const Ref<EntityAI> weapon = Make<EntityAI>("Stone");
  // The mode names a real weapon this time, so the refusal comes from the lack of case points and
  // not from an invalid mode.
  EXPECT_FALSE(armed->GetWeaponTransform(TurretContextEx{}, WeaponModePtr(weapon.Get(), 0, 0), transform, velocity))
      << "no muzzle type names its case points";
  EXPECT_FLOAT_EQ(armed->GetDrawFactor(false), 1.0f);
}

TEST_F(EntityAIFullOverridesTest, TheLocalPlayersHeadlightsKeySwitchesOnlyTheLightsOfTheUnitItLooksThrough) {
  Keys keys;
  const Ref<Armed> armed = Make("Plain");
  const Ref<Viewer> camera = Make<Viewer>("Stone");
  PersonBrain unit, other;
  armed->unit = &unit;
  world_.camera = camera.Get();
  struct Case {
    const char* what;
    const PersonBrain* looking;
    int32_t lifeState;
    bool off;
    bool pressed;
    bool switches;
  };
  // Only the first row meets every condition. Each later row changes one thing: the unit looked
  // through, the life state, the input or the key.
  const Case cases[] = {
      {"its own unit presses the key", &unit, 0, false, true, true},
      {"another unit's camera", &other, 0, false, true, false},
      {"a unit that keeps its lights", &unit, 6, false, true, false},
      {"input off", &unit, 0, true, true, false},
      {"no key", &unit, 0, false, false, false},
  };
  for (const Case& c : cases) {
    camera->unit = c.looking;
    unit.lifeState = c.lifeState;
    keys.off = c.off;
    keys.pressed = c.pressed;
    // One entity serves all rows, so the light is put out first, or a row would inherit the light
    // of the row before.
    armed->SetPilotLight(false);
    armed->SimulateWeapons(0.1f, 0);
    EXPECT_EQ(armed->IsPilotLight(), c.switches) << c.what;
  }
  world_.camera = nullptr;
  camera->unit = &unit;
  unit.lifeState = 0;
  armed->SimulateWeapons(0.1f, 0);
  EXPECT_FALSE(armed->IsPilotLight()) << "no camera, no player's keys";
}

}  // namespace
}  // namespace entity_ai_full_overrides_test
