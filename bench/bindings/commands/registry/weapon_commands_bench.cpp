// The weapon state readers beside Lua 5.4 on the same lookups, on a unit
// carrying 4 weapons and 20 magazines: (1) currentWeapon 100 times, beside
// Lua reading the current weapon's class out of a table of tables 100
// times; (2) magazines once, listing the 20 filled ones, beside a Lua
// loop copying the class names of 20 filled entries into a new table.

#include <benchmark/benchmark.h>

// The entities tests' world stand-in and the fixtures' configuration are
// declared beside test fixtures.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "bench/bindings/commands/registry/script_loops.h"
#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "entities/weapons_state.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "game/inventory/inventory_slots.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_items.h"
#include "game/weapons/weapon_type.h"
#include "tests/entities/entity_support.h"
#include "tests/game/weapons/ammunition/ammo_fixture.h"
#include "tests/game/weapons/list_weapons_holder.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace {

constexpr int kWeapons = 4;
// The Lua set-up and the answer expected by OursMagazines spell this out as 20, so they change
// together.
constexpr int kMagazines = 20;
// The loops in the script and Lua texts run to a literal 100, and the expected answers rest on it
// as well; keep them equal to this.
constexpr int kReads = 100;

// Registers the commands on the first call only; later calls just return the one global
// interpreter, so variables set through it are seen by the scripts run here.
GameState& WeaponBenchState() {
  static const bool registered = [] {
    RegisterGameScriptCommands();
    return true;
  }();
  (void)registered;
  return GlobalGameState();
}

// These classes derive from MuzzleBase, so the text has to follow MuzzleBaseClass() inside
// CfgWeapons. The names are also those passed to the type bank, and RifleA is the one the scripts
// compare with.
constexpr const char* kWeaponClasses = R"(
  class RifleA : MuzzleBase { type = 1; magazines[] = {"Mag30"}; };
  class RifleB : MuzzleBase { type = 1; magazines[] = {"Mag30"}; };
  class Pistol : MuzzleBase { type = 2; magazines[] = {"Mag30"}; };
  class Launcher : MuzzleBase { type = 4; magazines[] = {"Mag30"}; };
)";

// An armed unit of one weapon slot.
class BenchUnit final : public EntityAIFull {
 public:
  explicit BenchUnit(EntityAIType* type) : EntityAIFull(nullptr, type, CreationRecord{}), holder_(*this), state_(holder_) {}
  WeaponsState* GetWeaponsState() override { return &state_; }
  // Always answers with a turret that carries only the weapons state, the other three pointers
  // being null. The pointer refers to a member, so the context must not be used after the unit is
  // gone.
  bool GetPrimaryGunnerTurret(TurretContext& out) override {
    out = TurretContext{nullptr, nullptr, nullptr, &state_};
    return true;
  }
  weapons_test_support::ListWeaponsHolder& Holder() { return holder_; }
  WeaponsState& State() { return state_; }

 private:
  // Declared before state_, which is constructed from it; members are built in declaration order,
  // so swapping the two would hand state_ a holder not yet constructed.
  weapons_test_support::ListWeaponsHolder holder_;
  WeaponsState state_;
};

// The unit with its 4 weapons (the first current) and 20 filled
// magazines, as "benchUnit".
class ArmedBenchUnit {
 public:
  // The initializers set aside the type makers that were installed before, for the destructor to
  // put back. The benchmark library may call a benchmark function several times, so this set-up
  // and its undoing have to be repeatable. In the body, the makers and the configuration come
  // first, since the bank needs both to create types by name.
  ArmedBenchUnit()
      : ammoMaker_(InstallAmmoTypeMaker(nullptr)),
        magazineMaker_(InstallMagazineTypeMaker(nullptr)),
        weaponMaker_(InstallWeaponTypeMaker(nullptr)) {
    InstallAmmunition();
    RegisterMagazineTypes();
    RegisterWeaponTypes();
    // The addresses of members are handed out here and on the next line, which is why the
    // destructor installs null in both places before the members die.
    InstallWeaponItems(&items_);
    InstallEntityWorld(&world_);
    entities_test::ParseConfig(
        config_, "class CfgVehicles { class Crate { scope = 2; model = \"\"; }; };\nclass CfgAmmo {" +
                     std::string(ammo_fixture::kAmmoDefault) + "};\nclass CfgMagazines {" +
                     magazine_fixture::SampleMagazineBase() + magazine_fixture::kMagazines +
                     "};\nclass CfgWeapons {" + muzzle_fixture::MuzzleBaseClass() + kWeaponClasses + "};\n");
    bank_.SetConfig(&config_);
    // The unit's own type is made from an empty config entry, so it needs no class in the text
    // above; only its weapons and magazines come from the bank.
    unit_ = new BenchUnit(unitType_.Get());
    for (const char* name : {"RifleA", "RifleB", "Pistol", "Launcher"}) {
      auto* const type = dynamic_cast<WeaponType*>(bank_.New(name));
      const Ref<EntityAI> weapon(static_cast<EntityAI*>(type->CreateEntity(false)));
      unit_->Holder().AddWeapon(*weapon);
    }
    auto* const magazineType = dynamic_cast<MagazineType*>(bank_.New("Mag30"));
    for (int i = 0; i < kMagazines; ++i) {
      const Ref<Magazine> magazine(static_cast<Magazine*>(magazineType->CreateEntity(false)));
      // The counts run from 1 to 20, so no magazine is empty and the listing is expected to name
      // all 20. The Lua unit uses the same counts.
      magazine->SetAmmoCount(1 + i, nullptr, 0.0f);
      unit_->Holder().AddMagazine(*magazine);
    }
    // The weapons were added in the order of the list above, so the front one is RifleA, the
    // answer OursCurrentWeapon counts.
    unit_->State().SetCurrentWeapon(WeaponModePtr(unit_->Holder().weapons.front().Get(), 0, 0));
    // Done last, when the unit is complete; the scripts reach it only through this global
    // variable.
    WeaponBenchState().VarSet("benchUnit", GameValueFromWorldObject(unit_.Get()), false, false, &DefaultNamespace());
  }
  // The script variable is emptied first, so that the interpreter does not keep the unit past this
  // point. The unit is then released before the bank its weapon types came from is cleared, and
  // the former type makers return last.
  ~ArmedBenchUnit() {
    WeaponBenchState().VarSet("benchUnit", GameValue(), false, false, &DefaultNamespace());
    unit_ = nullptr;
    bank_.Clear();
    InstallEntityWorld(nullptr);
    InstallWeaponItems(nullptr);
    InstallWeaponTypeMaker(weaponMaker_);
    InstallMagazineTypeMaker(magazineMaker_);
    InstallAmmoTypeMaker(ammoMaker_);
  }

