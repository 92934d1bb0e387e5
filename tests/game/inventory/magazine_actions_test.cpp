// The magazine actions: what a magazine and a pile offer, what emptying,
// splitting and filling do with the rounds (never more, never fewer), the
// chambering through the weapons' services, and the use of a magazine.

#include "game/inventory/magazine_actions.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "entities/action_params.h"
#include "entities/entity_action_requests.h"
#include "entities/inventory_location.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_state.h"
#include "exprscript/game_type.h"
#include "objects/object_actions.h"
#include "tests/entities/entity_support.h"
#include "tests/game/inventory/magazine_fixture.h"

namespace magazine_actions_test {

using magazine_fixture::MagazineTest;
namespace at = action_type;

// Every magazine below rests in a weapon.
class AllWeapons final : public MagazineWeaponQuery {
 public:
  // Says yes for any entity, so the plain crate standing in for the person, or a gun built from
  // the same type, counts as a weapon while this query is installed.
  bool IsWeapon(const EntityAI&) const override { return true; }
};

// Each case makes a fresh magazine, sets its rounds and collects the action types it offers on its
// own. Emptying needs rounds, an "ammoItems" entry and a place outside a weapon; splitting needs a
// pile of two rounds or more.
TEST_F(MagazineTest, OffersFollowTheRoundsAndThePlace) {
  struct Case {
    const char* type;
    int rounds;
    bool inWeapon;
    bool empty;
    bool split;
  };
  const Case cases[] = {
      {"Mag30", 30, false, true, false}, {"Mag30", 0, false, false, false}, {"Mag30", 30, true, false, false},
      {"Mag7", 7, false, false, false},  // no "ammoItems"
      {"Pile", 2, false, false, true},   {"Pile", 1, false, false, false},
  };
  AllWeapons weapons;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.rounds << " " << c.inWeapon);
    Magazine& magazine = Make(c.type);
    magazine.SetAmmoCount(c.rounds);
    // The parent is the fixture's person, and it passes for a weapon only through the query
    // installed here. Thirty rounds that could be emptied a case earlier are not offered for
    // emptying once the magazine sits in it.
    if (c.inWeapon) {
      magazine.AttachToParent(&Person());
      InstallMagazineWeaponQuery(&weapons);
    }
    const std::vector<int32_t> offers = Offers(magazine);
    EXPECT_EQ(Has(offers, at::kEmptyMagazine), c.empty);
    EXPECT_EQ(Has(offers, at::kSplitMagazine), c.split);
    // Both resets run after every case. The installed query points at a local of this test, and a
    // magazine left attached would keep its parent.
    InstallMagazineWeaponQuery(nullptr);
    magazine.ClearHierState();
  }
}

// Two actions are equal when type, target, gunner and items agree. The order given by Compare has
// to fit that equality: 0 for equal actions, and exactly opposite results when the two sides are
// swapped.
TEST_F(MagazineTest, MagazineActionsAreTheSameByGunnerAndItems) {
  Magazine& pile = Make("Mag30");
  Magazine& magazine = Make("Mag30");
  Magazine& other = Make("Mag30");
  ActionMagazine fill(at::kMoveToMagazine, &pile, &Person(), &magazine);
  // The flag is set before cloning to show that a clone starts unprocessed, and that the flag
  // plays no part in IsEqual or Compare.
  fill.processed = true;
  const Ref<Action> copy = fill.Clone();
  EXPECT_FALSE(copy->processed);
  EXPECT_TRUE(copy->IsEqual(&fill));
  EXPECT_EQ(copy->Compare(fill), 0);
  const ActionMagazine fillOther(at::kMoveToMagazine, &pile, &Person(), &other);
  EXPECT_FALSE(fillOther.IsEqual(&fill));
  EXPECT_NE(fillOther.Compare(fill), 0);
  EXPECT_EQ(fillOther.Compare(fill), -fill.Compare(fillOther));

  // The last two numbers take part in equality, and the first of them outranks the second in the
  // order: (0, 1) sorts below (1, 0) although 1 is greater than 0 in the last place.
  const ActionWeaponIndex chamber(&magazine, &Person(), &pile, 0, 1);
  EXPECT_TRUE(chamber.Clone()->IsEqual(&chamber));
  EXPECT_FALSE(ActionWeaponIndex(&magazine, &Person(), &pile, 0, 2).IsEqual(&chamber));
  EXPECT_LT(chamber.Compare(ActionWeaponIndex(&magazine, &Person(), &pile, 1, 0)), 0);
  EXPECT_FALSE(chamber.IsEqual(&fill)) << "another type";
}

