// The person as a weapons holder: which weapon it fires with, reloads on
// the server and through a client's request, the weapons state's mode
// links and its part of a saved game, over a small weapons layer.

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

// Each weapon has one muzzle (2) whose mode value is 30 + the mode it can
// fire in; a weapon is loaded once reloaded; it takes only its magazines.
class FakeWeapons final : public WeaponItems {
 public:
  bool IsWeapon(const EntityAI& item) const override { return weapons.count(&item) != 0; }
  bool IsMagazine(const EntityAI& item) const override { return magazines.count(&item) != 0; }
  int32_t CurrentMuzzle(const EntityAI&) const override { return 2; }
  int32_t CurrentModeValue(const EntityAI& weapon, int32_t muzzle) const override {
    return 30 + Mode(weapon) + 100 * muzzle;
  }
  bool CanFire(const EntityAI& weapon, int32_t, int32_t mode) const override { return mode == Mode(weapon); }
  bool IsLoaded(const EntityAI& weapon, int32_t) const override { return loaded.count(&weapon) != 0; }
  bool AcceptsMagazine(const EntityAI&, int32_t, const EntityAI& magazine) const override {
    return magazines.count(&magazine) != 0;
  }
  void Reload(EntityAI& weapon, int32_t muzzle, EntityAI&) override {
    loaded.insert(&weapon);
    reloads.push_back(muzzle);
  }
  void LoadFireEffects(WeaponsState& state, const EntityType&) override { effectsFor.push_back(&state.Holder()); }
  LSError SerializeState(WeaponsState& state, ParamArchive& archive) override {
    int32_t mode = state.CurrentMode().mode;
    if (const LSError error = SerializeWithDefault(archive, "testMode", mode, -1); error != LSOK) return error;
    if (archive.IsLoading() && archive.GetPass() == 1) savedMode = mode;
    return LSOK;
  }

  int32_t Mode(const EntityAI& weapon) const { return modes.count(&weapon) != 0 ? 5 : 1; }

  std::set<const EntityAI*> weapons, magazines, loaded, modes;
  std::vector<int32_t> reloads;
  std::vector<const IWeaponsHolder*> effectsFor;
  int32_t savedMode = -2;
};

class RecordingRequests final : public PersonRequests {
 public:
  void AskForReloadWeapon(Person&, EntityAI&, int32_t muzzle, EntityAI&) override {
    sent.push_back("reload " + std::to_string(muzzle));
  }
  void AskForDropItem(Person&, EntityAI&) override { sent.push_back("drop"); }
  std::vector<std::string> sent;
};

class DroppingInventory final : public PersonHandsInventory {
 public:
  void DropToGround(Person&, EntityAI& item) override { dropped.push_back(&item); }
  bool AddToInventory(Person&, EntityAI& item) override {
    added.push_back(&item);
    return true;
  }
  std::vector<const EntityAI*> dropped;
  std::vector<const EntityAI*> added;
};

// An item of the weapon network class, as the weapons layer's will be.
class WeaponClassItem final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Weapon || EntityAI::IsKindOf(kind);
  }
};

class PersonWeaponsTest : public entities_test::EntityTest {
 protected:
  PersonWeaponsTest() : type_(new EntityAIType(ParamEntryPtr())) {
    InstallWeaponItems(&weapons_);
    InstallPersonRequests(&requests_);
    person_ = new Person(nullptr, type_.Get(), CreationRecord{});
    rifle_ = Item();
    pistol_ = Item();
    magazine_ = Item();
    weapons_.weapons = {rifle_.Get(), pistol_.Get()};
    weapons_.magazines = {magazine_.Get()};
    weapons_.modes = {pistol_.Get()};
  }
  ~PersonWeaponsTest() override {
    person_->DropHandsLinks();
    InstallWeaponItems(nullptr);
    InstallPersonRequests(nullptr);
    InstallObjectNetwork(nullptr);
    InstallPersonHandsInventory(nullptr);
  }
  Ref<EntityAI> Item() { return Ref<EntityAI>(new EntityAI(nullptr, type_.Get(), CreationRecord{})); }

  FakeWeapons weapons_;
  RecordingRequests requests_;
  Ref<EntityAIType> type_;
  Ref<Person> person_;
  Ref<EntityAI> rifle_, pistol_, magazine_;
};