 private:
  AmmoTypeMaker ammoMaker_;
  AmmoTypeMaker magazineMaker_;
  AmmoTypeMaker weaponMaker_;
  WorldScriptObjects objects_;
  entities_test::RecordingEntityWorld world_;
  GameWeaponItems items_;
  // Declared before bank_, which is given its address, so the configuration is destroyed after the
  // bank.
  ParamFile config_;
  VehicleTypeBank bank_;
  Ref<EntityAIType> unitType_{new EntityAIType(ParamEntryPtr())};
  Ref<BenchUnit> unit_;
};

// The Lua side: a unit as a table of tables, its weapons each with a
// class, its magazines each with a class and a count.
constexpr const char* kLuaUnit =
    "unit = {weapons = {}, magazines = {}, current = 1}\n"
    "for i, name in ipairs({'RifleA', 'RifleB', 'Pistol', 'Launcher'}) do unit.weapons[i] = {class = name} end\n"
    "for i = 1, 20 do unit.magazines[i] = {class = 'Mag30', count = i} end";

// _n reaches 100 only if every reading answers RifleA, so the expected text checks the command and
// not just the loop.
void OursCurrentWeapon(benchmark::State& state) {
  ArmedBenchUnit unit;
  script_loops::RunOurs(state, WeaponBenchState(),
                        "_n = 0; for \"_i\" from 1 to 100 do {if (currentWeapon benchUnit == \"RifleA\") then "
                        "{_n = _n + 1}}; _n",
                        "100", kReads);
}
BENCHMARK(OursCurrentWeapon)->Unit(benchmark::kMicrosecond);

// The same loop with the reading left out: what the interpreter's loop and
// comparison cost by themselves.
void OursLoopWithoutTheReading(benchmark::State& state) {
  // The script never names benchUnit; the unit only keeps the set-up the same as in
  // OursCurrentWeapon. The difference between the two times is then what currentWeapon costs
  // beyond reading the variable _w.
  ArmedBenchUnit unit;
  script_loops::RunOurs(state, WeaponBenchState(),
                        "_w = \"RifleA\"; _n = 0; for \"_i\" from 1 to 100 do {if (_w == \"RifleA\") then "
                        "{_n = _n + 1}}; _n",
                        "100", kReads);
}
BENCHMARK(OursLoopWithoutTheReading)->Unit(benchmark::kMicrosecond);

void LuaCurrentWeapon(benchmark::State& state) {
  script_loops::LuaOptions options;
  options.setup = kLuaUnit;
  // RunLua compares this with the answer inside its timed loop on every run, while the script side
  // is checked once before timing.
  options.expected = kReads;
  script_loops::RunLua(state,
                       "local n = 0\n"
                       "for i = 1, 100 do if unit.weapons[unit.current].class == 'RifleA' then n = n + 1 end end\n"
                       "return n",
                       kReads, options);
}
BENCHMARK(LuaCurrentWeapon)->Unit(benchmark::kMicrosecond);

// The command is called once per run, but the rate is given per magazine listed. The timed work
// includes count, whose number is the answer checked.
void OursMagazines(benchmark::State& state) {
  ArmedBenchUnit unit;
  script_loops::RunOurs(state, WeaponBenchState(), "count magazines benchUnit", "20", kMagazines);
}
BENCHMARK(OursMagazines)->Unit(benchmark::kMicrosecond);

// The unit is built once by the set-up, while the list is a new table in each run. Returning its
// length mirrors the count in the script.
void LuaMagazines(benchmark::State& state) {
  script_loops::LuaOptions options;
  options.setup = kLuaUnit;
  options.expected = kMagazines;
  script_loops::RunLua(state,
                       "local listed = {}\n"
                       "for i = 1, #unit.magazines do\n"
                       "  local m = unit.magazines[i]\n"
                       "  if m.count > 0 then listed[#listed + 1] = m.class end\n"
                       "end\n"
                       "return #listed",
                       kMagazines, options);
}
BENCHMARK(LuaMagazines)->Unit(benchmark::kMicrosecond);

}  // namespace
