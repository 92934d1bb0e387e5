// Weapon items: one muzzle state per muzzle of the type, barrel heat, the
// muzzle a magazine would go to, and what the entities are told of them.

#include "game/weapons/weapon.h"

#include <gtest/gtest.h>

#include "config/class_db.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/value_pack.h"
#include "game/weapons/ammunition/transfer_ammo.h"
#include "game/inventory/inventory_slots.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_actions.h"
#include "game/weapons/weapon_items.h"
#include "game/weapons/weapon_type.h"
#include "entities/weapons_state.h"
#include "objects/object_network.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/person_fixtures.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace weapon_test {

using muzzle_fixture::MuzzleBankTest;

// In Combined, "this" makes the weapon class itself muzzle 0, with Launcher as 1 and Spare as 2.
// Mag30 fits both 0 and 1, Mag7 only 1 and Grenades only 2, which is what the choice of muzzle is
// tested on. Bolt names Pile last, so a test can see that the entries before it were passed over.
constexpr const char* kWeaponClasses = R"(
  class Rifle : MuzzleBase {};
  class Bolt : MuzzleBase { chamberSize = 3; camberableFrom[] = {"OtherPile", "Mag30", "Pile"}; };
  class Lever : MuzzleBase { ejectType = 5; camberableFrom[] = {"Pile"}; };
  class Wheel : MuzzleBase { chamberSize = 6; ejectType = 8; camberableFrom[] = {"Pile"}; };
  class Combined : MuzzleBase { muzzles[] = {"this", "Launcher", "Spare"}; magazines[] = {"Mag30"};
    class Launcher : MuzzleBase { chamberSize = 0; magazines[] = {"Mag7", "Mag30"}; };
    class Spare : MuzzleBase { magazines[] = {"Grenades"}; }; };
)";

// The slot table is loaded before a weapon is made with it. It is declared ahead of the item
// lists, so it is destroyed after them and the weapons never see it gone while the lists hold
// them.
class WeaponTest : public MuzzleBankTest {
 protected:
  WeaponTest() {
    UseWeapons(kWeaponClasses);
    entities_test::ParseConfig(slotConfig_, R"(class CfgSlots {
      class Slot_Magazine { name = "Magazine"; }; class Slot_Magazine2 { name = "Magazine2"; };
      class Slot_Magazine3 { name = "Magazine3"; }; class Slot_Other { name = "Other"; }; };)");
    slots_.Load(slotConfig_);
  }
  ::Weapon& Make(const char* name) {
    // The list keeps the weapon alive; the reference handed out is to the weapon itself, so it
    // stays good when the list grows. The cast is unchecked: the name has to be that of a weapon
    // class.
    weapons_.emplace_back(static_cast<::Weapon*>(Weapon(name)->CreateEntity(false)));
    weapons_.back()->UseSlots(&slots_);
    return *weapons_.back();
  }
  ::Magazine& NewMagazine(const char* name) {
    magazines_.emplace_back(static_cast<::Magazine*>(Magazine(name)->CreateEntity(false)));
    return *magazines_.back();
  }

  ParamFile slotConfig_;
  InventorySlots slots_;
  std::vector<Ref<::Weapon>> weapons_;
  std::vector<Ref<::Magazine>> magazines_;
};

TEST_F(WeaponTest, EachMuzzleOfTheTypeHasItsState) {
  ::Weapon& combined = Make("Combined");
  ASSERT_EQ(combined.MuzzleCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(combined.GetMuzzle(i)->weapon, &combined);
    EXPECT_EQ(combined.GetMuzzle(i)->muzzleIndex, i);
    EXPECT_EQ(combined.GetMuzzle(i)->type.Get(), combined.Type()->Muzzle(i));
  }
  // One past the last muzzle and one below the first both give null, so callers can probe an index
  // without asking for the count.
  EXPECT_EQ(combined.GetMuzzle(3), nullptr);
  EXPECT_EQ(combined.GetMuzzle(-1), nullptr);
  combined.SetCurrentMuzzleAndMode(1, 0);
  EXPECT_EQ(combined.currentMuzzle, 1);
  EXPECT_EQ(combined.GetMuzzle(1)->currentMode, 0);
}

