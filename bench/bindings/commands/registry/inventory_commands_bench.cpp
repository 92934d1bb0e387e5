// The inventory commands beside Lua 5.4 on the same amount of work.
// (1) itemsInInventory of a person carrying 100 items (a backpack in its
// slot holding 99 stones), beside a Lua loop that copies a table of 100
// entries into a new one. (2) 100 moveToGround then moveToInventory pairs
// of one stone, each through the inventory's authoritative move, beside
// Lua moving one entry out of a table and back 100 times.

#include <benchmark/benchmark.h>

// The entities tests' world stand-in is declared beside a test fixture.
#include <gtest/gtest.h>

#include <cctype>
#include <lua.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "bench/bindings/commands/registry/script_loops.h"
#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "entities/person_hands.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"
#include "game/inventory/person_inventory.h"
#include "tests/entities/entity_support.h"

namespace {

// Dresses a person with a backpack full of stones, then times listing everything carried and
// moving one stone to the ground and back, with Lua table work of the same size beside it.
// CarriedInventory installs global hooks and publishes the person and a stone as script variables,
// and its destructor takes them back. It must therefore stay alive while a script runs, and two
// must not overlap. The scripts and expected results repeat this count as plain digits, so they
// change together with it.
constexpr int kCarried = 100;

GameState& InventoryBenchState() {
  static const bool registered = [] {
    RegisterGameScriptCommands();
    return true;
  }();
  (void)registered;
  return GlobalGameState();
}

class BenchSlots final : public InventorySlotTable {
 public:
  // Ignores letter case, so "Back" and "back" both give 0. A null or unknown name gives -1.
  int32_t FindSlot(const char* name) const override {
    std::string lower(name != nullptr ? name : "");
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "back" ? 0 : -1;
  }
  const char* SlotName(int32_t id) const override { return id == 0 ? "Back" : ""; }
};

// Claims to be the server, so moves are decided locally, and drops every notice and command, which
// keeps network work out of the timing.
class SilentMoveNetwork final : public IInventoryMoveNetwork {
 public:
  bool IsServer() override { return true; }
  void OnLocationChange(const InventoryLocation&, const InventoryLocation&, const InventoryLocation&,
                        const InventoryLocation&) override {}
  void SendCommand(int32_t, const InventoryLocation&, const InventoryLocation&, const InventoryLocation&,
                   const InventoryLocation&) override {}
};

// The backpack's cargo of 10 by 10 holds 100 cells, so 99 stones of one cell each fit with one to
// spare. The slot name "Back" has to agree in the survivor's attachments, the backpack's
// inventorySlot and BenchSlots.
constexpr const char* kBenchConfig = R"(
class CfgVehicles {
  class Survivor { scope = 2; model = ""; attachments[] = {"Back"}; };
  class Backpack { scope = 2; model = ""; autoQuickbar = 0; inventorySlot = "Back"; itemSize[] = {2, 2}; itemsCargoSize[] = {10, 10}; };
  class Stone { scope = 2; model = ""; autoQuickbar = 0; itemSize[] = {1, 1}; };
};)";

// A survivor wearing a backpack with 99 stones, as "benchPerson", and one
// of the stones as "benchStone".
class CarriedInventory {
 public:
  // The hooks go in before the first entity is made, and the configuration is parsed before the
  // first Make, which reads its classes from there.
  CarriedInventory() {
    InstallEntityWorld(&world_);
    InstallInventorySlots(&slots_);
    InstallPersonHandsInventory(&hands_);
    InstallInventoryMoveNetwork(&network_);
    const std::string text = kBenchConfig;
    // The text is a named local declared ahead of the stream, so its bytes outlive the parsing.
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    config_.ParseStream(in);
    // Captures this, so the world's factory depends on this object staying at its address.
    world_.makeVehicle = [this](const char* className) -> Object* { return Make(className); };
    // The cast is valid because Make builds a Person for exactly this class name.
    person_ = static_cast<Person*>(Make("Survivor"));
    EntityAI* const bag = Make("Backpack");
    // The item is given a place on the ground before it is taken. The backpack comes before the
    // stones because it is the one class here that defines cargo space.
    Drop(*bag);
    TakeEntityAsOwned(*person_, *bag);
    // Starts at 1 because the backpack is the first of the 100 items; the loop adds 99 stones, and
    // stone_ ends up as the last of them.
    for (int i = 1; i < kCarried; ++i) {
      EntityAI* const stone = Make("Stone");
      Drop(*stone);
      TakeEntityAsOwned(*person_, *stone);
      stone_ = stone;
    }
    GameState& state = InventoryBenchState();
    state.VarSet("benchPerson", GameValueFromWorldObject(person_), false, false, &DefaultNamespace());
    state.VarSet("benchStone", GameValueFromWorldObject(stone_), false, false, &DefaultNamespace());
  }
  // Undoes the setup in dependency order: script variables first, then the entities, then the
  // types they were built on, and the global hooks last, so that they are still installed while
  // entities are destroyed.
  ~CarriedInventory() {
    GameState& state = InventoryBenchState();
    state.VarSet("benchPerson", GameValue(), false, false, &DefaultNamespace());
    state.VarSet("benchStone", GameValue(), false, false, &DefaultNamespace());
    made_.clear();
    types_.clear();
    // The bank keeps what it learnt of the test's classes past them.
    GVehicleTypeBank().ReleaseCache();
    InstallInventoryMoveNetwork(nullptr);
    InstallPersonHandsInventory(nullptr);
    InstallInventorySlots(nullptr);
    InstallEntityWorld(nullptr);
  }

