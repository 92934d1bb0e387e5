/*
 * Answers script commands about keys and actions through one replaceable ScriptInput, and edits
 * the key list in the user profile. An action command turns a name into a row with FindAction and
 * asks the input for keys, name or value by that row; a negative row ends the command with an
 * empty answer or 0. The profile commands share no state between calls: each parses the profile
 * afresh, looks the key up without regard to case, and saves only after a change.
 */
#include "bindings/commands/handlers/input_commands.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

#include "banks/stringtable/stringtable_set.h"
#include "config/param_entry.h"
#include "config/param_array.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "missions/user_profile.h"

namespace input_commands {
namespace {

// Borrowed, not owned: whoever installs an input must keep it alive until another one, or null, is
// installed.
ScriptInput* installedInput = nullptr;

constexpr const char* kActiveKeys = "activeKeys";

// The actions whose values are three times the input's.
constexpr const char* kScaledActions[] = {
    "AimRight",          "AimLeft",           "AimUp",           "AimDown",
    "CarRight",          "CarLeft",           "HeliForward",     "HeliBack",
    "HeliCyclicLeft",    "HeliCyclicRight",   "AirBankLeft",     "AirBankRight",
    "HeliLeft",          "HeliRight",         "HeliCyclicForward", "HeliCyclicBack",
    "HeliCollectiveRaise", "HeliCollectiveLower", "AimHeadRight", "AimHeadLeft",
    "AimHeadUp",         "AimHeadDown",       "CarAimRight",     "CarAimLeft",
    "CarAimUp",          "CarAimDown",        "SeagullForward",  "SeagullBack",
};
constexpr float kScaledActionFactor = 3.0f;

// Ignores case, as the action lookup does, so "aimup" is scaled just like "AimUp".
bool IsScaledAction(const char* name) {
  return std::any_of(std::begin(kScaledActions), std::end(kScaledActions),
                     [name](const char* scaled) { return strcasecmp(scaled, name) == 0; });
}

// The action and the number of keys the key-name commands take: a STRING
// (all keys) or [action, maxKeys]. False after a DIM or TYPE error.
bool ReadKeyNamesOperand(GameState& state, const GameValue& operand, RString& action, int32_t& limit) {
  // INT32_MAX stands for no limit, so the plain string form needs no separate path in FirstKeys.
  if (operand.GetType() == GameString) {
    action = operand.GetString();
    limit = INT32_MAX;
    return true;
  }
  const GameArrayType& elements = operand.GetArray();
  if (!CheckArraySize(state, elements, 2) || !CheckType(state, elements[0], GameString) ||
      !CheckType(state, elements[1], GameScalar))
    return false;
  action = elements[0].GetString();
  // Zero or a negative count is no error here; FirstKeys answers it with no keys.
  limit = RoundToInt(elements[1].GetScalar());
  return true;
}

// The first `limit` keys of the action; none for an unlisted one.
std::vector<int32_t> FirstKeys(const RString& action, int32_t limit) {
  ScriptInput& input = TheScriptInput();
  const int32_t row = input.FindAction(action.CStr());
  // The limit must be tested before the cast below: -1 as size_t would be a huge number and let
  // every key through.
  if (row < 0 || limit <= 0) return {};
  std::vector<int32_t> keys = input.ActionKeys(row);
  // Only ever shortens: with three keys a limit of 2 keeps the first two, while a limit of 5 keeps
  // all three.
  if (keys.size() > static_cast<size_t>(limit)) keys.resize(static_cast<size_t>(limit));
  return keys;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The profile's "activeKeys" array, read; false when the profile cannot be
// read (then nothing may be written back).
bool ReadProfile(ParamFile& profile) { return ParseUserProfile(profile); }

// The index of the first element equal to the key in any case; -1.
int FindKey(const ParamEntry& keys, const RString& key) {
  const int count = keys.GetSize();
  for (int i = 0; i < count; ++i) {
    if (strcasecmp(keys.GetItem(i).GetValueRaw().CStr(), key.CStr()) == 0) return i;
  }
  return -1;
}

// A missing entry and an entry that is no array both give null, so readers see no keys in either
// case. ActivateKey looks the entry up itself because it has to tell the two apart.
ParamEntryPtr ActiveKeysOf(const ParamFile& profile) {
  const ParamEntryPtr keys = profile.FindEntryNoInheritance(kActiveKeys);
  return keys && keys->IsArray() ? keys : ParamEntryPtr();
}

void ReportCursorDroppedOnce() {
  static std::atomic<bool> reported{false};
  // The plain load spares later calls an atomic write. The exchange settles a race: only the
  // caller that gets false back goes on to report.
  if (reported.load(std::memory_order_relaxed) || reported.exchange(true)) return;
  LstF("setMousePosition: this server has no input devices; the cursor is not moved");
}

}  // namespace
}  // namespace input_commands

using namespace input_commands;

// With -1 for every name, the action commands stop before they use a row.
int32_t ScriptInput::FindAction(const char*) { return -1; }

void ScriptInput::SetCursorPosition(int32_t, int32_t) { ReportCursorDroppedOnce(); }

ScriptInput& TheScriptInput() {
  // Built on first use and shared by all callers while nothing is installed.
  static ScriptInput idle;
  return installedInput != nullptr ? *installedInput : idle;
}

ScriptInput* InstallScriptInput(ScriptInput* input) {
  // Handing back the previous pointer lets a caller put it back when its own input goes away.
  ScriptInput* const previous = installedInput;
  installedInput = input;
  return previous;
}

GameValue ActionKeys(GameState*, const GameValue& action) {
  GameArrayType codes;
  for (const int32_t code : FirstKeys(action.GetString(), INT32_MAX)) codes.Add(GameValue(static_cast<float>(code)));
  return GameValue(codes);
}

GameValue ActionKeysNames(GameState* state, const GameValue& operand) {
  RString action;
  int32_t limit = 0;
  if (!ReadKeyNamesOperand(*state, operand, action, limit)) return {};
  const std::vector<int32_t> keys = FirstKeys(action, limit);
  // Covers an unlisted action, an action without keys and a limit below 1 alike.
  if (keys.empty()) return GameValue("");
  ScriptInput& input = TheScriptInput();
  const std::string separator = std::string(" ") + LocalizeStringByName("STR_OR").CStr() + " ";
  std::string names;
  // Keys named W and Up, with "or" as the localized word, give "W" or "Up", the quotes included.
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) names += separator;
    names += Quoted(input.KeyName(keys[i]));
  }
  return GameValue(RString(names.c_str()));
}