TEST_F(WeaponTest, TheBarrelHeatsPerShotAndCoolsOverTime) {
  ::Weapon& rifle = Make("Rifle");
  // Heat adds up in floating point, hence the near check after thirty shots. The next shot would
  // pass the top and is held at exactly 1.
  for (int shot = 0; shot < 30; ++shot) rifle.HeatUp();
  EXPECT_NEAR(rifle.GetHeatFactor(), 1.0f, 1e-5f);
  rifle.HeatUp();
  EXPECT_EQ(rifle.GetHeatFactor(), 1.0f);
  // Cooling is linear in time: 120 s take off 0.5, so a full barrel needs 240 s, a rate of 1/240
  // per second. Past zero the heat is held at 0, as the last step shows.
  rifle.CoolDown(120.0f);
  EXPECT_NEAR(rifle.GetHeatFactor(), 0.5f, 1e-5f);
  rifle.CoolDown(120.0f);
  EXPECT_NEAR(rifle.GetHeatFactor(), 0.0f, 1e-5f);
  rifle.CoolDown(10.0f);
  EXPECT_EQ(rifle.GetHeatFactor(), 0.0f);
}

TEST_F(WeaponTest, AMagazineGoesToTheFirstMuzzleThatTakesIt) {
  ::Weapon& combined = Make("Combined");
  ::Magazine& thirty = NewMagazine("Mag30");
  ::Magazine& seven = NewMagazine("Mag7");
  ::Magazine& grenades = NewMagazine("Grenades");
  ::Magazine& pile = NewMagazine("Pile");
  // Muzzle 1 lists Mag30 too; the lower index wins.
  EXPECT_EQ(combined.FindMuzzleForMagazine(&thirty), 0);
  EXPECT_EQ(combined.FindMuzzleForMagazine(&seven), 1);
  EXPECT_EQ(combined.FindMuzzleForMagazine(&grenades), 2);
  EXPECT_EQ(combined.FindMuzzleForMagazine(&pile), -1);
  EXPECT_EQ(combined.FindMuzzleForMagazine(nullptr), -1);
  EXPECT_EQ(combined.FindMuzzleForMagazine(&combined), -1);

  // A muzzle that wants another magazine is passed over; one that wants
  // this one takes it.
  combined.GetMuzzle(0)->magazineWanted = Ref<EntityAI>(&seven);
  // Muzzle 0 still accepts the type but waits for the other magazine, so the search goes on to
  // Launcher, which lists Mag30 as well.
  EXPECT_EQ(combined.FindMuzzleForMagazine(&thirty), 1);
  combined.GetMuzzle(0)->magazineWanted = Ref<EntityAI>(&thirty);
  EXPECT_EQ(combined.FindMuzzleForMagazine(&thirty), 0);

  // Only into a magazine slot, and only a type some muzzle takes.
  EXPECT_TRUE(combined.CanAttachMagazine(&thirty, slots_.SlotId("Magazine2")));
  // Slot and type are both needed: here the type fits but the slot is no magazine slot, and in the
  // next line the slot fits but no muzzle takes the type.
  EXPECT_FALSE(combined.CanAttachMagazine(&thirty, slots_.SlotId("Other")));
  EXPECT_FALSE(combined.CanAttachMagazine(&pile, slots_.SlotId("Magazine")));
  // Magazine slots map to muzzles in order, so Magazine3 is muzzle 2.
  EXPECT_EQ(combined.MuzzleOfMagazineSlot(slots_.SlotId("Magazine3")), 2);
  EXPECT_EQ(combined.MuzzleOfMagazineSlot(-1), -1);
  EXPECT_EQ(combined.GetMagazineOfMuzzle(0), nullptr);
}