// The objects a received identity names.
class IdWorld final : public ObjectActionRequestWorld {
 public:
  // Members are initialised in the order they are declared, so the object list is filled before
  // this world is installed. The world it replaced is kept and put back by the destructor, which
  // lets the lookup end with the scope.
  explicit IdWorld(std::vector<Object*> objects)
      : objects_(std::move(objects)), previous_(InstallObjectActionRequestWorld(this)) {}
  ~IdWorld() override { InstallObjectActionRequestWorld(previous_); }
  // The first object with the id wins, and an id nobody carries gives null. Ids are compared at
  // lookup time, so an object may get its id after it was put in the list.
  Object* Target(const NetworkId& id) const override {
    for (Object* const object : objects_) {
      if (object->GetNetworkId() == id) return object;
    }
    return nullptr;
  }

 private:
  std::vector<Object*> objects_;
  const ObjectActionRequestWorld* previous_;
};

// Builds the expected bytes with the same id writer the actions' parameters use, one id after
// another, so the tests depend on the order of the ids and not on their byte layout.
std::vector<uint8_t> IdBytes(std::initializer_list<NetworkId> ids) {
  std::vector<uint8_t> out;
  for (const NetworkId& id : ids) WriteNetworkIdParam(out, id);
  return out;
}

// Writes a fill to bytes, reads many variants back, then sets the same two parameters from a
// script array. A wrong length fails the read, while an id that names nothing, or an object of the
// wrong kind, still reads and leaves null in its place.
TEST_F(MagazineTest, AMagazineActionTravelsWithItsGunnerAndMagazineEachOfItsKind) {
  Magazine& pile = Make("Pile");
  Magazine& magazine = Make("Mag30");
  Person().SetNetworkId(NetworkId{2, 1});
  pile.SetNetworkId(NetworkId{2, 10});
  magazine.SetNetworkId(NetworkId{2, 11});
  const IdWorld world({&Person(), &pile, &magazine});
  const ActionMagazine fill(at::kMoveToMagazine, &pile, &Person(), &magazine);
  // The gunner comes first and the magazine second. The pile is the action's target and is not
  // among the parameters.
  EXPECT_EQ(fill.WriteParams(), IdBytes({NetworkId{2, 1}, NetworkId{2, 11}}));

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool read;
    Object* gunner;
    Object* magazine;
  };
  // One byte more than two ids: the read has to consume the bytes exactly, so surplus is refused
  // just as a missing id is.
  std::vector<uint8_t> longer = IdBytes({NetworkId{2, 1}, NetworkId{2, 11}});
  longer.push_back(0);
  // The second case resolves its id to a real object, the person, but that is no magazine, so the
  // magazine comes out null while the read still succeeds.
  const Case cases[] = {
      {"the gunner and the magazine", IdBytes({NetworkId{2, 1}, NetworkId{2, 11}}), true, &Person(),
       &magazine},
      {"the person named as the magazine", IdBytes({NetworkId{2, 1}, NetworkId{2, 1}}), true,
       &Person(), nullptr},
      {"no gunner", IdBytes({NetworkId{}, NetworkId{2, 11}}), true, nullptr, &magazine},
      {"an unknown gunner", IdBytes({NetworkId{2, 99}, NetworkId{2, 11}}), true, nullptr,
       &magazine},
      {"the magazine alone", IdBytes({NetworkId{2, 11}}), false, nullptr, nullptr},
      {"a byte past the two", longer, false, nullptr, nullptr},
      {"nothing", {}, false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built without gunner or magazine, so whatever the checks below find was put there by
    // ReadParams.
    ActionMagazine back(at::kMoveToMagazine, &pile);
    ASSERT_EQ(back.ReadParams(c.bytes), c.read);
    if (!c.read) continue;
    EXPECT_EQ(back.Gunner(), c.gunner);
    EXPECT_EQ(back.MagazineObject(), c.magazine);
    // Equality compares the resolved objects, so of the readable cases only the first, with both
    // found, equals the action that was sent.
    EXPECT_EQ(back.IsEqual(&fill), c.gunner == &Person() && c.magazine == &magazine);
    // What was named travels on unchanged.
    EXPECT_EQ(back.WriteParams(), c.bytes);
  }

  // A script names both, or reports the count it found and the one it needs.
  GameState& state = GlobalGameState();
  // The action's name takes the first place, so three values hold one too few: the gunner and the
  // magazine are the last of the four that are needed.
  GameArrayType three;
  for (const GameValue& value : {GameValue("MoveToMagazine"), GameValue(), GameValue()})
    three.Add(value);
  ActionMagazine scripted(at::kMoveToMagazine, &pile, &Person(), &magazine);
  EXPECT_FALSE(scripted.SetParamsFromScript(state, three));
  EXPECT_EQ(state.GetLastErrorCode(), EvalDim);
  const std::string text = state.GetLastErrorText().CStr();
  EXPECT_NE(text.find('3'), std::string::npos) << text;
  EXPECT_NE(text.find('4'), std::string::npos) << text;
  // The state is the global one, so the error of the short array is cleared before the next
  // attempt.
  state.SetError(EvalOK);
  GameArrayType four = three;
  four.Add(GameValue());
  // The action was built with a person and a magazine, so the two nulls below show that the
  // script's empty values replaced them.
  ASSERT_TRUE(scripted.SetParamsFromScript(state, four));
  EXPECT_EQ(scripted.Gunner(), nullptr) << "nothing names no gunner";
  EXPECT_EQ(scripted.MagazineObject(), nullptr);
}