GameValue ActionKeysNamesArray(GameState* state, const GameValue& operand) {
  RString action;
  int32_t limit = 0;
  if (!ReadKeyNamesOperand(*state, operand, action, limit)) return {};
  ScriptInput& input = TheScriptInput();
  GameArrayType names;
  for (const int32_t code : FirstKeys(action, limit)) names.Add(GameValue(RString(input.KeyName(code).c_str())));
  return GameValue(names);
}

GameValue ActionName(GameState*, const GameValue& action) {
  ScriptInput& input = TheScriptInput();
  const int32_t row = input.FindAction(action.GetString().CStr());
  if (row < 0) return GameValue("");
  return GameValue(LocalizeStringByName(input.ActionNameKey(row).c_str()));
}

GameValue ScriptInputAction(GameState*, const GameValue& action) {
  ScriptInput& input = TheScriptInput();
  const RString name = action.GetString();
  const int32_t row = input.FindAction(name.CStr());
  if (row < 0) return GameValue(0.0f);
  const float value = input.ActionValue(row);
  // For AimUp an input value of 0.5 is answered as 1.5; an action outside the list keeps 0.5.
  return GameValue(IsScaledAction(name.CStr()) ? value * kScaledActionFactor : value);
}

GameValue KeyName(GameState*, const GameValue& code) {
  const std::string name = TheScriptInput().KeyName(RoundToInt(code.GetScalar()));
  // A key without a name still gets its quotes, so the answer is then two quote characters and not
  // an empty string.
  return GameValue(RString(Quoted(name).c_str()));
}