TEST_F(WeaponTest, TheEntitiesAreToldTheMuzzleModeAndLoad) {
  const GameWeaponItems items;
  ::Weapon& combined = Make("Combined");
  ::Magazine& seven = NewMagazine("Mag7");
  combined.SetCurrentMuzzleAndMode(1, 0);
  EXPECT_EQ(items.CurrentMuzzle(combined), 1);
  EXPECT_EQ(items.CurrentModeValue(combined, 1), 0);
  EXPECT_EQ(items.CurrentModeValue(combined, 5), -1);
  EXPECT_EQ(items.CurrentMuzzle(seven), -1);
  EXPECT_TRUE(items.AcceptsMagazine(combined, 1, seven));
  EXPECT_FALSE(items.AcceptsMagazine(combined, 0, seven));
  EXPECT_FALSE(items.AcceptsMagazine(combined, 1, combined));

  EXPECT_FALSE(items.IsLoaded(combined, 0));
  ASSERT_TRUE(combined.GetMuzzle(0)->AddToChamber(Round("Round", 0.0f)));
  EXPECT_TRUE(items.IsLoaded(combined, 0));
  // A spent case loads nothing.
  combined.GetMuzzle(0)->chamber.items[0].value = -1.0f;
  // The chamber still counts one item. Being loaded depends on that item's value, where a negative
  // one marks a spent case, so the count alone would give the wrong answer.
  EXPECT_FALSE(items.IsLoaded(combined, 0));

  const GameMagazineWeaponQuery magazines;
  EXPECT_FALSE(magazines.FirstMuzzleChamberLocal(combined));
  combined.GetMuzzle(0)->chamberLocal = true;
  EXPECT_TRUE(magazines.FirstMuzzleChamberLocal(combined));
  const GameSuppressorWeapons suppressors;
  EXPECT_TRUE(suppressors.IsWeapon(combined));
  EXPECT_FALSE(suppressors.IsWeapon(seven));
  combined.fireFlashIndex = 2;
  EXPECT_EQ(suppressors.FireFlashIndex(combined), 2);
}

TEST_F(WeaponTest, TheArchiveKeepsMuzzlesSelectionAndHeat) {
  ::Weapon& saved = Make("Combined");
  saved.SetCurrentMuzzleAndMode(2, 0);
  saved.GetMuzzle(1)->burstLeft = 3;
  saved.GetMuzzle(2)->reload = 0.5f;
  saved.HeatUp();
  ParamArchiveSave save(1);
  ParamArchive child;
  ASSERT_TRUE(save.OpenSubclass("weapon", child));
  ASSERT_EQ(saved.Serialize(child), LSOK);
  // The subclass is closed before the tree is read. The loads below read from the saved classes,
  // so the saving archive has to outlive them.
  save.CloseSubclass(child);
  ParamClass& root = entities_test::SavedRoot(save);

  struct Case {
    const char* type;
    int32_t muzzles;
  };
  // The same type, and one with a single muzzle: the stored records past
  // it are passed over.
  for (const Case c : {Case{"Combined", 3}, Case{"Rifle", 1}}) {
    SCOPED_TRACE(c.type);
    ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
    ParamArchive read;
    ASSERT_TRUE(load.OpenSubclass("weapon", read));
    ::Weapon& loaded = Make(c.type);
    // The archive is read in two passes over the same data, and Serialize has to take both on one
    // object.
    for (const int32_t pass : {1, 2}) {
      read.SetPass(pass);
      ASSERT_EQ(loaded.Serialize(read), LSOK);
    }
    EXPECT_EQ(loaded.MuzzleCount(), c.muzzles);
    EXPECT_EQ(loaded.currentMuzzle, 2);
    EXPECT_FLOAT_EQ(loaded.GetHeatFactor(), ::Weapon::kHeatPerShot);
    // A mode the archive never held. One more first pass brings back the stored 0, so the mode is
    // settled in that pass and overwrites what the muzzle had.
    loaded.GetMuzzle(0)->currentMode = 7;
    read.SetPass(1);
    ASSERT_EQ(loaded.Serialize(read), LSOK);
    EXPECT_EQ(loaded.GetMuzzle(0)->currentMode, 0);
    if (c.muzzles == 3) {
      EXPECT_EQ(loaded.GetMuzzle(1)->burstLeft, 3);
      EXPECT_EQ(loaded.GetMuzzle(2)->currentMode, 0);
      EXPECT_FLOAT_EQ(loaded.GetMuzzle(2)->reload, 0.5f);
    }
  }
}

