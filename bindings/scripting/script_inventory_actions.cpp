/*
 * Turns a request's offered actions and recipes into script objects and later takes them back.
 * BuildActions makes the array, fills it with held actions and records both in made_;
 * ReleaseActions finds that record by the array's address and undoes it. Records still in made_ at
 * destruction are released then.
 */
#include "bindings/scripting/script_inventory_actions.h"

#include <algorithm>
#include <cstdint>

#include "entities/entity.h"
#include "bindings/scripting/native_objects.h"
#include "bindings/scripting/quillon_api.h"
#include "src/script/containers/container_instances.h"
#include "src/script/containers/container_variants.h"
#include "src/script/vm/script_context.h"

namespace game {

ScriptInventoryActions::~ScriptInventoryActions() {
  for (Made& made : made_) Release(made);
}

zrn::Instance* ScriptInventoryActions::BuildActions(const InventoryActionsRequest& request) {
  zrn::ScriptModule* const module = GetGameScriptModule();
  zrn::ScriptContext* const context = module != nullptr ? module->Context() : nullptr;
  if (context == nullptr) return nullptr;
  zrn::Class* const actionClass = module->FindClass("Action", false);
  zrn::Class* const arrayClass =
      actionClass != nullptr ? zrn::MakeBuiltinContainerClass(*context, "array<Action>") : nullptr;
  if (arrayClass == nullptr) return nullptr;
  zrn::Instance* const array = context->CreateClassInstance(*arrayClass, true);
  if (array == nullptr) return nullptr;
  // The insertion below casts to the native array without a check, so an instance of another kind
  // is given back here.
  if (array->NativeKindTag() != zrn::BaseScriptedArray::kKindTag) {
    array->Release();
    return nullptr;
  }
  Made made;
  made.array = array;
  const auto add = [&](int32_t type, Ref<::Action> record) {
    zrn::Instance* const instance = context->CreateClassInstance(*actionClass, true);
    auto* const action = dynamic_cast<ActionNative*>(instance);
    // An instance that is not an ActionNative is given back and skipped, so the array can end up
    // shorter than the request.
    if (action == nullptr) {
      if (instance != nullptr) instance->Release();
      return;
    }
    action->type = type;
    action->record = std::move(record);
    action->Hold();
    made.actions.push_back(action);
    zrn::Instance* const element = action;
    static_cast<zrn::BaseScriptedArray*>(array)->Insert(&element);
  };
  for (const InventoryActionsRequest::Action& offered : request.actions) add(offered.type, offered.record);
  for (const std::string& recipe : request.recipes) {
    add(action_type::kCrafting, new ActionCrafting(request.entity, RString(recipe.c_str()), request.second));
  }
  made_.push_back(std::move(made));
  return array;
}

void ScriptInventoryActions::ReleaseActions(zrn::Instance* actions) {
  const auto found =
      std::find_if(made_.begin(), made_.end(), [&](const Made& made) { return made.array == actions; });
  if (found == made_.end()) return;
  Made made = std::move(*found);
  // The record leaves the list before anything is released, so a second call for the same array
  // finds nothing.
  made_.erase(found);
  Release(made);
}

void ScriptInventoryActions::Release(Made& made) {
  // The array goes first: the holds taken in BuildActions keep the action pointers usable until
  // GiveBackHold.
  made.array->Release();
  made.array = nullptr;
  for (ActionNative* action : made.actions) action->GiveBackHold();
  made.actions.clear();
}

}  // namespace game
