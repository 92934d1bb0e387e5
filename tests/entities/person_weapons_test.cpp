// The person as a weapons holder (its inventory's weapons and magazines,
// the weapon in its hands as its current weapon), weapon-mode references
// and their fallbacks, reloads on the server and through a client's
// request, and the weapons state's part of a saved game, over a small
// weapons layer.

#include "entities/weapons_state.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "entities/person_hands.h"
#include "entities/person_requests.h"
#include "objects/object_network.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/person_fixtures.h"

namespace person_weapons_test {
namespace {

using entities_test::FakeServer;

// Each weapon's current muzzle is 2, whose mode is 30 + the mode it can
// fire in; a weapon is loaded once reloaded; it takes only its magazines.
// The best mode it chooses is `best`.
class FakeWeapons final : public WeaponItems {
 public:
  bool IsWeapon(const EntityAI& item) const override { return weapons.count(&item) != 0; }
  bool IsMagazine(const EntityAI& item) const override { return magazines.count(&item) != 0; }
  // Fixed at 2 whatever SetCurrentMuzzleAndMode was given. A test that reads the current mode back
  // therefore gets this fake's answer and not its last selection.
  int32_t CurrentMuzzle(const EntityAI&) const override { return 2; }
  int32_t CurrentModeValue(const EntityAI& weapon, int32_t muzzle) const override {
    // The muzzle goes in as hundreds so that one number shows both which muzzle was asked and
    // which weapon: for muzzle 2 a rifle gives 30 + 1 + 200 = 231, a pistol 30 + 5 + 200 = 235.
    return 30 + Mode(weapon) + 100 * muzzle;
  }
  void SetCurrentMuzzleAndMode(EntityAI& weapon, int32_t muzzle, int32_t mode) override {
    // Records the call as "muzzle/mode", such as "1/3", and changes nothing else, so the length of
    // the list tells how often a mode was really set.
    selected.push_back(std::to_string(muzzle) + "/" + std::to_string(mode));
  }
  bool CanFire(const EntityAI& weapon, int32_t, int32_t mode) const override { return mode == Mode(weapon); }
  bool IsLoaded(const EntityAI& weapon, int32_t) const override { return loaded.count(&weapon) != 0; }
  bool AcceptsMagazine(const EntityAI&, int32_t, const EntityAI& magazine) const override {
    return magazines.count(&magazine) != 0;
  }
  // Marks the weapon as loaded for any muzzle and leaves the magazine untouched, so one magazine
  // can serve several reloads in a test.
  void Reload(EntityAI& weapon, int32_t muzzle, EntityAI&) override {
    loaded.insert(&weapon);
    reloads.push_back(muzzle);
  }
  // Muzzle 0 and mode 4 are fixed, so a selection that came through here shows up as "0/4". With
  // `best` left null the result names no weapon.
  WeaponModePtr ChooseBestWeaponMode(const WeaponsState&, EntityAIFull*) const override {
    ++chosen;
    return WeaponModePtr(best, 0, 4);
  }

  int32_t Mode(const EntityAI& weapon) const { return modes.count(&weapon) != 0 ? 5 : 1; }