// A fill is offered by the pile, with the magazine as the other item. The pile must have rounds,
// the magazine must have room, and the ammunition must either be the magazine's own or belong to a
// pile its "ammoItems" list.
TEST_F(MagazineTest, APileFillsOnlyMagazinesItsRoundsFit) {
  struct Case {
    const char* pile;
    const char* magazine;
    int pileRounds;
    int magazineRounds;
    bool offered;
  };
  // Mixed holds "Round" itself and lists OtherPile, so "Other" rounds may go in; ThirdPile is not
  // listed, so it is turned away even though the magazine is empty.
  const Case cases[] = {
      {"Pile", "Mag30", 15, 0, true},        // the same ammunition
      {"Pile", "Mag30", 15, 30, false},      // full
      {"Pile", "Mag30", 0, 0, false},        // nothing to give
      {"OtherPile", "Mag30", 15, 0, false},  // foreign, not among "ammoItems"
      {"OtherPile", "Mixed", 15, 0, true},   // foreign, through "ammoItems"
      {"ThirdPile", "Mixed", 15, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pile << " into " << c.magazine);
    Magazine& pile = Make(c.pile);
    pile.SetAmmoCount(c.pileRounds);
    Magazine& magazine = Make(c.magazine);
    magazine.SetAmmoCount(c.magazineRounds);
    EXPECT_EQ(Has(Offers(pile, &magazine), at::kMoveToMagazine), c.offered);
  }
  // A magazine is no pile: it fills nothing.
  Magazine& full = Make("Mag30");
  Magazine& empty = Make("Mag30");
  empty.SetAmmoCount(0);
  EXPECT_FALSE(Has(Offers(full, &empty), at::kMoveToMagazine));
}

// The moved part is the count divided by two without remainder. Of 7 rounds 3 move and 4 stay; of
// a single round none would move, so no new pile is made or handed over.
TEST_F(MagazineTest, SplittingMovesTheTopHalfRoundedDown) {
  struct Case {
    int rounds;
    int kept;
    int moved;
  };
  for (const Case c : {Case{30, 15, 15}, Case{7, 4, 3}, Case{2, 1, 1}, Case{1, 1, 0}}) {
    SCOPED_TRACE(c.rounds);
    // The recorder keeps what earlier cases handed over, so it is emptied for the count of new
    // piles to refer to this case alone.
    services_.given.clear();
    Magazine& pile = Make("Pile");
    // The pile is emptied and refilled by hand so that every round gets its own damage, 0.01 times
    // its index, and can be recognised after the move.
    pile.SetAmmoCount(0);
    for (int i = 0; i < c.rounds; ++i) pile.AddCartridge(Round("Round", 0.01f * static_cast<float>(i)));
    // PerformAction is called directly, without asking for the offers first, so the case of one
    // round reaches the split itself although it would not be offered.
    pile.PerformAction(ActionBasic(at::kSplitMagazine, &pile), &Person());
    EXPECT_EQ(pile.GetAmmoCount(), c.kept);
    if (c.moved == 0) {
      EXPECT_TRUE(services_.given.empty());
      continue;
    }
    ASSERT_EQ(services_.given.size(), 1u);
    const Magazine& split = *services_.given[0];
    ASSERT_EQ(split.GetAmmoCount(), c.moved);
    // The top round is now the new pile's deepest.
    EXPECT_FLOAT_EQ(split.Cartridges().items[0].value, 0.01f * static_cast<float>(c.rounds - 1));
    EXPECT_EQ(pile.GetAmmoCount() + split.GetAmmoCount(), c.rounds);
  }
}