GameValue ReversedMouseY(GameState*) { return GameValue(TheScriptInput().ReversedMouseY()); }

GameValue SetMousePosition(GameState* state, const GameValue& position) {
  const GameArrayType& elements = position.GetArray();
  if (!CheckArraySize(*state, elements, 2) || !CheckType(*state, elements[0], GameScalar) ||
      !CheckType(*state, elements[1], GameScalar))
    return {};
  const float x = elements[0].GetScalar();
  const float y = elements[1].GetScalar();
  // Tested before the arithmetic, since NaN and infinity have no pixel to round to.
  if (!std::isfinite(x) || !std::isfinite(y)) {
    state->SetError(EvalGen);
    return {};
  }
  ScriptInput& input = TheScriptInput();
  const ScriptUiArea area = input.UiArea();
  const ScriptScreenSize screen = input.ScreenSize();
  // x runs across the UI area, not the screen. With a width of 1920 and an area from 0.25 to 0.75,
  // x = 0.1 gives 1920 * (0.25 + 0.1 * 0.5) = 576. Nothing is clamped, so x = 1.5 gives 1920,
  // beyond the area's right edge.
  const float px = static_cast<float>(screen.width) * (area.left + x * (area.right - area.left));
  const float py = static_cast<float>(screen.height) * (area.top + y * (area.bottom - area.top));
  input.SetCursorPosition(RoundToInt(px), RoundToInt(py));
  return {};
}

GameValue IsKeyActive(GameState*, const GameValue& key) {
  ParamFile profile;
  if (!ReadProfile(profile)) return GameValue(false);
  const ParamEntryPtr keys = ActiveKeysOf(profile);
  return GameValue(keys && FindKey(*keys, key.GetString()) >= 0);
}

GameValue ActivateKey(GameState*, const GameValue& key) {
  const RString name = key.GetString();
  // Refused before the profile is parsed; a key of exactly 256 bytes still passes.
  if (name.GetLength() > kLongestActiveKey) {
    LstF("activateKey: a key of %d bytes is longer than %d, refused", static_cast<int>(name.GetLength()),
         static_cast<int>(kLongestActiveKey));
    return {};
  }
  ParamFile profile;
  if (!ReadProfile(profile)) return {};
  ParamEntryPtr keys = profile.FindEntryNoInheritance(kActiveKeys);
  if (keys && !keys->IsArray()) {
    LstF("activateKey: the profile's %s is no array, left as it is", kActiveKeys);
    return {};
  }
  // Comes before the limit test, so a key that is already listed in a full array is a quiet
  // success and not a reported refusal.
  if (keys && FindKey(*keys, name) >= 0) return {};
  if (keys && keys->GetSize() >= kMostActiveKeys) {
    LstF("activateKey: the profile keeps %d keys already, %s refused", kMostActiveKeys, name.CStr());
    return {};
  }
  // The array is made only once the key is accepted, so a refused key leaves no empty array
  // behind.
  if (!keys) keys = profile.AddArray(kActiveKeys);
  keys->AddValue(name.CStr());
  SaveToOwnFile(profile);
  return {};
}

GameValue DeActivateKey(GameState*, const GameValue& key) {
  ParamFile profile;
  if (!ReadProfile(profile)) return {};
  const ParamEntryPtr keys = ActiveKeysOf(profile);
  if (!keys) return {};
  const int found = FindKey(*keys, key.GetString());
  if (found < 0) return {};
  // One deletion is enough for keys added by ActivateKey, which adds no second match.
  keys->DeleteValue(found);
  SaveToOwnFile(profile);
  return {};
}