  // Membership by address is all that makes an entity a weapon, a magazine, loaded or a mode 5
  // weapon here. The sets hold no references, so whoever fills them keeps the entities alive, and
  // a test may change them at any point.
  std::set<const EntityAI*> weapons, magazines, loaded, modes;
  std::vector<int32_t> reloads;
  std::vector<std::string> selected;
  EntityAI* best = nullptr;
  // Mutable because choosing is a const call on the interface while the tests still need to count
  // the calls.
  mutable int32_t chosen = 0;
};

// Stands in for the client's requests to the server: each ask is noted as text in the order made
// and nothing is carried out. A test can so tell an action that was asked for from one that was
// done locally.
class RecordingRequests final : public PersonRequests {
 public:
  void AskForReloadWeapon(Person&, EntityAI&, int32_t muzzle, EntityAI&) override {
    sent.push_back("reload " + std::to_string(muzzle));
  }
  void AskForDropItem(Person&, EntityAI&) override { sent.push_back("drop"); }
  std::vector<std::string> sent;
};

// A cargo of items that takes what is added and gives up what is removed;
// every entity is an inventory item that may go into the hands.
class CargoInventory final : public PersonHandsInventory {
 public:
  bool IsInventoryItem(const EntityAI&) const override { return true; }
  bool MayMove(const EntityAI&) const override { return true; }
  // Notes the drop and leaves `cargo` as it is; an item that was in the cargo is still visited
  // afterwards.
  bool DropToGround(Person&, EntityAI& item) override {
    dropped.push_back(&item);
    return true;
  }
  bool AddToInventory(Person&, EntityAI& item) override {
    cargo.push_back(&item);
    return true;
  }
  // Takes out the first entry with this address and stops, since erase invalidates the iterator.
  // An item that was added twice needs two removals, and one that is not there gives false, which
  // is how a caller learns that nothing was removed.
  bool RemoveFromInventory(Person&, EntityAI& item) override {
    for (auto it = cargo.begin(); it != cargo.end(); ++it) {
      if (*it != &item) continue;
      cargo.erase(it);
      return true;
    }
    return false;
  }
  // Walks the live vector in the order items were added. The visitor must not add or remove cargo
  // while it runs, or the loop's iterators become invalid.
  void ForEachCargoItem(const Person&, const std::function<void(EntityAI& item)>& visit) const override {
    for (EntityAI* item : cargo) visit(*item);
  }
  // Plain pointers without ownership: the test's own references keep these items alive while the
  // cargo lists them.
  std::vector<EntityAI*> cargo;
  std::vector<const EntityAI*> dropped;
};

// An item of the weapon network class, as the weapons layer's will be.
class WeaponClassItem final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Weapon || EntityAI::IsKindOf(kind);
  }
};

// Notes its destruction in the list it was given instead of passing the call on to EntityAI. The
// object stays usable and stays wherever it was carried, so a second removal can reach it again.
// The list is held by reference and must outlive the item.
class DestroyedItem final : public EntityAI {
 public:
  DestroyedItem(EntityAIType* type, std::vector<const EntityAI*>& destroyed)
      : EntityAI(nullptr, type, CreationRecord{}), destroyed_(destroyed) {}
  void DestroyObject() override { destroyed_.push_back(this); }

 private:
  std::vector<const EntityAI*>& destroyed_;
};

// Wires one person to the three fake layers and gives it a rifle, a pistol and a magazine that it
// does not carry yet. The three are plain entities of the same type; what sets them apart is their
// place in the sets of `weapons_`.
class PersonWeaponsTest : public entities_test::EntityTest {
 protected:
  PersonWeaponsTest() : type_(new EntityAIType(ParamEntryPtr())) {
    // The layers are installed by pointer before the person is created, so whatever the person
    // asks of them from its construction on reaches the fakes.
    InstallWeaponItems(&weapons_);
    InstallPersonRequests(&requests_);
    InstallPersonHandsInventory(&inventory_);
    person_ = new Person(nullptr, type_.Get(), CreationRecord{});
    rifle_ = Item();
    pistol_ = Item();
    magazine_ = Item();
    weapons_.weapons = {rifle_.Get(), pistol_.Get()};
    weapons_.magazines = {magazine_.Get()};
    weapons_.modes = {pistol_.Get()};
  }
  // Runs before the members are destroyed, which matters because the installed layers are members
  // of this fixture: without the uninstalling, the global hooks would point at dead objects when
  // the next test starts.
  ~PersonWeaponsTest() override {
    person_->DropHandsLinks();
    InstallWeaponItems(nullptr);
    InstallPersonRequests(nullptr);
    InstallObjectNetwork(nullptr);
    InstallPersonHandsInventory(nullptr);
  }
  Ref<EntityAI> Item() { return Ref<EntityAI>(new EntityAI(nullptr, type_.Get(), CreationRecord{})); }
  WeaponsState& State() { return *person_->GetWeaponsState(); }

