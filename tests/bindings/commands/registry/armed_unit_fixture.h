#pragma once
// A unit of one weapon slot over real weapon and magazine types, the
// weapons layer and the world's script objects installed, and the
// interpreter that the weapon command tests run their scripts in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/weapons_state.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "exprscript/game_namespace.h"
#include "game/inventory/inventory_slots.h"
#include "game/inventory/magazine.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_items.h"
#include "tests/entities/entity_support.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/game/weapons/list_weapons_holder.h"
#include "tests/game/weapons/muzzle_fixture.h"
#include "world/world_network.h"

namespace vorn::test::armed_unit_fixture {

// A magazine that goes into a weapon's first magazine slot.
constexpr const char* kSlotMagazines = R"(
  class SlotMag : DefaultMagazine { scope = 2; count = 30; ammo = "Round"; inventorySlot = "Magazine"; };
)";

// "Rifle" (primary), "Launcher" (secondary), "Both" (primary and
// secondary), "Binoculars" (a special item), "Kit" (no kind).
constexpr const char* kWeapons = R"(
  class Rifle : MuzzleBase { type = 1; magazines[] = {"SlotMag", "Mag30"}; };
  class Launcher : MuzzleBase { type = 4; magazines[] = {"Mag30"}; };
  class Both : MuzzleBase { type = 5; magazines[] = {"Mag30"}; };
  class Binoculars : MuzzleBase { type = 131072; magazines[] = {}; };
  class Kit : MuzzleBase { type = 0; magazines[] = {}; };
)";

// An armed unit of one weapon slot, its own.
class ArmedUnit final : public EntityAIFull {
 public:
  explicit ArmedUnit(EntityAIType* type) : EntityAIFull(nullptr, type, CreationRecord{}), holder_(*this), state_(holder_) {}
  WeaponsState* GetWeaponsState() override { return &state_; }
  bool GetPrimaryGunnerTurret(TurretContext& out) override {
    out = TurretContext{nullptr, nullptr, nullptr, &state_};
    return true;
  }
  bool ForEachTurret(ITurretFunc& func) override { return func(*this, TurretContext{nullptr, nullptr, nullptr, &state_}); }
  bool ForEachTurretEx(ITurretFuncEx& func) override {
    return func(*this, TurretContextEx{nullptr, nullptr, nullptr, &state_, nullptr, Matrix3{}});
  }
  void OnWeaponsChanged() override { ++weaponChanges; }
  weapons_test_support::ListWeaponsHolder& Holder() { return holder_; }
  WeaponsState& State() { return state_; }
  int weaponChanges = 0;

 private:
  weapons_test_support::ListWeaponsHolder holder_;
  WeaponsState state_;
};

// The interpreter of the command tests.
struct Interpreter : GameCommandsTest {
  using GameCommandsTest::State;
};

class ClientNetwork final : public WorldNetwork {
 public:
  bool IsServer() override { return false; }
};

class ArmedUnitCommandsTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  // The test's own weapon classes join the fixture's, and its vehicle
  // classes the crate.
  explicit ArmedUnitCommandsTest(const std::string& moreWeapons = "", const std::string& vehicles = "") {
    entities_test::ParseConfig(slotConfig_, R"(class CfgSlots {
      class Slot_Magazine { name = "Magazine"; }; class Slot_Magazine2 { name = "Magazine2"; };
      class Slot_Magazine3 { name = "Magazine3"; }; };)");
    slots_.Load(slotConfig_);
    InstallInventorySlots(&slots_);
    UseAmmo("class CfgMagazines {" + magazine_fixture::SampleMagazineBase() + magazine_fixture::kMagazines +
            kSlotMagazines + "};\nclass CfgWeapons {" + muzzle_fixture::MuzzleBaseClass() + kWeapons + moreWeapons +
                "};\n",
            vehicles);
    InstallWeaponItems(&items_);
    InstallEntityWorld(&world_);
    world_.makeVehicle = [this](const char* name) { return ::NewVehicle(name, "", true, &bank_); };
    unit_ = new ArmedUnit(unitType_.Get());
    Set("unit", unit_.Get());
  }
  ~ArmedUnitCommandsTest() override {
    Interpreter::State().SetError(EvalOK, SourceDocPos());
    Interpreter::State().VarSet("unit", GameValue(), false, false, &DefaultNamespace());
    unit_ = nullptr;
    kept_.clear();
    InstallEntityWorld(nullptr);
    InstallWeaponItems(nullptr);
    InstallInventorySlots(nullptr);
  }

  static void Set(const char* variable, Object* object) {
    Interpreter::State().VarSet(variable, GameValueFromWorldObject(object), false, false, &DefaultNamespace());
  }
  static GameValue Run(const std::string& text) {
    GameState& state = Interpreter::State();
    state.SetError(EvalOK);
    return state.EvaluateMultiple(text.c_str(), nullptr, &DefaultNamespace(), "test", "test.sqf");
  }
  // The result's text, or "error <code>".
  static std::string Text(const std::string& text) {
    const GameValue result = Run(text);
    const EvalError error = Interpreter::State().GetLastErrorCode();
    if (error != EvalOK) return "error " + std::to_string(error);
    return result.GetText().CStr();
  }
  // The cartridge counts of the unit's magazines, in order.
  std::vector<int32_t> MagazineCounts() {
    std::vector<int32_t> counts;
    unit_->State().ForEachMagazine([&](EntityAI& item) {
      counts.push_back(static_cast<::Magazine&>(item).GetAmmoCount());
      return false;
    });
    return counts;
  }
  ::Weapon& Gun(const char* name) {
    const Ref<::Weapon> weapon(static_cast<::Weapon*>(Weapon(name)->CreateEntity(false)));
    weapon->UseSlots(&slots_);
    unit_->Holder().AddWeapon(*weapon);
    kept_.emplace_back(weapon.Get());
    return *weapon;
  }
  ::Magazine& Mag(const char* name, int32_t rounds) {
    const Ref<::Magazine> magazine(static_cast<::Magazine*>(Magazine(name)->CreateEntity(false)));
    magazine->SetAmmoCount(rounds, nullptr, 0.0f);
    unit_->Holder().AddMagazine(*magazine);
    kept_.emplace_back(magazine.Get());
    return *magazine;
  }

  ParamFile slotConfig_;
  InventorySlots slots_;
  GameWeaponItems items_;
  WorldScriptObjects objects_;
  entities_test::RecordingEntityWorld world_;
  Ref<EntityAIType> unitType_{new EntityAIType(ParamEntryPtr())};
  Ref<ArmedUnit> unit_;
  // Every item the test made, kept while a weapon holds it as attachment.
  std::vector<Ref<EntityAI>> kept_;
};

}  // namespace vorn::test::armed_unit_fixture