// A fill moves the smaller of what the pile has and what the magazine can still take. A pile left
// with nothing is deleted through the services; one with rounds left stays.
TEST_F(MagazineTest, FillingTakesWhatFitsAndDeletesAnEmptiedPile) {
  struct Case {
    int pileRounds;
    int magazineRounds;
    int magazineAfter;
    bool deleted;
  };
  // In the second case the magazine has room for 10 of the 15 rounds: it ends at 30, the pile
  // keeps 5 and is not deleted.
  for (const Case c : {Case{15, 0, 15, true}, Case{15, 20, 30, false}}) {
    SCOPED_TRACE(c.magazineRounds);
    services_.deleted.clear();
    Magazine& pile = Make("Pile");
    pile.SetAmmoCount(c.pileRounds);
    Magazine& magazine = Make("Mag30");
    magazine.SetAmmoCount(c.magazineRounds);
    pile.PerformAction(ActionMagazine(at::kMoveToMagazine, &pile, &Person(), &magazine), &Person());
    EXPECT_EQ(magazine.GetAmmoCount(), c.magazineAfter);
    // The pile can still be read after its deletion because the recorder only notes the request
    // and the fixture holds a reference.
    EXPECT_EQ(pile.GetAmmoCount() + magazine.GetAmmoCount(), c.pileRounds + c.magazineRounds);
    EXPECT_EQ(services_.deleted.size(), c.deleted ? 1u : 0u);
  }
  // The magazine gone: nothing moves.
  Magazine& pile = Make("Pile");
  pile.PerformAction(ActionMagazine(at::kMoveToMagazine, &pile, &Person(), nullptr), &Person());
  // 60 is the count of the Pile class, which a new pile starts with, so a fill without a magazine
  // took nothing.
  EXPECT_EQ(pile.GetAmmoCount(), 60);
}

// Emptying works down from the last round added. The three "Other" rounds on top fill the first
// pile handed over, and the change to "Round" starts the second.
TEST_F(MagazineTest, EmptyingMakesOnePilePerAmmunitionFromTheTop) {
  Magazine& magazine = Make("Mixed");
  magazine.SetAmmoCount(0);
  for (const char* ammo : {"Round", "Round", "Other", "Other", "Other"}) magazine.AddCartridge(Round(ammo, 0.0f));
  magazine.PerformAction(ActionBasic(at::kEmptyMagazine, &magazine), &Person());
  EXPECT_EQ(magazine.GetAmmoCount(), 0);
  ASSERT_EQ(services_.given.size(), 2u);
  EXPECT_EQ(services_.given[0]->Type(), TypeOf("OtherPile"));
  EXPECT_EQ(services_.given[0]->GetAmmoCount(), 3);
  EXPECT_EQ(services_.given[1]->Type(), TypeOf("Pile"));
  EXPECT_EQ(services_.given[1]->GetAmmoCount(), 2);
  // An emptied magazine stays in existence, unlike a pile emptied by a fill.
  EXPECT_TRUE(services_.deleted.empty());
}