  FakeWeapons weapons_;
  RecordingRequests requests_;
  CargoInventory inventory_;
  // Declared ahead of the person and the items so that it is destroyed after them. The fakes above
  // are likewise the last to go.
  Ref<EntityAIType> type_;
  Ref<Person> person_;
  Ref<EntityAI> rifle_, pistol_, magazine_;
};

TEST_F(PersonWeaponsTest, TheCurrentWeaponIsTheWeaponInTheHandsWithItsMuzzleAndMode) {
  const Ref<EntityAI> apple = Item();
  struct Case {
    const char* what;
    EntityAI* held;
    EntityAI* weapon;
    int32_t muzzle, mode;
  };
  const Case cases[] = {
      {"empty hands", nullptr, nullptr, -1, -1},
      {"an item that is no weapon", apple.Get(), nullptr, -1, -1},
      {"a rifle", rifle_.Get(), rifle_.Get(), 2, 231},
      {"a pistol", pistol_.Get(), pistol_.Get(), 2, 235},
  };
  for (const Case& c : cases) {
    // The same person is used for all cases, so each item replaces the one before it, and the
    // answers must follow the hands without being carried over from the previous case.
    person_->SetItemInHands(c.held);
    const WeaponModePtr current = State().CurrentWeapon();
    EXPECT_EQ(current.GetWeapon(), c.weapon) << c.what;
    EXPECT_EQ(current.muzzle, c.muzzle) << c.what;
    EXPECT_EQ(current.mode, c.mode) << c.what;
    EXPECT_EQ(person_->CurrentWeaponModeValue(), c.mode) << c.what;
  }
  person_->SetItemInHands(rifle_.Get());
  // Firing is asked with the plain mode number (1 for the rifle) and not with the combined value
  // 231 that the current mode reports.
  EXPECT_TRUE(person_->CanFireWeaponMode(1));
  EXPECT_FALSE(person_->CanFireWeaponMode(5));
  EXPECT_FALSE(person_->IsWeaponLoaded());
}

TEST_F(PersonWeaponsTest, SelectingAModePutsItsWeaponIntoTheHandsAndSetsItsMuzzleAndMode) {
  // The pistol is not carried beforehand; selecting it is enough to bring it into the hands, and
  // then the muzzle and mode are set once.
  State().SelectWeapon(WeaponModePtr(pistol_.Get(), 1, 3), false);
  EXPECT_EQ(person_->GetEntityInHands(), pistol_.Get());
  // The fake still reports muzzle 2 and mode 235 after this selection. What counts as already
  // current below is therefore the holder's reading, not the 1/3 selected here.
  EXPECT_EQ(weapons_.selected, std::vector<std::string>{"1/3"});
  // The mode already current (as the holder reads it back) is not set again.
  State().SelectWeapon(State().CurrentWeapon(), false);
  EXPECT_EQ(weapons_.selected.size(), 1u);
  // Forced, it is.
  State().SelectWeapon(State().CurrentWeapon(), true);
  EXPECT_EQ(weapons_.selected.size(), 2u);
  // A mode without a muzzle takes the weapon into the hands and sets nothing.
  State().SelectWeapon(WeaponModePtr(rifle_.Get(), -1, -1), false);
  EXPECT_EQ(person_->GetEntityInHands(), rifle_.Get());
  EXPECT_EQ(weapons_.selected.size(), 2u);
  // Hands that take nothing keep what they hold.
  InstallPersonHandsInventory(nullptr);
  State().SelectWeapon(WeaponModePtr(pistol_.Get(), 0, 0), false);
  EXPECT_EQ(person_->GetEntityInHands(), rifle_.Get());
  // The pistol did not reach the hands, so its 0/0 must not be set either: the mode is applied
  // after the weapon has been taken, not before.
  EXPECT_EQ(weapons_.selected.size(), 2u);
}