TEST_F(PersonWeaponsTest, ThePersonFiresWithTheSelectedModeElseTheWeaponInItsHands) {
  EXPECT_EQ(weapons_.effectsFor, std::vector<const IWeaponsHolder*>{person_.Get()});
  // Nothing selected, nothing held.
  EXPECT_EQ(person_->FiringWeapon().weapon, nullptr);
  EXPECT_EQ(person_->CurrentWeaponModeValue(), -1);
  EXPECT_FALSE(person_->CanFireWeaponMode(1));
  EXPECT_FALSE(person_->IsWeaponLoaded());
  // A held item that is no weapon is not fired with.
  const Ref<EntityAI> apple = Item();
  person_->SetItemInHands(apple.Get());
  EXPECT_EQ(person_->FiringWeapon().weapon, nullptr);
  EXPECT_FALSE(person_->GetWeaponsState().SelectMode(apple.Get(), 0, 0));
  // A held weapon is, at its current muzzle.
  person_->SetItemInHands(rifle_.Get());
  EXPECT_EQ(person_->FiringWeapon().weapon, rifle_.Get());
  EXPECT_EQ(person_->CurrentWeaponModeValue(), 231);
  EXPECT_TRUE(person_->CanFireWeaponMode(1));
  EXPECT_FALSE(person_->CanFireWeaponMode(5));
  // The selected mode comes first.
  ASSERT_TRUE(person_->GetWeaponsState().SelectMode(pistol_.Get(), 0, 5));
  EXPECT_EQ(person_->FiringWeapon().weapon, pistol_.Get());
  EXPECT_EQ(person_->CurrentWeaponModeValue(), 35);
  EXPECT_TRUE(person_->CanFireWeaponMode(5));
  EXPECT_FALSE(person_->IsWeaponLoaded());
  // Invalid selections keep the mode.
  EXPECT_FALSE(person_->GetWeaponsState().SelectMode(rifle_.Get(), -1, 0));
  EXPECT_FALSE(person_->GetWeaponsState().SelectMode(nullptr, 0, 0));
  EXPECT_EQ(person_->FiringWeapon().weapon, pistol_.Get());
}

TEST_F(PersonWeaponsTest, AModeWhoseWeaponIsGoneOrNoWeaponIsDropped) {
  Ref<EntityAI> carbine = Item();
  weapons_.weapons.insert(carbine.Get());
  ASSERT_TRUE(person_->GetWeaponsState().SelectMode(carbine.Get(), 0, 1));
  weapons_.weapons.erase(carbine.Get());
  carbine = nullptr;  // deleted while selected: the link lets go
  EXPECT_FALSE(person_->GetWeaponsState().CurrentMode().IsValid());
  person_->ReselectWeapon();
  EXPECT_EQ(person_->GetWeaponsState().CurrentMode().weapon, nullptr);

  ASSERT_TRUE(person_->GetWeaponsState().SelectMode(rifle_.Get(), 0, 1));
  person_->ReselectWeapon();
  EXPECT_EQ(person_->GetWeaponsState().CurrentMode().weapon, rifle_.Get());
  weapons_.weapons.erase(rifle_.Get());
  person_->ReselectWeapon();
  EXPECT_FALSE(person_->GetWeaponsState().CurrentMode().IsValid());
  // Releasing the person's links clears the mode.
  ASSERT_TRUE(person_->GetWeaponsState().SelectMode(pistol_.Get(), 0, 5));
  person_->ReleaseLinks();
  EXPECT_FALSE(person_->GetWeaponsState().CurrentMode().IsValid());
}

TEST_F(PersonWeaponsTest, TheServerReloadsAtOnceAndAClientAsks) {
  const Ref<EntityAI> stone = Item();
  FakeServer server(true);
  InstallObjectNetwork(&server);
  EXPECT_FALSE(person_->ReloadWeaponEx(*rifle_, 0, *stone));  // not its magazine
  EXPECT_TRUE(weapons_.reloads.empty());
  EXPECT_TRUE(person_->ReloadWeaponEx(*rifle_, 1, *magazine_));
  EXPECT_TRUE(person_->ReloadWeapon(*pistol_, *magazine_));  // its current muzzle
  EXPECT_EQ(weapons_.reloads, (std::vector<int32_t>{1, 2}));
  person_->SetItemInHands(rifle_.Get());
  EXPECT_TRUE(person_->IsWeaponLoaded());
  EXPECT_TRUE(requests_.sent.empty());

  FakeServer client(false);
  InstallObjectNetwork(&client);
  EXPECT_TRUE(person_->ReloadWeapon(*rifle_, *magazine_));
  EXPECT_FALSE(person_->ReloadWeaponEx(*rifle_, 0, *stone));
  EXPECT_EQ(requests_.sent, std::vector<std::string>{"reload 2"});
  EXPECT_EQ(weapons_.reloads.size(), 2u);
}

TEST_F(PersonWeaponsTest, DropsAndInventoryGoThroughTheInventoryLayer) {
  DroppingInventory inventory;
  InstallPersonHandsInventory(&inventory);
  FakeServer server(true);
  InstallObjectNetwork(&server);
  person_->DropWeaponItem(*rifle_);
  EXPECT_EQ(inventory.dropped, std::vector<const EntityAI*>{rifle_.Get()});
  EXPECT_TRUE(person_->AddWeaponItem(*pistol_));
  EXPECT_EQ(inventory.added, std::vector<const EntityAI*>{pistol_.Get()});
  FakeServer client(false);
  InstallObjectNetwork(&client);
  person_->DropWeaponItem(*pistol_);
  EXPECT_EQ(inventory.dropped.size(), 1u);
  EXPECT_EQ(requests_.sent, std::vector<std::string>{"drop"});
  // Without the inventory layer nothing goes in.
  InstallPersonHandsInventory(nullptr);
  EXPECT_FALSE(person_->AddWeaponItem(*pistol_));
  EXPECT_FALSE(person_->CanAddWeaponItem(*pistol_));
}