TEST_F(WeaponTest, StorageRecordsKeepTheChambers) {
  ::Weapon& saved = Make("Combined");
  // Muzzles 0 and 2 are filled and muzzle 1, with its chamberSize of 0, stays empty, so a record
  // read into the wrong muzzle would show.
  ASSERT_TRUE(saved.GetMuzzle(0)->AddToChamber(Round("Other", 0.25f)));
  ASSERT_TRUE(saved.GetMuzzle(2)->AddToChamber(Round("Round", 0.0f)));
  ValuePackWriter out;
  saved.SaveStorage(out);

  ::Weapon& same = Make("Combined");
  ValuePackReader in(out.Data(), out.Size());
  ASSERT_TRUE(same.LoadStorage(in));
  ASSERT_EQ(same.GetMuzzle(0)->chamber.Count(), 1);
  EXPECT_EQ(same.GetMuzzle(0)->chamber.items[0].ammo.Get(), Ammo("Other"));
  EXPECT_FLOAT_EQ(same.GetMuzzle(0)->chamber.items[0].value, 0.25f);
  EXPECT_EQ(same.GetMuzzle(1)->chamber.Count(), 0);
  EXPECT_EQ(same.GetMuzzle(2)->chamber.Count(), 1);

  // The records past a one-muzzle type are read and dropped.
  ::Weapon& single = Make("Rifle");
  ValuePackReader again(out.Data(), out.Size());
  ASSERT_TRUE(single.LoadStorage(again));
  EXPECT_EQ(single.GetMuzzle(0)->chamber.Count(), 1);
  // Nothing left over means the records of muzzles 1 and 2 were read through, not skipped by
  // stopping early. Otherwise data written after the weapon in the same stream would be misread.
  EXPECT_EQ(again.Remaining(), 0u);
}

TEST_F(WeaponTest, StoredCountsAboveTheCapsAreRefusedOrCut) {
  // A muzzle count past the cap fails the load.
  const int64_t refusedBefore = ::Weapon::RefusedRecords();
  ValuePackWriter many;
  // The qualified call writes the base item's part alone. The test then writes the weapon's part
  // by hand, to get counts that a weapon within its caps would not save.
  Make("Rifle").InventoryItem::SaveStorage(many);
  many.WriteRawInt32(::Weapon::kMaxStoredMuzzles + 1);
  ValuePackReader manyIn(many.Data(), many.Size());
  EXPECT_FALSE(Make("Rifle").LoadStorage(manyIn));
  // The counter is static and shared by all weapons of the run, so only the difference is checked.
  EXPECT_EQ(::Weapon::RefusedRecords(), refusedBefore + 1);

  // A chamber of three for a chamber of one is cut to one.
  const int64_t cutBefore = Muzzle::CutForms();
  ValuePackWriter wide;
  Make("Rifle").InventoryItem::SaveStorage(wide);
  // One muzzle, followed by its chamber in the form TransferAmmo writes: three rounds where Rifle
  // holds one. Unlike the muzzle count, this does not fail the load; the surplus is dropped and
  // the cut is counted.
  wide.WriteRawInt32(1);
  AutoArray<Cartridge> rounds;
  for (int i = 0; i < 3; ++i) rounds.Add(Round("Round", 0.0f));
  TransferAmmo(Ammo("Round"), rounds).WriteBin(wide);
  ::Weapon& cut = Make("Rifle");
  ValuePackReader wideIn(wide.Data(), wide.Size());
  ASSERT_TRUE(cut.LoadStorage(wideIn));
  EXPECT_EQ(cut.GetMuzzle(0)->chamber.Count(), 1);
  EXPECT_EQ(Muzzle::CutForms(), cutBefore + 1);
}