TEST_F(PersonWeaponsTest, TheHolderWalksTheCarriedWeaponsAndMagazinesAndStopsWhenAsked) {
  const Ref<EntityAI> apple = Item();
  ASSERT_TRUE(person_->AddWeapon(*rifle_));
  ASSERT_TRUE(person_->AddMagazine(*magazine_));
  // Adding does not check that the item is a magazine. The apple goes into the cargo and has to be
  // filtered out by the walk below.
  ASSERT_TRUE(person_->AddMagazine(*apple));
  person_->SetItemInHands(pistol_.Get());
  std::vector<const EntityAI*> weapons, magazines;
  // A visitor that returns false asks for the next item, and the walk then answers false itself;
  // true from the visitor ends the walk and becomes its result.
  EXPECT_FALSE(State().ForEachWeapon([&](EntityAI& item) {
    weapons.push_back(&item);
    return false;
  }));
  EXPECT_FALSE(State().ForEachMagazine([&](EntityAI& item) {
    magazines.push_back(&item);
    return false;
  }));
  // The order is part of what is checked: the rifle from the cargo comes first, the pistol in the
  // hands last.
  EXPECT_EQ(weapons, (std::vector<const EntityAI*>{rifle_.Get(), pistol_.Get()}));
  EXPECT_EQ(magazines, std::vector<const EntityAI*>{magazine_.Get()});
  int32_t visits = 0;
  // Two weapons are carried, so a single visit shows that the walk really ended at the first true.
  EXPECT_TRUE(State().ForEachWeapon([&](EntityAI&) { return ++visits == 1; }));
  EXPECT_EQ(visits, 1);
  // The owned copy of a mode is found only for a carried weapon.
  EXPECT_TRUE(State().FindOwnedWeaponMode(WeaponModePtr(rifle_.Get(), 0, 1)).IsValid());
  const Ref<EntityAI> foreign = Item();
  // The weapons layer now accepts this item as a weapon, so the refusal that follows can come from
  // nothing but its not being carried.
  weapons_.weapons.insert(foreign.Get());
  EXPECT_FALSE(State().FindOwnedWeaponMode(WeaponModePtr(foreign.Get(), 0, 1)).IsValid());
  EXPECT_FALSE(State().FindOwnedWeaponMode(WeaponModePtr(rifle_.Get(), -1, 1)).IsValid());
  // Taking the magazine out of the inventory.
  EXPECT_TRUE(State().RemoveItem(*magazine_));
  // The second removal finds the magazine gone and reports it, so the result can be used to tell
  // whether anything was taken out.
  EXPECT_FALSE(State().RemoveItem(*magazine_));
}

TEST_F(PersonWeaponsTest, ThePersonsOwnWeaponPositionIsTurnedByItsBodysCurrentFrame) {
  // Copies out what the turret walk hands over, for checks after the walk has ended. The frames
  // are stored by value, so turning the person later does not alter those already collected.
  class Frames final : public ITurretFuncEx {
   public:
    bool operator()(EntityAIFull&, const TurretContextEx& context) override {
      gunner = context.gunner;
      weapons = context.weapons;
      frames.push_back(context.orientation);
      // A frame set on the context afterwards is its own, whatever it read before.
      TurretContextEx aimed = context;
      Matrix3 level;
      level.SetRotationY(0.25f);
      aimed.orientation = level;
      reassigned = aimed.orientation.Get() == level;
      return false;
    }
    Person* gunner = nullptr;
    WeaponsState* weapons = nullptr;
    std::vector<Matrix3> frames;
    bool reassigned = false;
  } frames;
  // Two walks with different orientations, 1 and -2 radians about Y, show that the frame is taken
  // from the body at each walk and not remembered from the first.
  Matrix3 first;
  first.SetRotationY(1.0f);
  person_->CurrentState().SetOrientation(first);
  EXPECT_FALSE(person_->ForEachTurretEx(frames));
  Matrix3 second;
  second.SetRotationY(-2.0f);
  person_->CurrentState().SetOrientation(second);
  EXPECT_FALSE(person_->ForEachTurretEx(frames));
  EXPECT_EQ(frames.gunner, person_.Get());
  EXPECT_EQ(frames.weapons, &State());
  ASSERT_EQ(frames.frames.size(), 2u);
  EXPECT_EQ(frames.frames[0], first);
  EXPECT_EQ(frames.frames[1], second);
  EXPECT_TRUE(frames.reassigned);
}