 private:
  // Creates an entity of a configured class and returns a plain pointer, while made_ holds the
  // reference that keeps it alive. The class must exist in the configuration, as the lookup result
  // is used unchecked.
  EntityAI* Make(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    const std::string name = className;
    // The map lookup inserts an empty reference for a new name, and the block below fills it. All
    // 99 stones thus share one type that is loaded once.
    Ref<EntityAIType>& type = types_[name];
    if (!type) {
      type = name == "Survivor" ? Ref<EntityAIType>(new EntityAIType(entry))
                                : Ref<EntityAIType>(new InventoryItemType(entry));
      type->Load(entry, nullptr);
    }
    EntityAI* const made = name == "Survivor" ? static_cast<EntityAI*>(new Person(nullptr, type.Get(), CreationRecord{}))
                                              : new InventoryItem(type.Get());
    made->SetKind(ObjectKind::Vehicle);
    made_.emplace_back(made);
    return made;
  }
  // Describes a ground location for the item, with the identity matrix as its placement, and
  // enters the item there.
  static void Drop(EntityAI& item) {
    InventoryLocation ground;
    ground.SetGround(&item, kIdentityMatrix4);
    LocationAddEntity(ground);
  }

  WorldScriptObjects objects_;
  entities_test::RecordingEntityWorld world_;
  BenchSlots slots_;
  PersonInventory hands_;
  SilentMoveNetwork network_;
  ParamFile config_;
  std::map<std::string, Ref<EntityAIType>> types_;
  std::vector<Ref<EntityAI>> made_;
  // Plain pointers into entities held by made_; they are valid until the destructor clears that
  // list.
  Person* person_ = nullptr;
  EntityAI* stone_ = nullptr;
};

void OursItemsInInventory(benchmark::State& state) {
  CarriedInventory inventory;
  // The expected 100 is the backpack plus its 99 stones, so the person is not counted.
  script_loops::RunOurs(state, InventoryBenchState(), "count itemsInInventory benchPerson", "100", kCarried);
}
BENCHMARK(OursItemsInInventory)->Unit(benchmark::kMicrosecond);

void LuaCopyTable(benchmark::State& state) {
  script_loops::LuaOptions options;
  options.setup = "carried = {} for i = 1, 100 do carried[i] = {} end";
  options.expected = 100;
  script_loops::RunLua(state,
                       "local listed = {}\n"
                       "for i = 1, #carried do listed[#listed + 1] = carried[i] end\n"
                       "return #listed",
                       kCarried, options);
}
BENCHMARK(LuaCopyTable)->Unit(benchmark::kMicrosecond);

void OursGroundAndBack(benchmark::State& state) {
  CarriedInventory inventory;
  // Each of the 100 rounds counts two successful moves, so 200 means that none was refused. A
  // round ends with the stone back on the person, which leaves the same starting state for the
  // next run.
  script_loops::RunOurs(state, InventoryBenchState(),
                        "_n = 0; for \"_i\" from 1 to 100 do {"
                        "if (moveToGround benchStone) then {_n = _n + 1};"
                        "if (benchPerson moveToInventory benchStone) then {_n = _n + 1}}; _n",
                        "200", 2 * kCarried);
}
BENCHMARK(OursGroundAndBack)->Unit(benchmark::kMicrosecond);

void LuaOutAndBack(benchmark::State& state) {
  script_loops::LuaOptions options;
  // The bag goes from 99 entries to 98 and back in each round and the ground table ends empty, so
  // repeated runs do equal work.
  options.setup = "bag = {} for i = 1, 99 do bag[i] = {} end ground = {}";
  options.expected = 200;
  script_loops::RunLua(state,
                       "local n = 0\n"
                       "for i = 1, 100 do\n"
                       "  ground[#ground + 1] = table.remove(bag) n = n + 1\n"
                       "  bag[#bag + 1] = table.remove(ground) n = n + 1\n"
                       "end\n"
                       "return n",
                       2 * kCarried, options);
}
BENCHMARK(LuaOutAndBack)->Unit(benchmark::kMicrosecond);

}  // namespace
