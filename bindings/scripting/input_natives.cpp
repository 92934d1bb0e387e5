/*
 * Lets scripts read and change the process's input state: focus, action groups, key bindings,
 * blocked keys and profiles. Every native passes through InputOf first, which either yields the
 * input object or has already stored a neutral result, so a native can simply return on null.
 * Bindings come from one of two tables, chosen anew on each call by whether character controls are
 * on, and edits go straight into that live table. Texts and arrays come back through the script's
 * own arguments, which are checked before they are written.
 */
#include "bindings/scripting/input_natives.h"

#include <span>
#include <vector>

#include "bindings/scripting/config_arrays.h"
#include "bindings/scripting/native_arguments.h"
#include "bindings/scripting/options_menu_natives.h"
#include "bindings/scripting/shared_natives.h"
#include "input/input.h"
#include "input/key_names.h"
#include "src/script/classes/native_args.h"
#include "src/script/containers/container_instances.h"

namespace game {

namespace input_natives {

using zrn::native_args::Int;

// The input object behind the scripts' input global; without either the
// neutral answer, with the stand-in's report for a receiver of its own.
Input* InputOf(zrn::Instance* self, zrn::Variable* result) {
  Input* const input = TheInput();
  if (dynamic_cast<InputObject*>(self) == nullptr || input == nullptr) {
    // Only a receiver of the wrong class is reported; a missing input object gives the neutral
    // answer silently. Both store that answer here, so a caller must not write the result after a
    // null return.
    if (dynamic_cast<InputObject*>(self) == nullptr) ReportStandIn(StandInFamily::kInput);
    StoreNeutral(result);
    return nullptr;
  }
  return input;
}

// The caller's array<int> of argument n, else null.
zrn::BaseScriptedArray* IntArray(void** arguments, int n) {
  return ArrayArgument(arguments, n, ArrayElements::kInt);
}

void FillIntArray(zrn::BaseScriptedArray& array, std::span<const InputKey> keys) {
  array.Clear();
  for (const InputKey key : keys) {
    const int32_t value = static_cast<int32_t>(key);
    array.Insert(&value);
  }
}

// Points into the input's own group list, so the pointer is for use within the call and must not
// outlive a change to that list. A negative or too large index gives null, and each caller decides
// what that means to the script.
const UserActionGroup* GroupAt(const Input& input, int32_t index) {
  const std::vector<UserActionGroup>& groups = input.ActionGroups();
  return index >= 0 && static_cast<size_t>(index) < groups.size()
             ? &groups[static_cast<size_t>(index)]
             : nullptr;
}

// Returns the live table, not a copy: NativeInputSetActionKeys changes the bindings through it.
// Callers index it with the action number, so they must pass IsUserAction first.
ActionBindings& ChosenBindings(Input& input) {
  return input.CharacterControls() ? input.CharacterBindings() : input.CustomBindings();
}

// Follows the same switch as ChosenBindings but asks the key profiles, so edits made to the live
// bindings are not read here.
ActionBinding DefaultBinding(const Input& input, int32_t action) {
  return input.CharacterControls() ? input.Profiles().GetNewPresetBinding(action)
                                   : input.Profiles().GetCurrentBinding(action);
}

void WriteDefaultKeys(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  Input* const input = InputOf(self, result);
  zrn::BaseScriptedArray* const out = IntArray(arguments, 1);
  const int32_t action = Int(arguments, 0);
  // An unknown action leaves the script's array as it was, whereas NativeInputGetActionKeys
  // empties it in that case.
  if (input == nullptr || out == nullptr || !IsUserAction(action)) return;
  FillIntArray(*out, DefaultBinding(*input, action).keys);
}

}  // namespace input_natives

using input_natives::InputOf;
using input_natives::IntArray;
using zrn::native_args::Int;

void NativeInputChangeGameFocus(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (Input* const input = InputOf(self, result))
    input->ChangeGameFocus(Int(arguments, 0), Int(arguments, 1));
}
void NativeInputResetGameFocus(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (Input* const input = InputOf(self, result)) input->ResetGameFocus(Int(arguments, 0));
}
void NativeInputHasGameFocus(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (Input* const input = InputOf(self, result))
    ResultBool(result, input->HasGameFocus(Int(arguments, 0)));
}

void NativeInputGetActionGroupsCount(zrn::Instance* self, void**, zrn::Variable* result) {
  if (Input* const input = InputOf(self, result))
    zrn::native_args::ResultInt(result, static_cast<int32_t>(input->ActionGroups().size()));
}
void NativeInputGetActionGroupSize(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  Input* const input = InputOf(self, result);
  if (input == nullptr) return;
  const UserActionGroup* const group = input_natives::GroupAt(*input, Int(arguments, 0));
  // The neutral result from InputOf covers only a missing input; an unknown group has to be
  // answered here, with size 0.
  zrn::native_args::ResultInt(result,
                              group != nullptr ? static_cast<int32_t>(group->actions.size()) : 0);
}
void NativeInputGetActionGroupName(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  Input* const input = InputOf(self, result);
  if (input == nullptr || !IsWritableTextArgument(self, "GetActionGroupName", 1)) return;
  const UserActionGroup* const group = input_natives::GroupAt(*input, Int(arguments, 0));
  // An unknown group overwrites the script's string with an empty one, so no name from an earlier
  // call remains in it.
  zrn::native_args::AssignText(arguments, 1, group != nullptr ? group->name : std::string());
}
void NativeInputGetActionGroupItems(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  Input* const input = InputOf(self, result);
  zrn::BaseScriptedArray* const out = IntArray(arguments, 1);
  if (input == nullptr || out == nullptr) return;
  // Cleared before the group is looked up, so an unknown group gives an empty array and not the
  // items of an earlier call.
  out->Clear();
  if (const UserActionGroup* const group = input_natives::GroupAt(*input, Int(arguments, 0))) {
    for (const int32_t action : group->actions) out->Insert(&action);
  }
}

void NativeInputGetActionDesc(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const int32_t action = Int(arguments, 0);
  // InputOf stands first in the condition so that the neutral result is stored even when the
  // action or the text argument is then refused.
  if (InputOf(self, result) == nullptr || !IsUserAction(action) ||
      !IsWritableTextArgument(self, "GetActionDesc", 1))
    return;
  zrn::native_args::AssignText(arguments, 1, GetUserActionDescription(action).CStr());
}
void NativeInputGetActionKeys(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  Input* const input = InputOf(self, result);
  zrn::BaseScriptedArray* const out = IntArray(arguments, 1);
  const int32_t action = Int(arguments, 0);
  if (input == nullptr || out == nullptr) return;
  // This test guards the table index below. An unknown action still empties the array, so the
  // script sees no keys for it.
  if (!IsUserAction(action)) {
    out->Clear();
    return;
  }
  input_natives::FillIntArray(
      *out, input_natives::ChosenBindings(*input)[static_cast<size_t>(action)].keys);
}
void NativeInputGetActionDefaultKeys(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  input_natives::WriteDefaultKeys(self, arguments, result);
}
void NativeInputSetActionKeys(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  Input* const input = InputOf(self, result);
  zrn::BaseScriptedArray* const keys = IntArray(arguments, 1);
  const int32_t action = Int(arguments, 0);
  if (input == nullptr || keys == nullptr || !IsUserAction(action)) return;
  std::vector<InputKey>& bound =
      input_natives::ChosenBindings(*input)[static_cast<size_t>(action)].keys;
  // The reference leads into the live table, so the old keys are gone from here on. An empty
  // script array thus unbinds the action.
  bound.clear();
  const int32_t count = keys->Count();
  // Keys beyond kMaxBindingKeys are dropped without notice and the first ones win: under a limit
  // of 2, an array of 5, 6, 7 would bind 5 and 6.
  for (int32_t i = 0; i < count && bound.size() < kMaxBindingKeys; ++i) {
    // A fresh variable for each element, so nothing carries over from the one before. Its int is
    // taken as a key code without a range check.
    zrn::Variable cell;
    keys->Get(cell, i);
    bound.push_back(static_cast<InputKey>(cell.value.i));
  }
}
void NativeInputGetActionKeyName(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (InputOf(self, result) == nullptr || !IsWritableTextArgument(self, "GetActionKeyName", 1))
    return;
  zrn::native_args::AssignText(arguments, 1, GetKeyName(static_cast<InputKey>(Int(arguments, 0))));
}
void NativeInputGetActionsCount(zrn::Instance* self, void**, zrn::Variable* result) {
  if (InputOf(self, result) != nullptr) zrn::native_args::ResultInt(result, kUserActionCount);
}
void NativeInputGetSpecialKeys(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  Input* const input = InputOf(self, result);
  zrn::BaseScriptedArray* const out = IntArray(arguments, 0);
  if (input == nullptr || out == nullptr) return;
  out->Clear();
  for (const InputKey key : SpecialKeys()) {
    // Keys that are not available on this input at the moment are left out, so the length of the
    // array can differ between calls.
    if (!IsSpecialKeyAvailable(*input, key)) continue;
    const int32_t value = static_cast<int32_t>(key);
    out->Insert(&value);
  }
}
void NativeInputIsKeyReserved(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  // Only key code 1 counts as reserved; every other code answers false.
  if (InputOf(self, result) != nullptr) ResultBool(result, Int(arguments, 0) == 1);
}
void NativeInputSeparateComboAndKey(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (InputOf(self, result) == nullptr) return;
  const ComboKeys keys = Input::SplitComboKey(static_cast<InputKey>(Int(arguments, 0)));
  // The two halves are written independently: an out argument of the wrong kind loses its own
  // half, while the other is still delivered.
  if (IsOutArgument(self, "SeparateComboAndKey", 1, zrn::kKindInt)) {
    if (int32_t* const modifier = zrn::native_args::OutInt(arguments, 1))
      *modifier = static_cast<int32_t>(keys.modifier);
  }
  if (IsOutArgument(self, "SeparateComboAndKey", 2, zrn::kKindInt)) {
    if (int32_t* const main = zrn::native_args::OutInt(arguments, 2))
      *main = static_cast<int32_t>(keys.main);
  }
}
void NativeInputIsActionGroupCollision(zrn::Instance* self, void** arguments,
                                       zrn::Variable* result) {
  if (Input* const input = InputOf(self, result))
    ResultBool(result, input->ConflictGroups().Collide(Int(arguments, 0), Int(arguments, 1)));
}
void NativeInputBlockInput(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (Input* const input = InputOf(self, result))
    input->BlockKey(static_cast<InputKey>(Int(arguments, 0)));
}
void NativeInputDisableKey(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (Input* const input = InputOf(self, result))
    input->DisableKey(static_cast<InputKey>(Int(arguments, 0)));
}

void NativeInputGetCurrentProfile(zrn::Instance* self, void**, zrn::Variable* result) {
  if (Input* const input = InputOf(self, result))
    zrn::native_args::ResultInt(result, input->Profiles().Current());
}
void NativeInputGetProfileName(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  Input* const input = InputOf(self, result);
  if (input == nullptr || !IsWritableTextArgument(self, "GetProfileName", 1)) return;
  // An unknown profile leaves the script's string untouched, unlike the group name, which becomes
  // empty.
  if (const KeyProfile* const profile = input->Profiles().GetProfile(Int(arguments, 0)))
    zrn::native_args::AssignText(arguments, 1, profile->DisplayName());
}
// The profiles are collected anew on each call, for the control mode now in force, so the count
// can change when character controls are switched.
void NativeInputGetProfilesCount(zrn::Instance* self, void**, zrn::Variable* result) {
  if (Input* const input = InputOf(self, result))
    zrn::native_args::ResultInt(
        result,
        static_cast<int32_t>(input->Profiles().CollectProfiles(input->CharacterControls()).size()));
}
void NativeInputSetProfile(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  // The script gets SelectByIndex's own answer, so an index it refuses can be told from a profile
  // that was selected.
  if (Input* const input = InputOf(self, result))
    ResultBool(result, input->Profiles().SelectByIndex(Int(arguments, 0)));
}
void NativeInputGetSpecialKeyPressed(zrn::Instance* self, void**, zrn::Variable* result) {
  if (Input* const input = InputOf(self, result))
    zrn::native_args::ResultInt(result, GetSpecialKeyPressed(*input));
}

}  // namespace game
