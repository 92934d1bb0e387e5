/*
 * Builds a small set of magazine classes on top of the sample's base class, and gives tests a
 * fixture that makes magazines from them. The fixture registers the magazine types, installs a
 * recording set of services and loads the configuration; its destructor undoes this in an order
 * that drops the entities before their types. A test makes items with Make, lets Person act on
 * them, and reads what happened from the recorder.
 */
#pragma once
// Magazine and pile types of a small "CfgMagazines" over the sample's
// magazine base, and the services the magazine actions use, recorded.

#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/type_creation.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_actions.h"
#include "game/inventory/magazine_type.h"
#include "tests/game/weapons/ammunition/ammo_fixture.h"
#include "tests/support/source_tree.h"

namespace magazine_fixture {

// The sample's magazine base class, every key a magazine type reads.
inline std::string SampleMagazineBase() {
  const std::string text = vorn::test::ReadSourceFile("data/sample/source/bin/config.cpp");
  // The base is cut out between two class names, so "Ammo_Sample" has to follow "DefaultMagazine"
  // in the sample. If either is not found, the result is empty text.
  const size_t start = text.find("class DefaultMagazine");
  const size_t end = text.find("class Ammo_Sample", start);
  if (start == std::string::npos || end == std::string::npos) return "";
  // The test's parser keeps line comments: drop them.
  return vorn::test::WithoutLineComments(text.substr(start, end - start));
}

// Each class sets only a few keys and takes the rest from DefaultMagazine, so this text must come
// after that base. Keep line comments out of it, because only the base text has them removed here.
// The classes from Huge to BadItems hold extreme counts, unreadable counts or names of the wrong
// kind.
inline constexpr const char* kMagazines = R"(
  class Mag30 : DefaultMagazine { scope = 2; count = 30; ammo = "Round"; ammoItems[] = {"Pile"}; };
  class Mag7 : DefaultMagazine { scope = 2; count = 30; initCount = 7; ammo = "Round"; };
  class Mag0 : DefaultMagazine { scope = 2; count = 30; initCount = 0; ammo = "Round"; };
  class Mixed : DefaultMagazine { scope = 2; count = 30; ammo = "Round"; ammoItems[] = {"OtherPile", "Pile"}; };
  class Pile : DefaultMagazine { scope = 2; simpleHeap = 1; count = 60; ammo = "Round"; };
  class OtherPile : DefaultMagazine { scope = 2; simpleHeap = 1; count = 60; ammo = "Other"; };
  class ThirdPile : DefaultMagazine { scope = 2; simpleHeap = 1; count = 60; ammo = "Third"; };
  class Huge : DefaultMagazine { scope = 2; count = 5000; ammo = "Round"; };
  class Negative : DefaultMagazine { scope = 2; count = -30; ammo = "Round"; };
  class Lowest : DefaultMagazine { scope = 2; count = -2147483648; ammo = "Round"; };
  class Wide : DefaultMagazine { scope = 2; count = 99999999999; ammo = "Round"; };
  class Unread : DefaultMagazine { scope = 2; count = "nan"; ammo = "Round"; };
  class Unknown : DefaultMagazine { scope = 2; count = 5; ammo = "Nothing"; };
  class NotAmmo : DefaultMagazine { scope = 2; count = 5; ammo = "Crate"; };
  class BadItems : DefaultMagazine { scope = 2; count = 5; ammo = "Round"; ammoItems[] = {"Nothing"}; };
  class Grenades : DefaultMagazine { scope = 2; count = 1; ammo = "Grenade"; };
  class Shells : DefaultMagazine { scope = 2; count = 1; ammo = "Shell"; };
  class Charges : DefaultMagazine { scope = 2; count = 1; ammo = "Charge"; };
  class Rounds : DefaultMagazine { scope = 2; count = 1; ammo = "Round"; };
)";