TEST_F(WeaponTest, StoreRecordsKeepTheChambers) {
  ::Weapon& saved = Make("Combined");
  ASSERT_TRUE(saved.GetMuzzle(0)->AddToChamber(Round("Other", 0.25f)));
  ASSERT_TRUE(saved.GetMuzzle(2)->AddToChamber(Round("Round", 0.0f)));
  ValuePackWriter out;
  saved.CallOnStoreSave(out);

  ::Weapon& same = Make("Combined");
  ValuePackReader in(out.Data(), out.Size());
  ASSERT_TRUE(same.CallOnStoreLoad(in));
  ASSERT_EQ(same.GetMuzzle(0)->chamber.Count(), 1);
  EXPECT_EQ(same.GetMuzzle(0)->chamber.items[0].ammo.Get(), Ammo("Other"));
  // The store form keeps the damage to a step of the 16-bit range.
  EXPECT_NEAR(same.GetMuzzle(0)->chamber.items[0].value, 0.25f, 1e-4f);
  EXPECT_EQ(same.GetMuzzle(1)->chamber.Count(), 0);
  EXPECT_EQ(same.GetMuzzle(2)->chamber.Count(), 1);
  EXPECT_EQ(in.Remaining(), 0u);

  // The records past a one-muzzle type are read and dropped.
  ::Weapon& single = Make("Rifle");
  ValuePackReader again(out.Data(), out.Size());
  ASSERT_TRUE(single.CallOnStoreLoad(again));
  EXPECT_EQ(single.GetMuzzle(0)->chamber.Count(), 1);
  EXPECT_EQ(again.Remaining(), 0u);
}