TEST_F(PersonWeaponsTest, RemovingAllWeaponsDestroysTheAcceptedCarriedWeaponsAndClearsTheState) {
  std::vector<const EntityAI*> destroyed;
  const Ref<DestroyedItem> rifle(new DestroyedItem(type_.Get(), destroyed));
  const Ref<DestroyedItem> apple(new DestroyedItem(type_.Get(), destroyed));
  const Ref<DestroyedItem> pistol(new DestroyedItem(type_.Get(), destroyed));
  const Ref<DestroyedItem> knife(new DestroyedItem(type_.Get(), destroyed));
  weapons_.weapons = {rifle.Get(), pistol.Get(), knife.Get()};
  inventory_.cargo = {rifle.Get(), apple.Get()};
  person_->SetItemInHands(pistol.Get());
  // Each item is left out for its own reason: the pistol is refused by the filter, the apple is no
  // weapon and the knife is not carried. That leaves the rifle.
  EXPECT_TRUE(person_->RemoveAllWeapons([&](EntityAI& item) { return &item != pistol.Get(); }));
  EXPECT_EQ(destroyed, std::vector<const EntityAI*>{rifle.Get()});
  destroyed.clear();
  State().forceFireWeapon = WeaponModePtr(pistol.Get(), 0, 0);
  // Without a filter the pistol in the hands goes too. The rifle is listed again because
  // DestroyedItem merely notes the call and the cargo still holds it.
  State().RemoveAllWeapons(person_.Get(), false);
  // The knife is not carried.
  EXPECT_EQ(destroyed, (std::vector<const EntityAI*>{rifle.Get(), pistol.Get()}));
  EXPECT_TRUE(State().forceFireWeapon.IsDefault());
  // A person removes nothing by name or quietly.
  EXPECT_FALSE(State().RemoveWeaponByName(person_.Get(), "Rifle", true));
  EXPECT_FALSE(State().RemoveMagazineByName("Mag"));
  EXPECT_FALSE(State().RemoveMagazinesByName("Mag"));
  EXPECT_FALSE(person_->RemoveAllWeaponsQuietly());
  person_->DropHandsLinks();
}

// A weapon that holds its magazine as an attachment.
class LoadedWeapon final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  // Sets up both sides of the attachment: the weapon's list, which holds a reference to the
  // magazine, and the magazine's own location, which names the weapon and the same slot 0. Code
  // that starts from either end then finds the other.
  void Load(EntityAI& magazine) {
    MutableAttachments().push_back({0, Ref<EntityAI>(&magazine)});
    InventoryLocation location;
    location.SetAttachment(this, &magazine, 0);
    magazine.SetCurrentInventoryLocation(location);
  }
};

TEST_F(PersonWeaponsTest, RemovedWeaponsGoWithTheirContentsAndTheNetworkIsTold) {
  FakeServer server(true);
  InstallObjectNetwork(&server);
  const Ref<LoadedWeapon> rifle(new LoadedWeapon(nullptr, type_.Get(), CreationRecord{}));
  const Ref<EntityAI> magazine = Item();
  const Ref<EntityAI> apple = Item();
  // The three numbers differ so that the order of the deletions can be read from the ids alone.
  rifle->SetNetworkId(NetworkId{2, 11});
  magazine->SetNetworkId(NetworkId{2, 12});
  apple->SetNetworkId(NetworkId{2, 13});
  rifle->Load(*magazine);
  weapons_.weapons = {rifle.Get()};
  inventory_.cargo = {rifle.Get(), apple.Get()};

  EXPECT_TRUE(person_->RemoveAllWeapons([](EntityAI&) { return true; }));
  // The local references keep the entities in memory after the removal, which is why their marks
  // can still be examined.
  EXPECT_TRUE(magazine->IsMarkedDeleted()) << "the rifle's magazine does not stay behind";
  EXPECT_TRUE(rifle->IsMarkedDeleted());
  EXPECT_FALSE(apple->IsMarkedDeleted());
  std::vector<uint32_t> deleted;
  for (const NetworkId& id : network_.deleted) deleted.push_back(id.id);
  // Each deletion, then the server hook's ask (passed over by the network
  // for an id already sent): the magazine, then the rifle.
  EXPECT_EQ(deleted, (std::vector<uint32_t>{12, 12, 11, 11}));
  EXPECT_FALSE(person_->RemoveAllWeapons([](EntityAI&) { return true; })) << "nothing left to remove";
}