// Made magazines come from the test's bank; deletions and hand-overs are
// noted.
class RecordingServices : public MagazineActionServices {
 public:
  // With refuseNew set, no object is made, which lets a test reach the path where a pile cannot be
  // created.
  Object* NewMagazine(MagazineType& type) override { return refuseNew ? nullptr : type.CreateEntity(false); }
  // Only keeps a reference. The item lives on, so a test can still read its rounds after the
  // deletion was asked for.
  void DeleteWithContents(EntityAI& item) override { deleted.emplace_back(&item); }
  // The magazine is given no place; the reference keeps it alive for the test to inspect.
  void Give(Magazine& magazine, EntityAI& person) override { given.emplace_back(&magazine); }
  void RaisePlayerUpdate(EntityAI& person) override { ++playerUpdates; }
  bool Throw(EntityAI& person, Magazine& magazine) override {
    ++thrown;
    return true;
  }
  // Stores the action's type, so a test can tell which way of placing was asked for.
  bool PlaceExplosive(EntityAI& person, const ActionMagazine& action) override {
    placedType = action.Type();
    return true;
  }
  bool LoadIntoCurrentWeapon(EntityAI& person, Magazine& magazine) override {
    ++loaded;
    return true;
  }

  bool refuseNew = false;
  std::vector<Ref<EntityAI>> deleted;
  std::vector<Ref<Magazine>> given;
  int playerUpdates = 0;
  int thrown = 0;
  int loaded = 0;
  // -1 stands for no placing so far; a test that runs several cases sets it back itself.
  int32_t placedType = -1;
};

class MagazineTest : public ammo_fixture::AmmoBankTest {
 protected:
  // The earlier maker is taken out and remembered before the magazine types register. The services
  // are in place before the configuration is loaded, which joins the base and the test's classes
  // in one "CfgMagazines".
  MagazineTest() : previousMaker_(InstallMagazineTypeMaker(nullptr)) {
    RegisterMagazineTypes();
    InstallMagazineActionServices(&services_);
    UseAmmo("class CfgMagazines {" + SampleMagazineBase() + kMagazines + "};");
  }
  // References are dropped before the bank is cleared, because the entities were made from its
  // types. The earlier maker returns last.
  ~MagazineTest() override {
    InstallMagazineActionServices(nullptr);
    services_.deleted.clear();
    services_.given.clear();
    held_.clear();
    person_ = Ref<EntityAI>();
    bank_.Clear();
    InstallMagazineTypeMaker(previousMaker_);
  }
  // Null when the bank's type of that name is not a magazine type.
  MagazineType* TypeOf(const char* name) { return dynamic_cast<MagazineType*>(bank_.New(name)); }
  // A new magazine of the class, held by the fixture.
  Magazine& Make(const char* name) {
    MagazineType* const type = TypeOf(name);
    EXPECT_NE(type, nullptr) << name;
    auto* const made = AsMagazine(type->CreateEntity(false));
    // This reference keeps the returned magazine valid until the fixture ends, even if the code
    // under test lets go of it.
    held_.emplace_back(made);
    return *made;
  }
  // An entity that acts: a plain entity of the ammunition fixture's crate.
  EntityAI& Person() {
    // Made on first use, when the constructor has already loaded the crate type, and then the same
    // entity for the whole test, so comparisons by address hold.
    if (person_ == nullptr) person_ = Ref<EntityAI>(new EntityAI(nullptr, dynamic_cast<EntityAIType*>(bank_.New("Crate")), CreationRecord{}));
    return *person_;
  }
  // The type numbers of the actions the magazine offers the person.
  std::vector<int32_t> Offers(Magazine& magazine, EntityAI* with = nullptr) {
    std::vector<int32_t> types;
    const ActionCollector collect = [&](UIAction entry) { types.push_back(entry.action->Type()); };
    // With another item, the magazine is asked what it can do with that item; without one, what it
    // offers by itself. The two lists are not joined.
    if (with != nullptr) {
      magazine.GetActionsWith(collect, with, &Person());
    } else {
      magazine.GetActions(collect, &Person());
    }
    return types;
  }
  static bool Has(const std::vector<int32_t>& types, int32_t type) {
    for (const int32_t t : types) {
      if (t == type) return true;
    }
    return false;
  }

  AmmoTypeMaker previousMaker_;
  RecordingServices services_;
  std::vector<Ref<Magazine>> held_;
  Ref<EntityAI> person_;
};

}  // namespace magazine_fixture
