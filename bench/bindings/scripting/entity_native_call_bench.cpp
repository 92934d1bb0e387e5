// A bound EntityAI native called from a script ("HasAttachment" of an
// entity on a small inventory) beside the script calling a plain global
// native that takes the same entity and item and asks the same operation:
// the binding through the entity's class should cost about what the
// global native path does. Each iteration is 1,000 calls made by a script
// loop.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bindings/scripting/game_script_folder.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/entity_inventory_natives.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/inventory_operations.h"
#include "bindings/scripting/quillon_api.h"
#include "src/script/vm/script_context.h"

namespace entity_native_call_bench {

constexpr int32_t kCallsPerIteration = 1000;

// Every entity has every item attached.
class AttachedEverything final : public game::InventoryOperations {
 public:
  bool HasAttachment(EntityAI&, EntityAI* item) override { return item != nullptr; }
};

void HasAttachmentOf(void** arguments, zrn::Variable* result) {
  EntityAI* const entity = game::EntityArgument(arguments, 0);
  game::ResultBool(result, entity != nullptr && game::Inventory().HasAttachment(
                                                    *entity, game::EntityArgument(arguments, 1)));
}

// The game scripts with an EntityAI class, two items made by the script
// under a construction record (the class is managed, as the native entity
// is, so that references to it are tracked), and the two loops.
class EntityCallBench {
 public:
  EntityCallBench() {
    game::InstallInventoryOperations(&inventory_);
    if (!folder_.Ready()) return;
    module_ = game::GetGameScriptModule();
    if (module_ == nullptr ||
        module_->RegisterInternal("HasAttachmentOf", &HasAttachmentOf) == nullptr)
      return;
    game::ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    {
      const game::ScriptConstructScope scope(params);
      module_->CallFunction("Make");
    }
    ready_ = Calls("Bound") == kCallsPerIteration && Calls("Global") == kCallsPerIteration;
  }
  ~EntityCallBench() {
    if (module_ != nullptr) module_->CallFunction("Forget");
    game::InstallInventoryOperations(nullptr);
  }
  bool Ready() const { return ready_; }
  int32_t Calls(const char* loop) {
    const zrn::Variable* const result =
        module_->CallFunction(loop, {zrn::ScriptArg(kCallsPerIteration)});
    return result != nullptr ? result->value.i : -1;
  }

 private:
  AttachedEverything inventory_;
  game_script_folder::GameScriptFolder folder_{
      {{"scripts/Game/game.c",
        "class CGame {}\n"
        "class Mission {}\n"
        "class Object : Managed {}\n"
        "class EntityAI extends Object { proto native bool HasAttachment(EntityAI item); }\n"
        "class InventoryItem extends EntityAI {}\n"
        "proto native bool HasAttachmentOf(EntityAI entity, EntityAI item);\n"
        "EntityAI g_Entity;\n"
        "EntityAI g_Item;\n"
        "void Make() { g_Entity = new InventoryItem(); g_Item = new InventoryItem(); }\n"
        "void Forget() { delete g_Entity; delete g_Item; }\n"
        "int Bound(int n)\n"
        "{\n"
        "\tint found = 0;\n"
        "\tfor (int i = 0; i < n; i++) { if (g_Entity.HasAttachment(g_Item)) found++; }\n"
        "\treturn found;\n"
        "}\n"
        "int Global(int n)\n"
        "{\n"
        "\tint found = 0;\n"
        "\tfor (int i = 0; i < n; i++) { if (HasAttachmentOf(g_Entity, g_Item)) found++; }\n"
        "\treturn found;\n"
        "}\n"
        "class BenchGame extends CGame {}\n"
        "CGame CreateGame() { return new BenchGame(); }\n"}}};
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  zrn::ScriptModule* module_ = nullptr;
  bool ready_ = false;
};

void BM_BoundEntityNativeFromScript(benchmark::State& state) {
  EntityCallBench bench;
  if (!bench.Ready()) return state.SkipWithError("the entities or the natives are not there");
  for (auto _ : state) benchmark::DoNotOptimize(bench.Calls("Bound"));
  state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}
BENCHMARK(BM_BoundEntityNativeFromScript);

void BM_GlobalNativeFromScript(benchmark::State& state) {
  EntityCallBench bench;
  if (!bench.Ready()) return state.SkipWithError("the entities or the natives are not there");
  for (auto _ : state) benchmark::DoNotOptimize(bench.Calls("Global"));
  state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}
BENCHMARK(BM_GlobalNativeFromScript);

}  // namespace entity_native_call_bench