TEST_F(PersonWeaponsTest, AModeOfADeletedWeaponAnswersItsFallbacks) {
  // Without the fake, the answers below come from the mode itself and the default layer. The mode
  // counts as valid all the same while its weapon lives and its muzzle is set.
  InstallWeaponItems(nullptr);
  Ref<EntityAI> carbine = Item();
  WeaponModePtr mode(carbine.Get(), 1, 2);
  const WeaponModePtr copy = mode;
  EXPECT_TRUE(mode.IsValid());
  EXPECT_EQ(mode, copy);
  // This was the last owning reference. A mode refers to its weapon without keeping it alive, so
  // the entity goes here and the mode notices.
  carbine = nullptr;
  EXPECT_FALSE(mode.IsValid());
  EXPECT_EQ(mode.GetWeapon(), nullptr);
  EXPECT_FALSE(mode.IsDefault());  // the indices stay
  EXPECT_EQ(mode.GetDiscreteDistanceIndex(), 0);
  // The fallback is -1, not the 0.5 passed in.
  EXPECT_EQ(mode.UpdateReloadPhase(0.5f, nullptr, nullptr, 0.2f, false, -1), -1.0f);
  EXPECT_TRUE(mode.IsShownToPlayer());
  EXPECT_EQ(mode.TakeRounds(), 0);
  // Has no result to check; the call merely has to be harmless when the weapon is gone.
  mode.SetBowDraw(1.0f);
  // Equal modes name the same weapon object, muzzle and mode.
  const Ref<EntityAI> other = Item();
  EXPECT_NE(WeaponModePtr(other.Get(), 1, 2), WeaponModePtr(other.Get(), 1, 3));
  EXPECT_NE(WeaponModePtr(other.Get(), 1, 2), WeaponModePtr(rifle_.Get(), 1, 2));
  EXPECT_EQ(WeaponModePtr(other.Get(), 1, 2), WeaponModePtr(other.Get(), 1, 2));
  EXPECT_TRUE(WeaponModePtr().IsDefault());
  EXPECT_FALSE(WeaponModePtr().IsValid());
}

// Both sides check the magazine first. After that the server reloads through the weapons layer,
// while the client sends a request and leaves its weapon alone, so true means "done" on the one
// and "asked" on the other.
TEST_F(PersonWeaponsTest, TheServerReloadsAtOnceAndAClientAsks) {
  const Ref<EntityAI> stone = Item();
  FakeServer server(true);
  InstallObjectNetwork(&server);
  EXPECT_FALSE(person_->ReloadWeaponEx(*rifle_, 0, *stone));  // not its magazine
  EXPECT_TRUE(weapons_.reloads.empty());
  EXPECT_TRUE(person_->ReloadWeaponEx(*rifle_, 1, *magazine_));
  EXPECT_TRUE(person_->ReloadWeapon(*pistol_, *magazine_));  // its current muzzle
  // The explicit muzzle 1 is passed through, and the call without a muzzle uses the weapon's
  // current one, 2. The refused stone left no entry.
  EXPECT_EQ(weapons_.reloads, (std::vector<int32_t>{1, 2}));
  person_->SetItemInHands(rifle_.Get());
  EXPECT_TRUE(person_->IsWeaponLoaded());
  EXPECT_TRUE(requests_.sent.empty());

  FakeServer client(false);
  InstallObjectNetwork(&client);
  EXPECT_TRUE(person_->ReloadWeapon(*rifle_, *magazine_));
  EXPECT_FALSE(person_->ReloadWeaponEx(*rifle_, 0, *stone));
  // One entry for two calls: the stone was turned down on the client without bothering the server.
  // The muzzle is already settled as 2 when the request is made.
  EXPECT_EQ(requests_.sent, std::vector<std::string>{"reload 2"});
  EXPECT_EQ(weapons_.reloads.size(), 2u);
}