TEST_F(WeaponTest, AStoreRecordWithoutItsMuzzleListOrWithTooManyFails) {
  struct Case {
    const char* what;
    void (*write)(ValuePackWriter&);
  };
  const Case kCases[] = {
      {"a number for the list", [](ValuePackWriter& out) { out.WriteInt(1); }},
      {"nothing for the list", [](ValuePackWriter&) {}},
      {"too many muzzles",
       [](ValuePackWriter& out) { out.WriteContainerHeader(static_cast<uint32_t>(::Weapon::kMaxStoredMuzzles + 1)); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ValuePackWriter out;
    // The base part is a proper one, so a refusal comes from what follows it. Where the case
    // writes nothing, the first padding zero is what the loader meets in place of a list.
    Make("Rifle").InventoryItem::CallOnStoreSave(out);
    c.write(out);
    // Padding, so that a count is not refused only for want of bytes.
    for (int i = 0; i < 80; ++i) out.WriteInt(0);
    ValuePackReader in(out.Data(), out.Size());
    EXPECT_FALSE(Make("Rifle").CallOnStoreLoad(in));
  }
}

// Magazine actions go through the installed services, so a test sees what was given out or deleted
// without a world around it. The destructor takes the services out before the member goes, and
// drops the given magazines while the base fixture still stands.
class WeaponEmptyingTest : public WeaponTest {
 protected:
  WeaponEmptyingTest() { InstallMagazineActionServices(&services_); }
  ~WeaponEmptyingTest() override {
    InstallMagazineActionServices(nullptr);
    services_.given.clear();
  }
  EntityAI& Holder() {
    if (holder_ == nullptr) {
      holder_ = Ref<EntityAI>(new EntityAI(nullptr, dynamic_cast<EntityAIType*>(bank_.New("Crate")), CreationRecord{}));
    }
    return *holder_;
  }

  magazine_fixture::RecordingServices services_;
  Ref<EntityAI> holder_;
};

TEST_F(WeaponEmptyingTest, ChamberedRoundsGoIntoANewPileOfTheirAmmunition) {
  ::Weapon& bolt = Make("Bolt");
  Muzzle& muzzle = *bolt.GetMuzzle(0);
  // This fills the chamber of three: one spent case at -1 and two live rounds, one of them damaged
  // by 0.25. Only the live ones are worth keeping, so the pile gets 2.
  ASSERT_TRUE(muzzle.AddToChamber(Round("Round", -1.0f)));
  ASSERT_TRUE(muzzle.AddToChamber(Round("Round", 0.0f)));
  ASSERT_TRUE(muzzle.AddToChamber(Round("Round", 0.25f)));
  ASSERT_TRUE(FillMagazineFromChamber(bolt, Holder(), muzzle, -1));
  // The spent case is dropped; the pile is the first one of that round.
  EXPECT_EQ(muzzle.chamber.Count(), 0);
  ASSERT_EQ(services_.given.size(), 1u);
  // Bolt lists OtherPile and Mag30 before Pile; the choice goes by the chambered round, not by the
  // first name in the list.
  EXPECT_EQ(services_.given[0]->Type(), Magazine("Pile"));
  EXPECT_EQ(services_.given[0]->GetAmmoCount(), 2);

  // A round no listed pile holds: reported, and the top leaves.
  ASSERT_TRUE(muzzle.AddToChamber(Round("Third", 0.0f)));
  // This failure still takes the round out of the chamber. A pile that cannot be created, tested
  // next, leaves the rounds in place.
  EXPECT_FALSE(FillMagazineFromChamber(bolt, Holder(), muzzle, 1));
  EXPECT_TRUE(Logged("unable to empty weapon, no suitable magazine for chambered ammo"));
  EXPECT_EQ(muzzle.chamber.Count(), 0);
}

TEST_F(WeaponEmptyingTest, APileThatCannotBeMadeLeavesTheChamberAsItWas) {
  ::Weapon& bolt = Make("Bolt");
  Muzzle& muzzle = *bolt.GetMuzzle(0);
  ASSERT_TRUE(muzzle.AddToChamber(Round("Round", 0.0f)));
  ASSERT_TRUE(muzzle.AddToChamber(Round("Round", 0.0f)));
  services_.refuseNew = true;
  EXPECT_EQ(bolt.UnloadToMagazine(Holder(), muzzle, -1), nullptr);
  EXPECT_FALSE(FillMagazineFromChamber(bolt, Holder(), muzzle, -1));
  EXPECT_TRUE(Logged("unable to create magazine Pile"));
  // Two failed attempts, and both rounds are still there: the magazine has to exist before a round
  // leaves the chamber.
  EXPECT_EQ(muzzle.chamber.Count(), 2);
  EXPECT_TRUE(services_.given.empty());
}

TEST_F(WeaponEmptyingTest, ADrumTurnsToTheNextRound) {
  ::Weapon& wheel = Make("Wheel");
  Muzzle& muzzle = *wheel.GetMuzzle(0);
  // A drum starts with an item for each of its chamberSize positions, so Count is 6 even when it
  // holds no live round.
  ASSERT_EQ(muzzle.chamber.Count(), 6);
  // One live round in the last position the cycle reaches.
  muzzle.chamber.items[0] = Round("Round", 0.0f);
  ASSERT_TRUE(FillMagazineFromChamber(wheel, Holder(), muzzle, -1));
  ASSERT_EQ(services_.given.size(), 1u);
  EXPECT_EQ(services_.given[0]->GetAmmoCount(), 1);

  // An empty drum turns chamberSize times and gives up.
  ::Weapon& empty = Make("Wheel");
  Muzzle& emptyMuzzle = *empty.GetMuzzle(0);
  const int16_t cycleBefore = emptyMuzzle.chamber.cycle;
  EXPECT_FALSE(FillMagazineFromChamber(empty, Holder(), emptyMuzzle, -1));
  // Six turns of a drum of six bring the cycle back to where it began, so giving up leaves the
  // drum unturned.
  EXPECT_EQ(emptyMuzzle.chamber.cycle, cycleBefore);
  EXPECT_EQ(emptyMuzzle.chamber.Count(), 6);
}

// The holder's side of the weapon's step, recorded: each call's requests,
// and whether it answers that it holds the weapon.
class RecordingReloadHolder final : public WeaponItems {
 public:
  // The answer decides who serves the requests: true leaves them to the holder, false lets the
  // weapon chamber for itself. The call is const, hence the mutable list.
  bool ReloadInHolder(EntityAI& weapon, const std::vector<MuzzleReloadRequest>& requests) const override {
    asked.push_back(requests);
    return holds;
  }
  bool holds = false;
  mutable std::vector<std::vector<MuzzleReloadRequest>> asked;
};

// Steps run as the server unless a test installs another network, since a client fills no chamber.
// The recording holder is not installed here; a test that wants it does so, and the destructor
// takes it out before the member goes.
class WeaponStepTest : public WeaponEmptyingTest {
 protected:
  WeaponStepTest() : server_(true) { InstallObjectNetwork(&server_); }
  ~WeaponStepTest() override {
    InstallWeaponItems(nullptr);
    InstallObjectNetwork(nullptr);
  }
  ::Magazine& Pile(int32_t rounds) {
    ::Magazine& pile = NewMagazine("Pile");
    pile.SetAmmoCount(rounds);
    return pile;
  }

  entities_test::FakeServer server_;
  RecordingReloadHolder holder_;
};

TEST_F(WeaponStepTest, WantedItemsGoToTheHolderWithTheirMuzzleAndMode) {
  InstallWeaponItems(&holder_);
  holder_.holds = true;
  ::Weapon& combined = Make("Combined");
  combined.Simulate(0.1f, 0);
  // Nothing wanted: nobody is asked.
  EXPECT_TRUE(holder_.asked.empty());

  ::Magazine& thirty = NewMagazine("Mag30");
  ::Magazine& pile = Pile(5);
  combined.GetMuzzle(0)->magazineWanted = Ref<EntityAI>(&thirty);
  combined.SetCurrentMuzzleAndMode(2, 0);
  combined.GetMuzzle(2)->chamberWanted = Ref<EntityAI>(&pile);
  // Both wishes on one muzzle make one request, marked as chambering. Muzzle 1 wants nothing and
  // adds none, so three muzzles give two requests.
  combined.GetMuzzle(2)->magazineWanted = Ref<EntityAI>(&pile);
  combined.Simulate(0.1f, 0);
  ASSERT_EQ(holder_.asked.size(), 1u);
  const std::vector<MuzzleReloadRequest>& requests = holder_.asked[0];
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].muzzle, 0);
  EXPECT_FALSE(requests[0].chamber);
  EXPECT_EQ(requests[1].muzzle, 2);
  EXPECT_EQ(requests[1].mode, 0);
  EXPECT_TRUE(requests[1].chamber);
  // The holder serves them: the weapon chambers nothing itself.
  EXPECT_EQ(combined.GetMuzzle(2)->chamber.Count(), 0);
  EXPECT_EQ(pile.GetAmmoCount(), 5);
}