// A cargo of items; destroyed items are recorded by the layer's test.
class CargoInventory final : public PersonHandsInventory {
 public:
  void ForEachCargoItem(const Person&, const std::function<void(EntityAI& item)>& visit) const override {
    for (EntityAI* item : cargo) visit(*item);
  }
  std::vector<EntityAI*> cargo;
};

class DestroyedItem final : public EntityAI {
 public:
  DestroyedItem(EntityAIType* type, std::vector<const EntityAI*>& destroyed)
      : EntityAI(nullptr, type, CreationRecord{}), destroyed_(destroyed) {}
  void DestroyObject() override { destroyed_.push_back(this); }

 private:
  std::vector<const EntityAI*>& destroyed_;
};

TEST_F(PersonWeaponsTest, RemovingAllWeaponsDestroysEveryCarriedWeaponOnly) {
  std::vector<const EntityAI*> destroyed;
  const Ref<DestroyedItem> rifle(new DestroyedItem(type_.Get(), destroyed));
  const Ref<DestroyedItem> apple(new DestroyedItem(type_.Get(), destroyed));
  const Ref<DestroyedItem> pistol(new DestroyedItem(type_.Get(), destroyed));
  const Ref<DestroyedItem> knife(new DestroyedItem(type_.Get(), destroyed));
  weapons_.weapons = {rifle.Get(), pistol.Get(), knife.Get()};
  CargoInventory inventory;
  inventory.cargo = {rifle.Get(), apple.Get()};
  InstallPersonHandsInventory(&inventory);
  person_->SetItemInHands(pistol.Get());
  std::vector<const EntityAI*> walked;
  person_->ForEachCargoItem([&](EntityAI& item) { walked.push_back(&item); });
  EXPECT_EQ(walked, (std::vector<const EntityAI*>{rifle.Get(), apple.Get(), pistol.Get()}));
  person_->RemoveAllWeapons();
  EXPECT_EQ(destroyed, (std::vector<const EntityAI*>{rifle.Get(), pistol.Get()}));  // the knife is not carried
  person_->DropHandsLinks();
}

TEST_F(PersonWeaponsTest, TheWeaponsStateSavesItsPartAfterTheItemInHands) {
  ASSERT_TRUE(person_->GetWeaponsState().SelectMode(pistol_.Get(), 0, 5));
  ParamArchiveSave archive(Person::kBrainArchiveVersion);
  ASSERT_EQ(person_->Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  ASSERT_TRUE(root.FindEntry("testMode"));
  EXPECT_EQ(root.FindEntry("testMode")->GetInt(), 5);
  const Ref<Person> loaded(new Person(nullptr, type_.Get(), CreationRecord{}));
  ASSERT_EQ(entities_test::LoadBack(root, *loaded), LSOK);
  EXPECT_EQ(weapons_.savedMode, 5);
  // Without the weapons layer the state saves nothing.
  InstallWeaponItems(nullptr);
  ParamArchiveSave plain(Person::kBrainArchiveVersion);
  ASSERT_EQ(person_->Serialize(plain), LSOK);
  EXPECT_FALSE(entities_test::SavedRoot(plain).FindEntry("testMode"));
}

TEST_F(PersonWeaponsTest, WithoutAWeaponsLayerOnlyTheWeaponClassIsAWeapon) {
  InstallWeaponItems(nullptr);
  const Ref<WeaponClassItem> classed(new WeaponClassItem(nullptr, type_.Get(), CreationRecord{}));
  EXPECT_FALSE(CurrentWeaponItems().IsWeapon(*rifle_));
  EXPECT_TRUE(CurrentWeaponItems().IsWeapon(*classed));
  EXPECT_FALSE(CurrentWeaponItems().IsMagazine(*classed));
  person_->SetItemInHands(classed.Get());
  // Held, but with no mode and nothing loaded; no magazine fits.
  EXPECT_EQ(person_->FiringWeapon().weapon, classed.Get());
  EXPECT_EQ(person_->CurrentWeaponModeValue(), -1);
  EXPECT_FALSE(person_->CanFireWeaponMode(0));
  EXPECT_FALSE(person_->IsWeaponLoaded());
  EXPECT_FALSE(person_->ReloadWeapon(*classed, *magazine_));
  EXPECT_TRUE(person_->GetWeaponsState().SelectMode(classed.Get(), 0, 0));
}

}  // namespace
}  // namespace person_weapons_test
