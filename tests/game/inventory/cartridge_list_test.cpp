// The cartridge list of chambers and magazines: the current cartridge with
// and without the revolving flag, damage from the top, compaction, and
// filling and unloading a chamber against a magazine's rounds.

#include "game/inventory/cartridge_list.h"

#include <gtest/gtest.h>

#include "game/inventory/magazine_cartridges.h"
#include "tests/game/weapons/ammunition/ammo_fixture.h"

namespace cartridge_list_test {

// UseAmmo runs in the constructor, ahead of each test body that calls Round or Ammo. Index 0 is
// the bottom of a list and the last index its top, so Numbered(6) has damage 0.0 at the bottom and
// 0.5 at the top.
class CartridgeListTest : public ammo_fixture::AmmoBankTest {
 protected:
  CartridgeListTest() { UseAmmo(); }
  // A list of n rounds whose damages are 0.0, 0.1, ... so that each index
  // is known by its damage.
  CartridgeList Numbered(int n) {
    CartridgeList list;
    for (int i = 0; i < n; ++i) list.Add(Round("Round", 0.1f * static_cast<float>(i)));
    return list;
  }
  // Compares addresses, not values, so rounds of equal damage stay distinct. It therefore works
  // only while GetCurrent answers a reference into the list itself; a copy, or a cartridge kept
  // elsewhere, gives -1.
  static int IndexOf(const CartridgeList& list, const Cartridge& cartridge) {
    for (int i = 0; i < list.Count(); ++i) {
      if (&list.items[i] == &cartridge) return i;
    }
    return -1;
  }
  // Builds a magazine holding count rounds of one ammunition. The count is set separately from the
  // capacity, so a test can choose a full, part-filled or empty magazine.
  MagazineCartridges Magazine(int capacity, int count, const char* ammo = "Round") {
    MagazineCartridges magazine(capacity, Ref<ObjectType>(Ammo(ammo)), false);
    magazine.SetAmmoCount(count, nullptr, 0.0f);
    return magazine;
  }
};

// With nothing to point at, GetCurrent still answers a usable cartridge: no ammunition and damage
// -1, the value that also marks a spent case.
TEST_F(CartridgeListTest, AnEmptyListAnswersTheEmptyCartridge) {
  const CartridgeList list;
  EXPECT_EQ(list.GetCurrent().value, -1.0f);
  EXPECT_EQ(list.GetCurrent().ammo.Get(), nullptr);
  EXPECT_EQ(list.LiveCount(), 0);
}

TEST_F(CartridgeListTest, TheCurrentCartridgeFollowsTheCycle) {
  CartridgeList list = Numbered(6);
  struct Case {
    bool revolving;
    int cycle;
    int index;
  };
  // For six rounds the revolving index is (6 - cycle) % 6, so cycle 1 gives 5 and cycle 5 gives 1.
  // Without the flag it counts down from the top as 5 - cycle, so cycle 0 gives 5 and cycle 5
  // gives 0.
  const Case cases[] = {{true, 0, 0}, {true, 1, 5}, {true, 5, 1}, {false, 0, 5}, {false, 1, 4}, {false, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.revolving << " " << c.cycle);
    list.revolving = c.revolving;
    list.cycle = static_cast<int16_t>(c.cycle);
    EXPECT_EQ(IndexOf(list, list.GetCurrent()), c.index);
  }
  list.cycle = 0;
  list.revolving = true;
  // AdvanceCycle answers the new cycle, not the old one. From 1, the five further steps run 2, 3,
  // 4, 5 and wrap to 0 at the count passed in.
  EXPECT_EQ(list.AdvanceCycle(6), 1);
  EXPECT_EQ(IndexOf(list, list.GetCurrent()), 5);
  for (int i = 0; i < 5; ++i) list.AdvanceCycle(6);
  EXPECT_EQ(list.cycle, 0);
}

TEST_F(CartridgeListTest, DamageFromTheTopIsClampedOrSpent) {
  struct Case {
    int n;
    float value;
    bool revolving;
    int cycle;
    std::vector<float> damages;
  };
  // Starting damages are 0.0, 0.1, 0.2. A value above 1 is held at 1.0 and a negative one becomes
  // -1, a spent case. Revolving lists start at the current cartridge instead of the last index: at
  // cycle 1 that is (3 - 1) % 3 = 2, so two rounds from there are indices 2 and 1.
  const Case cases[] = {
      {2, 1.5f, false, 0, {0.0f, 1.0f, 1.0f}},
      {1, -0.2f, false, 0, {0.0f, 0.1f, -1.0f}},
      {5, 0.5f, false, 0, {0.5f, 0.5f, 0.5f}},  // stops at the bottom
      {1, 0.7f, true, 0, {0.7f, 0.1f, 0.2f}},   // the bottom is under the hammer
      {2, 0.7f, true, 1, {0.0f, 0.7f, 0.7f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.value);
    CartridgeList list = Numbered(3);
    list.revolving = c.revolving;
    list.cycle = static_cast<int16_t>(c.cycle);
    list.SetDamageFromTop(c.n, c.value);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(list.items[i].value, c.damages[static_cast<size_t>(i)]) << i;
  }
  // A count above zero on an empty list must change nothing and add no cartridge.
  CartridgeList empty;
  empty.SetDamageFromTop(3, 0.5f);
  EXPECT_EQ(empty.Count(), 0);
}

TEST_F(CartridgeListTest, CompactionAndDropsKeepTheOrder) {
  CartridgeList list = Numbered(5);
  list.items[1].value = -1.0f;
  list.items[3].value = -1.0f;
  // Only the cartridges at -1 go. The survivors 0.0, 0.2 and 0.4 slide down to indices 0, 1 and 2,
  // which is why index 1 now reads 0.2.
  list.Compact();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_FLOAT_EQ(list.items[1].value, 0.2f);
  EXPECT_FLOAT_EQ(list.items[2].value, 0.4f);
  list.RemoveFromTop(1);
  EXPECT_EQ(list.Count(), 2);
  // A count beyond what is left empties the list without failing, and a negative count, tried
  // below on a fresh list, means all of them.
  list.RemoveFromTop(10);
  EXPECT_EQ(list.Count(), 0);
  CartridgeList all = Numbered(3);
  all.RemoveFromTop(-1);
  EXPECT_EQ(all.Count(), 0);
}

TEST_F(CartridgeListTest, ARevolvingChamberIsPaddedAtTheBottom) {
  CartridgeList list = Numbered(2);
  list.cycle = 3;
  list.revolving = true;
  // The two rounds end at the top, indices 4 and 5, with empty cartridges below to make up six.
  // Reset also clears the cycle and the revolving flag, even though the rules passed in carry
  // kRevolvingFlag.
  list.Reset(ChamberRules::kRevolvingFlag, 6);
  EXPECT_EQ(list.cycle, 0);
  EXPECT_FALSE(list.revolving);
  ASSERT_EQ(list.Count(), 6);
  EXPECT_EQ(list.items[0].ammo.Get(), nullptr);
  EXPECT_FLOAT_EQ(list.items[5].value, 0.1f);
  CartridgeList plain = Numbered(2);
  // Without the flag the wanted size is ignored and no padding is added.
  plain.Reset(0, 6);
  EXPECT_EQ(plain.Count(), 2);
}

TEST_F(CartridgeListTest, FillReplacesOnlyRoundsThatCannotFire) {
  const ChamberRules one{0, 1, false};
  struct Case {
    const char* what;
    float chambered;  // -2: an empty chamber
    int taken;
  };
  // Damage 1.0 and -1 both count as unable to fire, so such a cartridge gives way to one from the
  // magazine; 0.3 can still fire and stays.
  const Case cases[] = {{"empty chamber", -2.0f, 1}, {"ruined round", 1.0f, 1}, {"spent case", -1.0f, 1},
                        {"good round", 0.3f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CartridgeList chamber;
    if (c.chambered > -2.0f) chamber.Add(Round("Other", c.chambered));
    MagazineCartridges magazine = Magazine(30, 5);
    EXPECT_EQ(chamber.Fill(&magazine, &one, false, 0), c.taken);
    // The count is one in each case, so a dead cartridge is replaced in its place and not pushed
    // up by the new one. The differing ammunition, "Other" against "Round", shows which of the two
    // is there.
    ASSERT_EQ(chamber.Count(), 1);
    EXPECT_EQ(magazine.CartridgeCount(), 5 - c.taken);
    if (c.taken == 1) {
      EXPECT_EQ(chamber.items[0].ammo.Get(), Ammo("Round"));
    }
  }
  CartridgeList chamber;
  MagazineCartridges empty = Magazine(30, 0);
  // An empty magazine, a null magazine and null rules each give 0 and leave the chamber as it was.
  EXPECT_EQ(chamber.Fill(&empty, &one, false, 0), 0);
  EXPECT_EQ(chamber.Count(), 0);
  EXPECT_EQ(chamber.Fill(nullptr, &one, false, 0), 0);
  EXPECT_EQ(chamber.Fill(&empty, nullptr, false, 0), 0);
}

TEST_F(CartridgeListTest, FillTakesTheTopOrTheBestAndStopsAtTheCount) {
  MagazineCartridges magazine(30, Ref<ObjectType>(Ammo("Round")), false);
  magazine.AddCartridge(Round("Round", 0.0f));
  magazine.AddCartridge(Round("Round", 0.5f));
  // The last member decides which round is taken: true takes the top one, here the last added at
  // 0.5, and false the least damaged, here 0.0 from underneath.
  const ChamberRules fromTop{0, 1, true};
  CartridgeList top;
  top.Fill(&magazine, &fromTop, false, 0);
  EXPECT_FLOAT_EQ(top.items[0].value, 0.5f);

  MagazineCartridges second(30, Ref<ObjectType>(Ammo("Round")), false);
  second.AddCartridge(Round("Round", 0.0f));
  second.AddCartridge(Round("Round", 0.5f));
  const ChamberRules best{0, 1, false};
  CartridgeList chamber;
  chamber.Fill(&second, &best, false, 0);
  EXPECT_FLOAT_EQ(chamber.items[0].value, 0.0f);

  MagazineCartridges many = Magazine(30, 10);
  const ChamberRules three{0, 3, false};
  CartridgeList limited;
  // The last argument caps the rounds moved: three places and ten rounds still give only 2. The 0
  // passed by the other calls sets no cap.
  EXPECT_EQ(limited.Fill(&many, &three, false, 2), 2);
  EXPECT_EQ(limited.Count(), 2);
}

TEST_F(CartridgeListTest, ARevolvingFillGoesFromTheTopPositionDown) {
  MagazineCartridges magazine = Magazine(30, 2);
  const ChamberRules cylinder{ChamberRules::kRevolvingFlag, 4, false};
  CartridgeList chamber;
  // Two rounds for four positions fill indices 3 and 2. The chamber still grows to its full four,
  // with empty cartridges at 1 and 0.
  EXPECT_EQ(chamber.Fill(&magazine, &cylinder, false, 0), 2);
  ASSERT_EQ(chamber.Count(), 4);
  EXPECT_NE(chamber.items[3].ammo.Get(), nullptr);
  EXPECT_NE(chamber.items[2].ammo.Get(), nullptr);
  EXPECT_EQ(chamber.items[1].ammo.Get(), nullptr);
  EXPECT_EQ(chamber.items[0].value, -1.0f);
}

TEST_F(CartridgeListTest, UnloadStopsAtAnotherAmmunitionOrAFullMagazine) {
  struct Case {
    const char* what;
    std::vector<const char*> chamber;  // bottom first; "" a spent case without ammunition
    int capacity;
    int moved;
    int left;
  };
  // Unloading works from the top down and ends at the first round that does not match or fit, so
  // "Other" on top blocks the "Round" beneath it. A case without ammunition is dropped on the way
  // and not counted: the last row reports 1 moved yet leaves 0.
  const Case cases[] = {
      {"all of the magazine's", {"Round", "Round"}, 30, 2, 0},
      {"another ammunition below", {"Other", "Round"}, 30, 1, 1},
      {"another ammunition on top", {"Round", "Other"}, 30, 0, 2},
      {"magazine full", {"Round", "Round"}, 1, 1, 1},
      {"case without ammunition", {"Round", ""}, 30, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CartridgeList list;
    for (const char* name : c.chamber) {
      list.Add(name[0] == '\0' ? EmptyCartridge() : Round(name, 0.0f));
    }
    MagazineCartridges magazine = Magazine(c.capacity, 0);
    EXPECT_EQ(list.UnloadInto(&magazine, 0), c.moved);
    EXPECT_EQ(list.Count(), c.left);
  }
  // A spent round of the magazine's ammunition counts but is not kept.
  CartridgeList spent;
  spent.Add(Round("Round", -1.0f));
  MagazineCartridges magazine = Magazine(30, 0);
  EXPECT_EQ(spent.UnloadInto(&magazine, 1), 1);
  EXPECT_EQ(magazine.CartridgeCount(), 0);
  EXPECT_EQ(spent.UnloadInto(nullptr, 1), 0);
}

}  // namespace cartridge_list_test