TEST_F(WeaponStepTest, UncarriedTheWeaponChambersOneWantedCartridgeItself) {
  InstallWeaponItems(&holder_);
  ::Weapon& bolt = Make("Bolt");
  ::Magazine& pile = Pile(5);
  Muzzle& muzzle = *bolt.GetMuzzle(0);
  muzzle.chamberWanted = Ref<EntityAI>(&pile);
  muzzle.magazineWanted = Ref<EntityAI>(&pile);
  bolt.HeatUp();
  bolt.Simulate(1.0f, 0);
  ASSERT_EQ(holder_.asked.size(), 1u);
  // One step fills all three places of the chamber: 5 rounds less 3 leave 2 in the pile.
  EXPECT_EQ(muzzle.chamber.Count(), 3);
  EXPECT_EQ(pile.GetAmmoCount(), 2);
  // Released: no magazine is loaded, so nothing is wanted any more.
  EXPECT_EQ(muzzle.chamberWanted, nullptr);
  EXPECT_EQ(muzzle.magazineWanted, nullptr);
  EXPECT_TRUE(services_.deleted.empty());
  EXPECT_NEAR(bolt.GetHeatFactor(), ::Weapon::kHeatPerShot - 1.0f / 240.0f, 1e-6f);
  // Served: the holder is not asked again.
  bolt.Simulate(1.0f, 0);
  EXPECT_EQ(holder_.asked.size(), 1u);

  // A pile emptied into the chamber leaves the world.
  ::Weapon& other = Make("Bolt");
  ::Magazine& small = Pile(2);
  other.GetMuzzle(0)->chamberWanted = Ref<EntityAI>(&small);
  other.Simulate(0.1f, 0);
  // The pile runs out at 2 of the 3 places, and being empty is what gets it deleted; the first
  // pile, with 2 rounds left, was kept.
  EXPECT_EQ(other.GetMuzzle(0)->chamber.Count(), 2);
  ASSERT_EQ(services_.deleted.size(), 1u);
  EXPECT_EQ(services_.deleted[0].Get(), &small);
}

