/*
 * Turns the class members of a type's "UserActions" into records, in configuration order. Each
 * record takes its texts and flags from the configuration, its condition compiled through the
 * global game state, and its memory point and components from the model. Slot and shortcut names
 * are resolved to numbers at read time, so an input hook installed later does not change records
 * already read.
 */
#include "entities/type_user_actions.h"

#include <atomic>

#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "entities/entity_events.h"
#include "entities/entity_world.h"
#include "entities/proxy_types.h"
#include "exprscript/game_state.h"
#include "models/lod_shape.h"
#include "models/shape.h"

namespace type_user_actions {
namespace {

// Stored with release and loaded with acquire, so a reader that sees the hook also sees what its
// installer wrote before.
std::atomic<InputActionIndexHook> gInputActionIndex{nullptr};

RString OptionalText(const ParamEntry& owner, const char* name, const RString& fallback = RString()) {
  const ParamEntryPtr entry = owner.FindEntry(name);
  return entry && !entry->IsClass() ? entry->GetValueString() : fallback;
}

float OptionalFloat(const ParamEntry& owner, const char* name, float fallback) {
  const ParamEntryPtr entry = owner.FindEntry(name);
  return entry && !entry->IsClass() ? entry->GetFloat() : fallback;
}

bool OptionalBool(const ParamEntry& owner, const char* name) {
  const ParamEntryPtr entry = owner.FindEntry(name);
  return entry && !entry->IsClass() && entry->GetBool();
}

// Leaves the compiled list empty both for an empty condition and for one that fails; the
// condition's text is kept and tells the two apart.
void CompileCondition(TypeUserAction& action, const ParamEntry& owner) {
  action.compiledCondition.Clear();
  if (action.condition.IsEmpty()) return;
  GameState& state = GlobalGameState();
  const SourceDoc doc(action.condition);
  SourceDocPos position(doc);
  state.CompileExpression(doc, position, action.compiledCondition, CurrentEntityWorld().GetMissionNamespace());
  if (state.GetLastErrorCode() != EvalOK) {
    // A condition that does not compile offers nothing.
    LstF("%s: condition does not compile: %s", owner.GetContext().CStr(), state.GetLastErrorText().CStr());
    action.compiledCondition.Clear();
    // The game state is shared, so the error is reset here and does not linger for later users of
    // that state.
    state.SetError(EvalOK);
  }
}

// Gives -1 without a model, a name or a memory level.
int32_t MemoryPoint(const LODShape* model, const RString& name) {
  if (model == nullptr || name.IsEmpty() || model->memoryLevel < 0) return -1;
  const Shape* const memory = model->LevelShape(model->memoryLevel);
  return memory != nullptr ? memory->PointIndex(name.CStr()) : -1;
}

}  // namespace
}  // namespace type_user_actions

void InstallInputActionIndexHook(InputActionIndexHook hook) {
  type_user_actions::gInputActionIndex.store(hook, std::memory_order_release);
}

std::vector<TypeUserAction> ReadTypeUserActions(const ParamEntry& typeClass, const LODShape* model) {
  namespace tua = type_user_actions;
  std::vector<TypeUserAction> actions;
  const ParamEntryPtr list = typeClass.FindEntry("UserActions");
  if (!list || !list->IsClass()) return actions;
  const int count = list->GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr member = list->GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    // Tested after members that are not classes are skipped, so those do not use up the limit.
    if (actions.size() >= static_cast<size_t>(kMaxEntityScriptRecords)) {
      LstF("%s: at most %d user actions, the rest left out", list->GetContext().CStr(), kMaxEntityScriptRecords);
      break;
    }
    const ParamEntry& entry = *member;
    // The reference stays valid for this pass of the loop, as the vector grows only here.
    TypeUserAction& action = actions.emplace_back();
    action.name = entry.GetName();
    action.displayName = entry.GetEntry("displayName")->GetValueString();
    action.radius = tua::OptionalFloat(entry, "radius", 2.0f);
    action.condition = entry.GetEntry("condition")->GetValueString();
    tua::CompileCondition(action, entry);
    action.statement = entry.GetEntry("statement")->GetValueString();
    action.onlyForPlayer = entry.GetEntry("onlyForPlayer")->GetBool();
    if (const RString slot = tua::OptionalText(entry, "slot"); !slot.IsEmpty())
      action.slot = CurrentInventorySlots().FindSlot(slot.CStr());
    // Without a model the components stay empty even when a selection is named.
    if (const RString component = tua::OptionalText(entry, "component"); !component.IsEmpty() && model != nullptr) {
      AutoArray<int32_t> found;
      model->ViewComponentsInSelection(found, component.CStr());
      action.components.assign(found.begin(), found.end());
    }
    action.position = tua::MemoryPoint(model, tua::OptionalText(entry, "position"));
    // Falls back to displayName, which therefore has to be read first.
    action.displayNameDefault = tua::OptionalText(entry, "displayNameDefault", action.displayName);
    action.priority = tua::OptionalFloat(entry, "priority", 0.0f);
    action.showWindow = tua::OptionalBool(entry, "showWindow");
    action.showInHands = tua::OptionalBool(entry, "showInHands");
    action.hideOnUse = tua::OptionalBool(entry, "hideOnUse");
    if (const RString shortcut = tua::OptionalText(entry, "shortcut"); !shortcut.IsEmpty()) {
      const InputActionIndexHook hook = tua::gInputActionIndex.load(std::memory_order_acquire);
      const int32_t index = hook != nullptr ? hook(shortcut.CStr()) : -1;
      // No hook and a negative answer both end as 0, so a shortcut the hook places at index 0
      // looks the same as an unknown one.
      action.shortcut = index >= 0 ? index : 0;
    }
  }
  return actions;
}
