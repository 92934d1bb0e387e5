// Magazines and ammunition piles: their type's keys and reports, a new
// magazine's rounds, the pile's damage, the update message with the chamber
// rule, and the stored forms with their caps.

#include "game/inventory/magazine.h"

#include <gtest/gtest.h>

#include "config/class_db.h"
#include "config/param_archive.h"
#include "core/value_pack.h"
#include "network/formats/network_simple_object.h"
#include "tests/entities/entity_support.h"
#include "tests/game/inventory/magazine_fixture.h"

namespace magazine_test {

using magazine_fixture::MagazineTest;

// An impossible count becomes zero, not the nearest allowed value: -30, the lowest 32-bit integer,
// a number too wide for 32 bits and a NaN all end at no rounds. A count that is merely too large,
// as the 5000 in the next test, is cut to the cap instead.
TEST_F(MagazineTest, AHostileCountMakesAnEmptyMagazineWithALineNamingIt) {
  struct Case {
    const char* type;
    const char* line;
  };
  const Case cases[] = {
      {"Negative", "CfgMagazines/Negative.count = -30 is out of bounds"},
      {"Lowest", "CfgMagazines/Lowest.count = -2147483648 is out of bounds"},
      {"Wide", "CfgMagazines/Wide.count = 99999999999 is out of bounds"},
      {"Unread", "CfgMagazines/Unread.count = nan is no finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Magazine& magazine = Make(c.type);
    EXPECT_EQ(magazine.GetAmmoCount(), 0);
    // The type is checked as well as the magazine, so the zero must already stand in the type and
    // not only in this one object.
    EXPECT_EQ(static_cast<const MagazineType*>(magazine.GetType())->Count(), 0);
    EXPECT_TRUE(Logged(c.line));
  }
}

TEST_F(MagazineTest, ANewMagazineHoldsItsTypesRounds) {
  struct Case {
    const char* type;
    int count;
    bool pile;
  };
  // Take the expected counts from this table, not from the names: Mag0 holds 30 rounds. Huge shows
  // the cap, where the type's count is cut to kMaxCount and the cut is logged.
  const Case cases[] = {{"Mag30", 30, false}, {"Mag7", 7, false}, {"Mag0", 30, false},
                        {"Pile", 60, true},   {"Huge", MagazineType::kMaxCount, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Magazine& magazine = Make(c.type);
    EXPECT_EQ(magazine.GetAmmoCount(), c.count);
    EXPECT_EQ(magazine.IsPile(), c.pile);
    EXPECT_TRUE(magazine.IsKindOf(NetworkObjectKind::Magazine));
    for (const Cartridge& cartridge : magazine.Cartridges().items) {
      EXPECT_EQ(cartridge.ammo.Get(), Ammo("Round"));
      // A round's value is its damage, so new rounds start undamaged.
      EXPECT_EQ(cartridge.value, 0.0f);
    }
  }
  EXPECT_TRUE(Logged("count 5000 is more than a magazine holds"));
}

// A bad ammunition name does not stop the type from loading. Ammo() answers null both for a class
// that does not exist and for one that is not ammunition, and only the log line tells the two
// apart.
TEST_F(MagazineTest, AmmunitionThatIsNoneIsReported) {
  EXPECT_EQ(TypeOf("Unknown")->Ammo(), nullptr);
  EXPECT_TRUE(Logged("No ammo class Nothing for"));
  EXPECT_EQ(TypeOf("NotAmmo")->Ammo(), nullptr);
  EXPECT_TRUE(Logged("Class Crate is not ammo for"));
  // This check has to stay above the ResolveAmmoItems call, since that call logs this very text
  // and the check would then fail.
  EXPECT_FALSE(Logged("unable to create magazine type"));
  const std::vector<MagazineType*>& items = TypeOf("BadItems")->ResolveAmmoItems();
  // A name that cannot be resolved keeps its place in the list as a null, so indices still follow
  // the config's order and callers have to test each element.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], nullptr);
  EXPECT_TRUE(Logged("unable to create magazine type Nothing"));
  EXPECT_EQ(TypeOf("Mixed")->ResolveAmmoItems()[1], TypeOf("Pile"));
}

TEST_F(MagazineTest, DamageFractionAndProxies) {
  Magazine& pile = Make("Pile");
  pile.SetAmmoCount(0);
  // An empty pile has no rounds to average, so its damage is the marker -1 and not 0, which would
  // read as undamaged.
  EXPECT_EQ(pile.GetDamage(), -1.0f);
  EXPECT_EQ(pile.GetAmmoFraction(), 0.0f);
  pile.SetAmmoCount(10);
  // The pile's damage is the mean of its rounds' values: ten rounds at 0.5 must add up to 5.0.
  // Only the sum is checked, not how it is spread over the single rounds, and the tolerances allow
  // for float addition.
  pile.SetDamage(0.5f, true);
  float sum = 0.0f;
  for (const Cartridge& cartridge : pile.Cartridges().items) sum += cartridge.value;
  EXPECT_NEAR(sum, 5.0f, 1e-4f);
  EXPECT_NEAR(pile.GetDamage(), 0.5f, 1e-5f);

  Magazine& magazine = Make("Mag30");
  // Proxy numbers count from one, so for 30 rounds both 0 and 31 lie outside the range and must
  // give null.
  EXPECT_EQ(magazine.GetProxyCartridge(0), nullptr);
  EXPECT_EQ(magazine.GetProxyCartridge(31), nullptr);
  // The round's ammunition has no model here.
  EXPECT_EQ(magazine.GetProxyCartridge(1), nullptr);
}

// One magazine writes a message of three rounds, and two full magazines then read it. The one
// whose weapon fired on this machine keeps its own 30 rounds, because its own count is ahead of
// the message; the other takes the three.
TEST_F(MagazineTest, TheUpdateCarriesTheRoundsUnlessTheWeaponFiredHere) {
  Magazine& sent = Make("Mag30");
  sent.SetAmmoCount(2);
  sent.AddCartridge(Round("Other", 0.25f));
  const Ref<NetworkMessage> record(NetworkMessageUpdateMagazine::Create());
  NetworkMessageContext sending(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  EXPECT_LE(sent.TransferMsg(sending), 1);
  const auto& message = static_cast<const NetworkMessageUpdateMagazine&>(*record);
  ASSERT_EQ(message.ammo.Size(), 3);
  // Three rounds need just one type name: the magazine's own ammunition is not listed, only the
  // round that differs from it.
  ASSERT_EQ(message.types.Size(), 1);
  EXPECT_STREQ(message.types[0].CStr(), "Other");
  // Measured against the message it has just written, a magazine has no error. The full magazine
  // at the end of the test differs from it by 27 rounds and must reach at least 100.
  EXPECT_EQ(sent.CalculateKindError(message, NMCUpdateGeneric), 0.0f);

  // The weapon's first muzzle fired here, or not.
  class Weapons final : public MagazineWeaponQuery {
   public:
    // Every entity passes for a weapon here, so the person the magazine is attached to can play
    // that part.
    bool IsWeapon(const EntityAI&) const override { return true; }
    bool FirstMuzzleChamberLocal(const EntityAI&) const override { return local; }
    bool local = false;
  } weapons;
  InstallMagazineWeaponQuery(&weapons);
  for (const bool local : {true, false}) {
    SCOPED_TRACE(local);
    weapons.local = local;
    Magazine& received = Make("Mag30");
    received.AttachToParent(&Person());
    NetworkMessageContext receiving(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
    EXPECT_LE(received.TransferMsg(receiving), 1);
    EXPECT_EQ(received.GetAmmoCount(), local ? 30 : 3);
    received.ClearHierState();
  }
  // The installed query is a local object of this test, so the global pointer has to be cleared
  // before the test returns.
  InstallMagazineWeaponQuery(nullptr);
  Magazine& other = Make("Mag30");
  EXPECT_GE(other.CalculateKindError(message, NMCUpdateGeneric), 100.0f);
}

// Too many rounds and a malformed type list are handled differently: the first is cut to the
// capacity and still applied, the second is refused whole and leaves the magazine as it was.
TEST_F(MagazineTest, ReceivedListsAreCutOrRefused) {
  // The counter is static and shared by all magazines, so only its growth within this test can be
  // checked.
  const int64_t refusedBefore = Magazine::RefusedForms();
  Magazine& magazine = Make("Mag30");
  TransferAmmo above;
  above.info.Resize(45);
  // Type number 0 needs no entry in the types list, which is empty here.
  for (TransferAmmoInfo& info : above.info) info = TransferAmmoInfo(0, 0.0f);
  EXPECT_TRUE(magazine.ApplyToMagazine(above));
  EXPECT_EQ(magazine.GetAmmoCount(), 30);
  EXPECT_TRUE(Logged("45 rounds given for a magazine of 30"));

  TransferAmmo twice;
  twice.types.Add("Other");
  twice.types.Add("Other");
  twice.info.Add(TransferAmmoInfo(1, 0.0f));
  twice.info.Add(TransferAmmoInfo(2, 0.0f));
  // The same type name given twice makes the form invalid. The counter rises by one over the whole
  // test, so the cut list above does not count as refused.
  EXPECT_FALSE(magazine.ApplyToMagazine(twice));
  EXPECT_EQ(magazine.GetAmmoCount(), 30);
  EXPECT_EQ(Magazine::RefusedForms(), refusedBefore + 1);
}

TEST_F(MagazineTest, StorageRecordsKeepTheRounds) {
  Magazine& saved = Make("Mag30");
  saved.SetAmmoCount(17);
  // One round is marked so that the load is shown to keep each round's own value and position, not
  // just the count.
  saved.Cartridges().items[3].value = 0.5f;
  ValuePackWriter out;
  saved.SaveStorage(out);
  Magazine& loaded = Make("Mag30");
  ValuePackReader in(out.Data(), out.Size());
  ASSERT_TRUE(loaded.LoadStorage(in));
  ASSERT_EQ(loaded.GetAmmoCount(), 17);
  EXPECT_EQ(loaded.Cartridges().items[3].value, 0.5f);

  // A leading count of new rounds, within the capacity and above it.
  struct Case {
    int32_t count;
    int rounds;
  };
  for (const Case c : {Case{17, 17}, Case{0, 0}, Case{400, 30}}) {
    SCOPED_TRACE(c.count);
    ValuePackWriter record;
    // The qualified call writes only the base class's part of the record, so the test can put a
    // plain count where the rounds would follow.
    Make("Mag30").InventoryItem::SaveStorage(record);
    record.WriteRawInt32(c.count);
    Magazine& counted = Make("Mag30");
    // Three damaged rounds of another ammunition go in first. The load must replace them all, so
    // even the case of count 0 has something to remove.
    counted.SetAmmoCount(3, Ammo("Other"), 0.7f);
    ValuePackReader reader(record.Data(), record.Size());
    ASSERT_TRUE(counted.LoadStorage(reader));
    EXPECT_EQ(counted.GetAmmoCount(), c.rounds);
    for (const Cartridge& cartridge : counted.Cartridges().items) {
      EXPECT_EQ(cartridge.ammo.Get(), Ammo("Round"));
      EXPECT_EQ(cartridge.value, 0.0f);
    }
  }
  EXPECT_TRUE(Logged("stored count 400 for a magazine of 30"));

  // The character store's value form.
  ValuePackWriter store;
  saved.CallOnStoreSave(store);
  Magazine& restored = Make("Mag30");
  ValuePackReader storeIn(store.Data(), store.Size());
  EXPECT_TRUE(restored.CallOnStoreLoad(storeIn));
  EXPECT_EQ(restored.GetAmmoCount(), 17);
}

// The reload time is stored beside the rounds. The loading magazine starts full, so a count of 12
// can only come from the archive.
TEST_F(MagazineTest, TheArchiveKeepsRoundsAndReloadTimes) {
  Magazine& saved = Make("Mag30");
  saved.SetAmmoCount(12);
  saved.reloadMagazine = 1.5f;
  ParamArchiveSave save(1);
  ParamArchive child;
  ASSERT_TRUE(save.OpenSubclass("magazine", child));
  ASSERT_EQ(saved.Serialize(child), LSOK);
  save.CloseSubclass(child);
  ParamClass& root = entities_test::SavedRoot(save);
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  ParamArchive read;
  ASSERT_TRUE(load.OpenSubclass("magazine", read));
  Magazine& loaded = Make("Mag30");
  // Loads of two passes, as the stored world's entities are read: the
  // second reads no values and keeps the rounds.
  for (const int32_t pass : {1, 2}) {
    SCOPED_TRACE(pass);
    read.SetPass(pass);
    ASSERT_EQ(loaded.Serialize(read), LSOK);
    EXPECT_EQ(loaded.GetAmmoCount(), 12);
    EXPECT_EQ(loaded.reloadMagazine, 1.5f);
  }
}

}  // namespace magazine_test