// When the top round cannot be put in a pile, emptying ends there with a logged line. No round is
// lost, and no pile is handed over.
TEST_F(MagazineTest, EmptyingStopsWhereNoPileFits) {
  struct Case {
    const char* what;
    bool refuseNew;
    const char* line;
  };
  const Case cases[] = {{"no pile of the ammunition", false, "no suitable magazine for chambered ammo"},
                        {"the pile cannot be made", true, "unable to create magazine Pile"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services_.refuseNew = c.refuseNew;
    services_.given.clear();
    Magazine& magazine = Make("Mag30");
    magazine.SetAmmoCount(0);
    magazine.AddCartridge(Round("Round", 0.0f));
    // The top round decides which failure is met. "Third" has no pile among the "ammoItems" of
    // Mag30, so no type is found; "Round" finds the Pile type, and then the refusing services
    // return no object.
    magazine.AddCartridge(c.refuseNew ? Round("Round", 0.0f) : Round("Third", 0.0f));
    magazine.PerformAction(ActionBasic(at::kEmptyMagazine, &magazine), &Person());
    // In the first case the lower "Round" would have had a pile, yet it stays too: emptying does
    // not skip past a round it cannot place.
    EXPECT_EQ(magazine.GetAmmoCount(), 2);
    EXPECT_TRUE(services_.given.empty());
    EXPECT_TRUE(Logged(c.line));
  }
  services_.refuseNew = false;
}


// Follows chambering from the offer to the weapon. An item on the ground is filled directly with
// FillChamber; otherwise the person is asked to reload through RequestMuzzleLoad.
TEST_F(MagazineTest, ChamberingGoesThroughTheWeapon) {
  class Weapon final : public magazine_fixture::RecordingServices {
   public:
    // The one offer is the same for every magazine, so a difference between the two magazines
    // below comes from their rounds.
    std::vector<ChamberOffer> ChamberOffers(EntityAI&, Magazine&) override { return {{0, 0}}; }
    void FillChamber(EntityAI&, int32_t, Magazine&) override { ++filled; }
    bool RequestMuzzleLoad(EntityAI&, EntityAI&, int32_t, int32_t, Magazine&, bool chamber) override {
      chambered = chamber;
      ++requested;
      return true;
    }
    int filled = 0;
    int requested = 0;
    bool chambered = false;
  } weapon;
  // Takes the place of the fixture's recorder for this test. The fixture's own is installed again
  // at the end, because this one is a local.
  InstallMagazineActionServices(&weapon);
  AllWeapons weapons;
  InstallMagazineWeaponQuery(&weapons);
  // An entity of the crate type is enough for a gun here, since the query and the services above
  // answer for any entity.
  const Ref<EntityAI> gun(new EntityAI(nullptr, dynamic_cast<EntityAIType*>(bank_.New("Crate")), CreationRecord{}));
  Magazine& magazine = Make("Mag30");
  EXPECT_TRUE(Has(Offers(magazine, gun.Get()), at::kChamberByMagazine));
  // A ruined or spent magazine gives no round.
  Magazine& spent = Make("Mag30");
  // A value of -1 marks a spent round, so this magazine still has its count of rounds but no live
  // one to chamber.
  for (Cartridge& cartridge : spent.Cartridges().items) cartridge.value = -1.0f;
  EXPECT_FALSE(Has(Offers(spent, gun.Get()), at::kChamberByMagazine));

  // Not on the ground: the person's reload with the chamber flag.
  magazine.PerformAction(ActionWeaponIndex(&magazine, &Person(), gun.Get(), 0, 0), &Person());
  EXPECT_EQ(weapon.requested, 1);
  EXPECT_TRUE(weapon.chambered);
  EXPECT_EQ(weapon.filled, 0);
  // On the ground: filled at once.
  InventoryLocation ground;
  ground.SetGround(gun.Get(), gun->CopyTransform());
  // From here the gun's place is the ground, and the same action as before takes the other path.
  // The request count staying at 1 shows that only one of the two paths is taken.
  gun->SetCurrentInventoryLocation(ground);
  magazine.PerformAction(ActionWeaponIndex(&magazine, &Person(), gun.Get(), 0, 0), &Person());
  EXPECT_EQ(weapon.filled, 1);
  EXPECT_EQ(weapon.requested, 1);
  InstallMagazineWeaponQuery(nullptr);
  InstallMagazineActionServices(&services_);
}

// What using a magazine does depends on its ammunition: grenades are thrown, charges are placed
// and other rounds are loaded into the current weapon. The recorder's three fields show that
// exactly one of these happened.
TEST_F(MagazineTest, UsingAMagazineThrowsPlacesOrLoadsIt) {
  struct Case {
    const char* type;
    bool quickbar;
    int thrown;
    int32_t placed;
    int loaded;
  };
  // A placed value of -1 means PlaceExplosive was not called; for the charge it is the type of the
  // action that was passed on.
  const Case cases[] = {
      {"Grenades", true, 1, -1, 0},
      {"Shells", false, 0, -1, 1},
      {"Charges", true, 0, at::kPutMagazine, 0},
      {"Rounds", false, 0, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    services_.thrown = 0;
    services_.loaded = 0;
    services_.placedType = -1;
    Magazine& magazine = Make(c.type);
    EXPECT_EQ(magazine.IsAutoQuickbar(), c.quickbar);
    EXPECT_TRUE(magazine.UseMagazine(Person()));
    EXPECT_EQ(services_.thrown, c.thrown);
    EXPECT_EQ(services_.placedType, c.placed);
    EXPECT_EQ(services_.loaded, c.loaded);
  }
  // The "Unknown" class names "Nothing" as its ammunition, which leaves no use to choose, so the
  // call reports false.
  EXPECT_FALSE(Make("Unknown").UseMagazine(Person()));
}

// The server's check of a player's request: the fill names its magazine by
// id, and both items must lie in the player's own person's inventory (or
// within reach of a person standing free).
TEST_F(MagazineTest, TheServersCheckPerformsOnlyWhatThePileOffersWithTheNamedMagazine) {
  class Ids final : public ObjectActionRequestWorld {
   public:
    Object* Target(const NetworkId& id) const override {
      for (Object* const object : objects) {
        if (object->GetNetworkId() == id) return object;
      }
      return nullptr;
    }
    // Filled after the world is installed, once the magazines exist; the list is read at each
    // lookup.
    std::vector<Object*> objects;
  } ids;
  const ObjectActionRequestWorld* const previous = InstallObjectActionRequestWorld(&ids);
  RegisterMagazineActions();
  Magazine& pile = Make("Pile");
  pile.SetAmmoCount(15);
  Magazine& magazine = Make("Mag30");
  magazine.SetAmmoCount(0);
  Magazine& elsewhere = Make("Mag30");
  elsewhere.SetAmmoCount(0);
  pile.SetNetworkId(NetworkId{2, 10});
  magazine.SetNetworkId(NetworkId{2, 11});
  elsewhere.SetNetworkId(NetworkId{2, 12});
  // Puts the third magazine far out of reach. It is also left unattached, so neither the person's
  // inventory nor its nearness can let the request through.
  Matrix4 far = elsewhere.CopyTransform();
  far.position = Vector3(500.0f, 0.0f, 500.0f);
  elsewhere.Move(far);
  ids.objects = {&pile, &magazine, &elsewhere};
  Person().SetNetworkId(NetworkId{2, 1});
  // Pile and magazine become part of the person's own inventory, the condition the accepted fill
  // below relies on.
  pile.AttachToParent(&Person());
  magazine.AttachToParent(&Person());

  EntityActionRequests& check = TheEntityActionRequests();
  // The check is shared and its count keeps running, so the test compares against the count at its
  // start.
  const int64_t refused = check.Refused();
  struct Case {
    const char* what;
    InputAction request;
    bool performed;
  };
  // The order matters: the accepted fill moves all 15 rounds, which is why the split after it is
  // refused for an empty pile. The refusals before it must leave the pile untouched, or the
  // magazine would not end at 15.
  const Case cases[] = {
      {"a fill of another's magazine far away",
       ActionMagazine(at::kMoveToMagazine, &pile, &Person(), &elsewhere).ToRequest(), false},
      {"a fill naming no magazine",
       [&] {
         // Starts from a fill that would be accepted and replaces only its parameters, so the
         // refusal comes from a magazine that cannot be found.
         InputAction request =
             ActionMagazine(at::kMoveToMagazine, &pile, &Person(), &magazine).ToRequest();
         request.params.assign(24, 0xEE);
         return request;
       }(),
       false},
      {"a fill of the own magazine for another gunner",
       ActionMagazine(at::kMoveToMagazine, &pile, &pile, &magazine).ToRequest(), false},
      {"a fill of the own magazine",
       ActionMagazine(at::kMoveToMagazine, &pile, &Person(), &magazine).ToRequest(), true},
      {"a split of the pile, now empty", ActionBasic(at::kSplitMagazine, &pile).ToRequest(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(check.Start(1, &Person(), c.request, &pile), c.performed);
  }
  EXPECT_EQ(magazine.GetAmmoCount(), 15);
  EXPECT_EQ(elsewhere.GetAmmoCount(), 0);
  // Four of the five cases are refused, and each adds exactly one to the count.
  EXPECT_EQ(check.Refused() - refused, 4);
  pile.ClearHierState();
  magazine.ClearHierState();
  // The installed world is a local, so the earlier one has to be back before it goes.
  InstallObjectActionRequestWorld(previous);
}

// Items made directly inside an inventory never left the World's lists, so
// only their places say who holds them: a pile in a bag on the person's
// back is the person's own however far its last position lies, a pile in
// another's bag is not.
TEST_F(MagazineTest, TheServersCheckFindsItemsHeldOnlyThroughTheirPlaces) {
  class Ids final : public ObjectActionRequestWorld {
   public:
    // A split names no second item, and the pile itself is handed to Start, so no id needs to be
    // found here.
    Object* Target(const NetworkId&) const override { return nullptr; }
  } ids;
  const ObjectActionRequestWorld* const previous = InstallObjectActionRequestWorld(&ids);
  RegisterMagazineActions();
  Ref<EntityAI> stranger(new EntityAI(nullptr, dynamic_cast<EntityAIType*>(bank_.New("Crate")), CreationRecord{}));
  struct Case {
    const char* what;
    EntityAI* wearer;
    bool performed;
  };
  const Case cases[] = {
      {"a pile in the person's own bag", &Person(), true},
      {"a pile in a stranger's bag", stranger.Get(), false},
  };
  EntityActionRequests& check = TheEntityActionRequests();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Magazine& bag = Make("Mag30");  // any entity holds for the places
    Magazine& pile = Make("Pile");
    pile.SetAmmoCount(30);
    Matrix4 far = pile.CopyTransform();
    // Distance would refuse this pile, so the accepted case can only come from who holds it.
    far.position = Vector3(500.0f, 0.0f, 500.0f);
    pile.Move(far);
    InventoryLocation onBack;
    // Two places make the chain: the pile lies in the bag's cargo, and the bag is attached to the
    // wearer. The check has to climb from one to the next to reach the person.
    onBack.SetAttachment(c.wearer, &bag, 0);
    bag.SetCurrentInventoryLocation(onBack);
    InventoryLocation inBag;
    inBag.SetCargo(&bag, &pile, 0, 0);
    pile.SetCurrentInventoryLocation(inBag);
    // Confirms that the pile has no parent in the hierarchy, so the result rests on the places
    // alone.
    ASSERT_TRUE(pile.IsHierarchyRoot());
    const int64_t refused = check.Refused();
    EXPECT_EQ(check.Start(1, &Person(), ActionBasic(at::kSplitMagazine, &pile).ToRequest(), &pile), c.performed);
    EXPECT_EQ(pile.GetAmmoCount(), c.performed ? 15 : 30);
    EXPECT_EQ(check.Refused() - refused, c.performed ? 0 : 1);
    InventoryLocation nowhere;
    // Both places are emptied before the next case, so no item still names the bag or its wearer.
    pile.SetCurrentInventoryLocation(nowhere);
    bag.SetCurrentInventoryLocation(nowhere);
  }
  InstallObjectActionRequestWorld(previous);
}

// A person with no place for a new pile gets it at its feet: the pile is a
// World entity then, told to the players, and keeps its rounds.
TEST_F(MagazineTest, APileNoPlaceTakesLiesInTheWorldAndIsAnnounced) {
  entities_test::RecordingEntityWorld world;
  entities_test::RecordingEntityNetwork network;
  InstallEntityWorld(&world);
  InstallEntityNetwork(&network);
  Magazine& pile = Make("Pile");
  pile.SetAmmoCount(15);
  // Called on the pile itself and not through the recorder, whose Give would only note the pile
  // and place it nowhere.
  pile.GiveToPerson(Person());
  EXPECT_EQ(pile.CurrentLocation().type, InventoryPlace::kGround);
  // The whole list is compared, so the pile must be added once, and to this list alone. The
  // announcement below is checked the same way.
  EXPECT_EQ(world.added, std::vector<EntityWorldList>{EntityWorldList::SlowVehicles});
  EXPECT_EQ(network.onGround, std::vector<Entity*>{&pile});
  EXPECT_EQ(pile.GetAmmoCount(), 15);
  InstallEntityNetwork(nullptr);
  InstallEntityWorld(nullptr);
}

}  // namespace magazine_actions_test