TEST_F(WeaponStepTest, OnlyAChamberableItemIsChamberedAndOnlyOneMuzzlePerStep) {
  ::Weapon& combined = Make("Combined");
  // The neutral holder finds none.
  ::Magazine& thirty = NewMagazine("Mag30");
  combined.GetMuzzle(0)->chamberWanted = Ref<EntityAI>(&thirty);
  combined.Simulate(0.1f, 0);
  // Not in "camberableFrom": the request waits, nothing moves.
  EXPECT_EQ(combined.GetMuzzle(0)->chamber.Count(), 0);
  EXPECT_EQ(combined.GetMuzzle(0)->chamberWanted.Get(), &thirty);
  EXPECT_EQ(thirty.GetAmmoCount(), 30);

  ::Weapon& two = Make("Combined");
  ::Magazine& first = Pile(5);
  ::Magazine& second = Pile(5);
  two.GetMuzzle(0)->chamberWanted = Ref<EntityAI>(&first);
  two.GetMuzzle(2)->chamberWanted = Ref<EntityAI>(&second);
  two.Simulate(0.1f, 0);
  // The lower muzzle is served first, and the step chambers no other after it. The wish of muzzle
  // 2 is kept, and the next step serves it.
  EXPECT_EQ(two.GetMuzzle(0)->chamber.Count(), 1);
  EXPECT_EQ(two.GetMuzzle(2)->chamber.Count(), 0);
  EXPECT_EQ(two.GetMuzzle(2)->chamberWanted.Get(), &second);
  two.Simulate(0.1f, 0);
  EXPECT_EQ(two.GetMuzzle(2)->chamber.Count(), 1);
}

TEST_F(WeaponStepTest, AClientTakesTheWantedItemsButFillsNoChamber) {
  entities_test::FakeServer client(false);
  // The client network is local to this test, so the fixture's server has to be put back before
  // the body ends. Putting it back is also what lets the lever below really chamber a round.
  InstallObjectNetwork(&client);
  ::Weapon& bolt = Make("Bolt");
  ::Magazine& pile = Pile(5);
  bolt.GetMuzzle(0)->reload = ::Muzzle::kManualRechamber;
  bolt.ChamberFromMagazine(0, pile, false, -1);
  EXPECT_EQ(bolt.GetMuzzle(0)->chamber.Count(), 0);
  EXPECT_EQ(pile.GetAmmoCount(), 5);
  EXPECT_EQ(bolt.GetMuzzle(0)->chamberWanted, nullptr);
  // Without the manual re-chamber bit the chamber's flag stays clear.
  EXPECT_FALSE(bolt.GetMuzzle(0)->chamber.revolving);
  InstallObjectNetwork(&server_);

  // A muzzle waiting for its manual re-chamber is marked for it.
  ::Weapon& lever = Make("Lever");
  // Both guns get the same reload value. Lever's ejectType is what makes it a manually
  // re-chambered gun, so its chamber ends up revolving where Bolt's did not.
  lever.GetMuzzle(0)->reload = ::Muzzle::kManualRechamber;
  lever.ChamberFromMagazine(0, pile, false, -1);
  EXPECT_EQ(lever.GetMuzzle(0)->chamber.Count(), 1);
  EXPECT_TRUE(lever.GetMuzzle(0)->chamber.revolving);
}

}  // namespace weapon_test