TEST_F(PersonWeaponsTest, DropsAndInventoryGoThroughTheInventoryLayer) {
  FakeServer server(true);
  InstallObjectNetwork(&server);
  person_->DropWeaponItem(*rifle_);
  EXPECT_EQ(inventory_.dropped, std::vector<const EntityAI*>{rifle_.Get()});
  EXPECT_TRUE(person_->AddWeapon(*pistol_));
  EXPECT_EQ(inventory_.cargo, std::vector<EntityAI*>{pistol_.Get()});
  FakeServer client(false);
  InstallObjectNetwork(&client);
  person_->DropWeaponItem(*pistol_);
  // The count is still the one from the server's drop; the client's drop became a request and did
  // not touch the ground.
  EXPECT_EQ(inventory_.dropped.size(), 1u);
  EXPECT_EQ(requests_.sent, std::vector<std::string>{"drop"});
  // Without the inventory layer nothing goes in.
  InstallPersonHandsInventory(nullptr);
  EXPECT_FALSE(person_->AddWeapon(*pistol_));
  EXPECT_FALSE(person_->AddMagazine(*magazine_));
  EXPECT_FALSE(person_->CanAddWeaponItem(*pistol_));
}

TEST_F(PersonWeaponsTest, TheWeaponsStateSavesItsFieldsAndALoadWithoutAModeChoosesTheBest) {
  // Giving the mode indices but no weapon is enough to make it differ from a default one, so it is
  // written, and its weapon entry is left out, as checked below.
  State().forceFireWeapon.muzzle = 1;
  State().forceFireWeapon.mode = 2;
  State().mGunFirePhase = 3;
  ParamArchiveSave archive(Person::kBrainArchiveVersion);
  ASSERT_EQ(person_->Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  ASSERT_TRUE(root.FindEntry("forceFireWeapon"));
  ParamClass* const force = root.FindEntry("forceFireWeapon")->GetClassInterface();
  ASSERT_NE(force, nullptr);
  EXPECT_EQ(force->FindEntry("muzzle")->GetInt(), 1);
  EXPECT_EQ(force->FindEntry("mode")->GetInt(), 2);
  EXPECT_FALSE(force->FindEntry("weapon"));
  EXPECT_EQ(root.FindEntry("mGunFirePhase")->GetInt(), 3);
  // Defaults are left out: a default mode, the far past of the fire time.
  EXPECT_FALSE(root.FindEntry("currentCounterMeasures"));
  EXPECT_FALSE(root.FindEntry("mGunFireTime"));
  EXPECT_FALSE(root.FindEntry("mGunFireUntilFrame"));

  weapons_.best = pistol_.Get();
  // A fresh person with empty hands, so the pistol it ends up holding can have come from nowhere
  // but the choice made while loading.
  const Ref<Person> loaded(new Person(nullptr, type_.Get(), CreationRecord{}));
  ASSERT_EQ(entities_test::LoadBack(root, *loaded), LSOK);
  const WeaponsState& state = *loaded->GetWeaponsState();
  EXPECT_EQ(state.forceFireWeapon.muzzle, 1);
  EXPECT_EQ(state.forceFireWeapon.mode, 2);
  EXPECT_EQ(state.mGunFirePhase, 3);
  // The entry was not in the archive, so this is the default that a new state starts with.
  EXPECT_EQ(state.mGunFireTime, Time(-2147483647));
  // Nothing held: the best mode is made current in the second pass.
  EXPECT_EQ(weapons_.chosen, 1);
  EXPECT_EQ(loaded->GetEntityInHands(), pistol_.Get());
  EXPECT_EQ(weapons_.selected, std::vector<std::string>{"0/4"});
  // The fixture's destructor does this for `person_` alone, so a person made inside a test has to
  // let go of its item here.
  loaded->DropHandsLinks();
}

// The version given to the archive decides what is written. 70000 leaves the state's fields out, 7
// writes them including the countermeasures mode, and 6 leaves that mode out.
TEST_F(PersonWeaponsTest, TheOtherArchiveKindSavesNoWeaponsStateFields) {
  State().mGunFirePhase = 3;
  ParamArchiveSave archive(70000);
  ASSERT_EQ(State().Serialize(person_.Get(), archive), LSOK);
  EXPECT_FALSE(entities_test::SavedRoot(archive).FindEntry("mGunFirePhase"));
  ParamArchiveSave plain(7);
  // Muzzle 0 is a real index, unlike the default -1, so the mode is no longer default and has a
  // reason to be saved.
  State().currentCounterMeasures.muzzle = 0;
  ASSERT_EQ(State().Serialize(person_.Get(), plain), LSOK);
  EXPECT_TRUE(entities_test::SavedRoot(plain).FindEntry("mGunFirePhase"));
  EXPECT_TRUE(entities_test::SavedRoot(plain).FindEntry("currentCounterMeasures"));
  ParamArchiveSave old(6);
  ASSERT_EQ(State().Serialize(person_.Get(), old), LSOK);
  EXPECT_FALSE(entities_test::SavedRoot(old).FindEntry("currentCounterMeasures"));
}

// Either condition is enough. The stored frame itself still counts (10 of 10) and the next does
// not; the time limit is exclusive, so 40 ms after the shot is recent and exactly 50 ms is not.
TEST_F(PersonWeaponsTest, FiringRecentlyLastsToTheStoredFrameAndFiftyMillisecondsAfterTheFireTime) {
  WeaponsState& state = State();
  state.mGunFireUntilFrame = 10;
  EXPECT_TRUE(state.IsFiringRecently(10));
  EXPECT_FALSE(state.IsFiringRecently(11));
  // Frame 11 is past the stored frame 10, which leaves the fire time alone to decide from here on.
  state.mGunFireTime = GlobalGameTime.SubSeconds(0.04f);
  EXPECT_TRUE(state.IsFiringRecently(11));
  state.mGunFireTime = GlobalGameTime.SubSeconds(0.05f);
  EXPECT_FALSE(state.IsFiringRecently(11));
}

TEST_F(PersonWeaponsTest, WithoutAWeaponsLayerOnlyTheWeaponClassIsAWeaponAndNothingHasAMode) {
  // Removing the fake does not leave a null layer: CurrentWeaponItems still answers, with defaults
  // that go by the entity's network class.
  InstallWeaponItems(nullptr);
  const Ref<WeaponClassItem> classed(new WeaponClassItem(nullptr, type_.Get(), CreationRecord{}));
  EXPECT_FALSE(CurrentWeaponItems().IsWeapon(*rifle_));
  EXPECT_TRUE(CurrentWeaponItems().IsWeapon(*classed));
  EXPECT_FALSE(CurrentWeaponItems().IsMagazine(*classed));
  person_->SetItemInHands(classed.Get());
  // Held, but with no muzzle, no mode and nothing loaded; no magazine fits.
  EXPECT_EQ(State().CurrentWeapon().GetWeapon(), classed.Get());
  EXPECT_FALSE(State().CurrentWeapon().IsValid());
  EXPECT_EQ(person_->CurrentWeaponModeValue(), -1);
  EXPECT_FALSE(person_->CanFireWeaponMode(0));
  EXPECT_FALSE(person_->IsWeaponLoaded());
  EXPECT_FALSE(person_->ReloadWeapon(*classed, *magazine_));
  EXPECT_FALSE(State().HasAnyWeapon());
  EXPECT_FALSE(State().ChooseBestWeaponMode(person_.Get()).IsValid());
  EXPECT_FALSE(State().AddWeaponByName(person_.Get(), "Rifle", true, true));
  // The mode has a weapon and a muzzle, so the refusal to fire comes from the layer's default and
  // not from an incomplete mode.
  EXPECT_TRUE(WeaponModePtr(classed.Get(), 0, 0).CannotFire());
}

}  // namespace
}  // namespace person_weapons_test
