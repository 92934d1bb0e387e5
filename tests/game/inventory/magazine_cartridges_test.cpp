// The rounds of magazines and piles: counts held to the capacity, moves
// between magazines in reversed order, the best round, the pile's damage
// and its spread.

#include "game/inventory/magazine_cartridges.h"

#include <gtest/gtest.h>

#include <numeric>

#include "tests/game/weapons/ammunition/ammo_fixture.h"

namespace magazine_cartridges_test {

// Gives each test the loaded ammunition and a short way to make the rounds of a magazine, or of a
// pile when the last argument is true. The objects are bare MagazineCartridges, with no entity or
// type around them.
class MagazineCartridgesTest : public ammo_fixture::AmmoBankTest {
 protected:
  MagazineCartridgesTest() { UseAmmo(); }
  MagazineCartridges Make(int capacity, const char* ammo = "Round", bool pile = false) {
    return MagazineCartridges(capacity, Ref<ObjectType>(Ammo(ammo)), pile);
  }
};

// Counts outside the range are brought to its nearest end: 45 becomes 30 and -5 becomes 0. With no
// ammunition given, new rounds get the magazine's own.
TEST_F(MagazineCartridgesTest, SetAmmoCountIsHeldToTheCapacity) {
  struct Case {
    int n;
    int count;
  };
  const Case cases[] = {{45, 30}, {-5, 0}, {7, 7}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    MagazineCartridges magazine = Make(30);
    magazine.SetAmmoCount(c.n, nullptr, 0.0f);
    EXPECT_EQ(magazine.CartridgeCount(), c.count);
    for (const Cartridge& cartridge : magazine.items) EXPECT_EQ(cartridge.ammo.Get(), Ammo("Round"));
  }
  // Existing rounds keep their values; new ones get the given ammunition.
  MagazineCartridges magazine = Make(30);
  magazine.SetAmmoCount(2, nullptr, 0.5f);
  // Grows from 2 to 4: indices 0 and 1 keep 0.5, and only 2 and 3 become "Other".
  magazine.SetAmmoCount(4, Ammo("Other"), 0.0f);
  EXPECT_EQ(magazine.items[1].value, 0.5f);
  EXPECT_EQ(magazine.items[3].ammo.Get(), Ammo("Other"));
  magazine.SetAmmoCount(1, nullptr, 0.0f);
  EXPECT_EQ(magazine.CartridgeCount(), 1);
}

TEST_F(MagazineCartridgesTest, TakenRoundsArriveReversed) {
  MagazineCartridges source = Make(30);
  for (int i = 0; i < 5; ++i) source.AddCartridge(Round("Round", 0.1f * static_cast<float>(i)));
  MagazineCartridges target = Make(30);
  // Rounds leave the source from the top, 0.4 then 0.3 then 0.2, and each is added on top of the
  // target, so the source's last round becomes the target's first.
  target.TakeCartridgesFrom(source, 3);
  ASSERT_EQ(target.CartridgeCount(), 3);
  EXPECT_EQ(source.CartridgeCount(), 2);
  EXPECT_FLOAT_EQ(target.items[0].value, 0.4f);
  EXPECT_FLOAT_EQ(target.items[2].value, 0.2f);
  // As many as fit.
  MagazineCartridges small = Make(1);
  // A count of -1 asks for as many as possible; the room for one round sets the limit here.
  small.TakeCartridgesFrom(source, -1);
  EXPECT_EQ(small.CartridgeCount(), 1);
  EXPECT_EQ(source.CartridgeCount(), 1);
  // Cases without ammunition are dropped on the way and not counted.
  MagazineCartridges cases = Make(30);
  cases.AddCartridge(Round("Round", 0.0f));
  // The empty case lies on top. Taking one round drops it, then moves the live round beneath,
  // which leaves the source with nothing.
  cases.AddCartridge(EmptyCartridge());
  MagazineCartridges into = Make(30);
  into.TakeCartridgesFrom(cases, 1);
  EXPECT_EQ(into.CartridgeCount(), 1);
  EXPECT_EQ(cases.CartridgeCount(), 0);
}

TEST_F(MagazineCartridgesTest, APileTakesOnlyItsOwnAmmunition) {
  MagazineCartridges source = Make(30);
  source.AddCartridge(Round("Round", 0.0f));
  source.AddCartridge(Round("Other", 0.0f));
  source.AddCartridge(Round("Round", 0.0f));
  MagazineCartridges pile = Make(60, "Round", true);
  // The top "Round" moves, then "Other" is next and ends the taking. The "Round" below it stays,
  // because a pile does not reach past a foreign round.
  pile.TakeCartridgesFrom(source, -1);
  EXPECT_EQ(pile.CartridgeCount(), 1);
  EXPECT_EQ(source.CartridgeCount(), 2);
  EXPECT_EQ(source.TopAmmo(), Ammo("Other"));
}

TEST_F(MagazineCartridgesTest, TheBestRoundIsTheLeastDamaged) {
  struct Case {
    const char* what;
    std::vector<float> damages;
    float taken;  // 2: none
    int left;
  };
  // Since -1 is lower than 0, a spent round is taken before an undamaged one. Rounds at 1 are
  // ruined and never chosen, so three of them give nothing and all stay.
  const Case cases[] = {
      {"lowest first", {0.5f, 0.2f, 0.2f, 0.9f}, 0.2f, 3},
      {"spent before live", {0.0f, -1.0f}, -1.0f, 1},
      {"all ruined", {1.0f, 1.0f, 1.0f}, 2.0f, 3},
      {"empty", {}, 2.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MagazineCartridges magazine = Make(30);
    for (const float damage : c.damages) magazine.AddCartridge(Round("Round", damage));
    const Cartridge taken = magazine.TakeBestCartridge();
    // Damages end at 1, so 1.5 tells the marker 2 from a real one. Finding nothing returns a round
    // without ammunition and with value 1.
    if (c.taken > 1.5f) {
      EXPECT_EQ(taken.ammo.Get(), nullptr);
      EXPECT_EQ(taken.value, 1.0f);
    } else {
      EXPECT_EQ(taken.value, c.taken);
    }
    EXPECT_EQ(magazine.CartridgeCount(), c.left);
  }
  // Among equal damages the lowest index goes.
  MagazineCartridges magazine = Make(30);
  magazine.AddCartridge(Round("Other", 0.2f));
  magazine.AddCartridge(Round("Round", 0.2f));
  EXPECT_EQ(magazine.TakeBestCartridge().ammo.Get(), Ammo("Other"));
}

TEST_F(MagazineCartridgesTest, TopAndFractionOfAnEmptyMagazine) {
  MagazineCartridges magazine = Make(30);
  // Taking from the top of an empty magazine gives -1, unlike TakeBestCartridge, which gives 1.
  EXPECT_EQ(magazine.TakeTopCartridge().value, -1.0f);
  EXPECT_EQ(magazine.TopAmmo(), nullptr);
  EXPECT_EQ(magazine.AmmoFraction(), 0.0f);
  EXPECT_FALSE(magazine.HasLiveCartridge());
  magazine.SetAmmoCount(15, nullptr, 0.0f);
  EXPECT_FLOAT_EQ(magazine.AmmoFraction(), 0.5f);
  EXPECT_TRUE(magazine.HasLiveCartridge());
  // A negative count removes nothing, and one above the content, 20 of 15, empties the magazine
  // without going below zero.
  magazine.RemoveCartridges(-3);
  EXPECT_EQ(magazine.CartridgeCount(), 15);
  magazine.RemoveCartridges(20);
  EXPECT_EQ(magazine.CartridgeCount(), 0);
  EXPECT_FALSE(Make(0).AddCartridge(Round("Round", 0.0f)));
}

// Spent rounds are left out of both sum and count: -1, 0.2 and 0.4 give 0.3. With no unspent round
// there is no mean, and the result is -1.
TEST_F(MagazineCartridgesTest, APilesDamageIsTheMeanOfItsUnspentRounds) {
  MagazineCartridges pile = Make(60, "Round", true);
  EXPECT_EQ(pile.PileDamage(), -1.0f);
  pile.AddCartridge(Round("Round", -1.0f));
  EXPECT_EQ(pile.PileDamage(), -1.0f);
  pile.AddCartridge(Round("Round", 0.2f));
  pile.AddCartridge(Round("Round", 0.4f));
  EXPECT_FLOAT_EQ(pile.PileDamage(), 0.3f);
}

TEST_F(MagazineCartridgesTest, TheSpreadMovesTheMeanToTheDamage) {
  MagazineCartridges pile = Make(60, "Round", true);
  pile.SetAmmoCount(10, nullptr, 0.0f);
  float step = 0.0f;
  const auto random = [&step] {
    step += 0.13f;
    return step - static_cast<float>(static_cast<int>(step));
  };
  pile.SpreadDamage(0.5f, pile.PileDamage(), random);
  float sum = 0.0f;
  for (int i = 0; i < 10; ++i) {
    sum += pile.items[i].value;
    // The first round is left out of the 0.05 bound; only the total limits it. Ten rounds with a
    // mean of 0.5 must add up to 5.
    if (i > 0) {
      EXPECT_NEAR(pile.items[i].value, 0.5f, 0.05f + 1e-6f) << i;
    }
  }
  EXPECT_NEAR(sum, 5.0f, 1e-4f);

  struct Case {
    float d;
    float all;
  };
  // At or beyond the ends there is no spread: damage up to 0 sets every round to 0, and from 1 on
  // to 1.
  for (const Case c : {Case{-1.0f, 0.0f}, Case{0.0f, 0.0f}, Case{1.0f, 1.0f}, Case{3.0f, 1.0f}}) {
    SCOPED_TRACE(c.d);
    MagazineCartridges heap = Make(60, "Round", true);
    heap.SetAmmoCount(4, nullptr, 0.3f);
    heap.SpreadDamage(c.d, 0.3f, random);
    for (const Cartridge& cartridge : heap.items) EXPECT_EQ(cartridge.value, c.all);
  }
  // A single round takes the damage exactly, and an empty pile stays empty.
  MagazineCartridges one = Make(60, "Round", true);
  one.SetAmmoCount(1, nullptr, 0.0f);
  one.SpreadDamage(0.25f, 0.0f, random);
  EXPECT_EQ(one.items[0].value, 0.25f);
  MagazineCartridges none = Make(60, "Round", true);
  none.SpreadDamage(0.5f, -1.0f, random);
  EXPECT_EQ(none.CartridgeCount(), 0);
}

}  // namespace magazine_cartridges_test
