/*
 * Script calls arrive here as raw argument slots and become reads or writes of the world's profile
 * variables, of one process-wide player name, or a text built for an out argument. Profile
 * variables are reached through Profile(), asked again on every call because there may be no
 * world, and through Lowered(), so that names match whatever their case. The setters only call
 * VarSet; saving is a separate request that SaveProfile passes to the world. The player name goes
 * another way: SetScriptPlayerName keeps it in a static record and writes it to the user profile
 * itself.
 */
#include "bindings/scripting/profile_natives.h"

#include <cctype>
#include <cstring>
#include <optional>

#include "app/application_info.h"
#include "app/startup_options.h"
#include "app/user_folders.h"
#include "config/param_file.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_type.h"
#include "exprscript/game_value.h"
#include "bindings/scripting/shared_natives.h"
#include "missions/user_profile.h"
#include "src/script/classes/native_args.h"
#include "src/script/containers/container_instances.h"
#include "src/script/vm/script_context.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace game {

namespace {

using zrn::native_args::AssignText;
using zrn::native_args::Text;

// An unset name is what makes ScriptPlayerName fall back to the launch settings. The first
// SetScriptPlayerName sets both fields, and nothing clears them afterwards.
struct PlayerNameRecord {
  std::optional<std::string> name;
  bool changed = false;
};

PlayerNameRecord& PlayerName() {
  static PlayerNameRecord record;
  return record;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold for bytes above 127. The name must not be null.
std::string Lowered(const char* name) {
  std::string lowered = name;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

GameDataNamespace* Profile() {
  World* const world = GetWorld();
  return world != nullptr ? world->ProfileNamespace() : nullptr;
}

// Null stands both for a missing object and for one of another native kind, so callers need a
// single test. The tag comparison is what makes the static_cast valid.
zrn::BaseScriptedArray* TextArray(void** arguments, int n) {
  zrn::Instance* const array = zrn::native_args::Object(arguments, n);
  if (array == nullptr || array->NativeKindTag() != zrn::BaseScriptedArray::kKindTag) return nullptr;
  return static_cast<zrn::BaseScriptedArray*>(array);
}

// The texts of a static string array argument, as many as the caller's
// array declares.
std::vector<std::string_view> StaticTexts(void** arguments, uint32_t n) {
  // The views borrow the caller's characters and must be used up before the native returns.
  std::vector<std::string_view> texts;
  zrn::ScriptContext* const context = zrn::ScriptContext::Current();
  // The slot itself carries no length, so the element count has to come from the type the caller
  // passed. A plain string counts as a list of one.
  const zrn::Variable* const passed = context != nullptr ? context->GetNativeArgType(n) : nullptr;
  if (passed == nullptr || passed->Kind() != zrn::kKindString) return texts;
  if (!passed->IsStaticArray()) {
    texts.emplace_back(Text(arguments, static_cast<int>(n)));
    return texts;
  }
  void* storage = nullptr;
  if (arguments != nullptr && arguments[n] != nullptr) std::memcpy(&storage, arguments[n], sizeof storage);
  if (storage == nullptr) return texts;
  const auto* const words = static_cast<const char* const*>(storage);
  // A null element becomes an empty text instead of being skipped, so later ones keep their
  // numbers: with "a", null, "c" the format's %3 still gives "c".
  for (uint32_t i = 0; i < passed->ElementCount(); ++i) texts.emplace_back(words[i] != nullptr ? words[i] : "");
  return texts;
}

}  // namespace

// With the parameters "3" and "10", "%1 of %2" gives "3 of 10". In "%%1" the first sign is written
// and the second then reads as "%1", giving "%3"; in "100%%" the second sign ends the text and
// vanishes, giving "100%".
std::string FormatScriptText(std::string_view format, const std::vector<std::string_view>& params) {
  std::string out;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      if (out.size() >= kMaxFormattedLength) break;
      out += c;
      ++i;
      continue;
    }
    ++i;
    if (i < format.size() && format[i] == '%') {
      if (out.size() >= kMaxFormattedLength) break;
      out += '%';
      // The second sign starts the next escape.
      continue;
    }
    if (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])) != 0) {
      size_t k = 0;
      for (; i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])) != 0; ++i) {
        // Once k exceeds the parameter count it stops growing, so a long number cannot overflow,
        // yet its digits are still consumed. With two parameters "%123" stops at k = 12 and writes
        // nothing.
        if (k <= params.size()) k = k * 10 + static_cast<size_t>(format[i] - '0');
      }
      if (k >= 1 && k <= params.size()) {
        const std::string_view param = params[k - 1];
        // The subtraction cannot wrap, since no append takes the text past the limit. At 4090
        // characters the room is 5: a parameter of 9 gives its first 5 and ends the loop.
        const size_t room = kMaxFormattedLength - out.size();
        out.append(param.substr(0, room));
        if (param.size() > room) break;
      }
    }
    // Any other character after the sign is read normally.
  }
  return out;
}

// The reference is to the stored text itself, so a later SetScriptPlayerName can change what it
// shows; copy it to keep the old name.
const std::string& ScriptPlayerName() {
  PlayerNameRecord& record = PlayerName();
  if (!record.name) return TheLaunchSettings().playerName;
  return *record.name;
}

bool ScriptPlayerNameChanged() { return PlayerName().changed; }

void SetScriptPlayerName(std::string name) {
  // The default is put in before the filter runs, so it is filtered like a given name.
  if (name.empty()) name = GetDefaultPlayerName();
  SanitizeProfileName(name);
  PlayerNameRecord& record = PlayerName();
  record.name = name;
  record.changed = true;
  ParamFile profile;
  // The record is already set here, so the new name holds for this process even when the profile
  // does not parse. Parsing first also means the save starts from the profile's existing content,
  // not from an empty file.
  if (!ParseUserProfile(profile)) return;
  profile.Add("playerName", name.c_str());
  SaveToOwnFile(profile);
}

// The result is set to false first, so each early return reports failure; the out text is assigned
// only when a string was found.
void GetProfileString(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  ResultBool(result, false);
  if (!IsWritableTextArgument(self, "GetProfileString", 1)) return;
  const GameDataNamespace* const profile = Profile();
  GameValue value;
  if (profile == nullptr || !profile->VarGet(Lowered(Text(arguments, 0)).c_str(), value)) return;
  // Types are compared by the address of their type object. A variable of another type counts as
  // not found and is not converted.
  if (&value.GetType() != &GameString) return;
  AssignText(arguments, 1, value.GetString().CStr());
  ResultBool(result, true);
}

void GetProfileStringList(zrn::Instance*, void** arguments, zrn::Variable*) {
  zrn::BaseScriptedArray* const values = TextArray(arguments, 1);
  if (values == nullptr) return;
  // Emptied before the lookup, so an unknown name or a value that is no array leaves no old
  // entries behind.
  values->Clear();
  const GameDataNamespace* const profile = Profile();
  GameValue value;
  if (profile == nullptr || !profile->VarGet(Lowered(Text(arguments, 0)).c_str(), value)) return;
  if (&value.GetType() != &GameArray) return;
  const GameArrayType& elements = value.GetArray();
  for (int i = 0; i < elements.Size(); ++i) {
    if (&elements[i].GetType() != &GameString) continue;
    // The local string holds the characters while Insert reads them through the address of the
    // pointer.
    const RString text = elements[i].GetString();
    const char* const cell = text.CStr();
    values->Insert(&cell);
  }
}

void SetProfileString(zrn::Instance*, void** arguments, zrn::Variable*) {
  if (GameDataNamespace* const profile = Profile())
    profile->VarSet(Lowered(Text(arguments, 0)).c_str(), GameValue(Text(arguments, 1)), false);
}

void SetProfileStringList(zrn::Instance*, void** arguments, zrn::Variable*) {
  GameDataNamespace* const profile = Profile();
  zrn::BaseScriptedArray* const values = TextArray(arguments, 1);
  if (profile == nullptr) return;
  GameArrayType elements;
  // A missing or unsuitable array counts as zero elements, so the variable is then overwritten
  // with an empty list.
  const int32_t count = values != nullptr ? values->Count() : 0;
  zrn::ScriptContext* const context = zrn::ScriptContext::Current();
  for (int32_t i = 0; i < count; ++i) {
    // The element comes as the script's own copy of the text, ours to free.
    zrn::Variable cell;
    values->Get(cell, i);
    // The value has to be built from the text before FreeString gives it back. A null text is
    // stored as an empty one, which keeps the element positions.
    elements.Add(GameValue(cell.value.text != nullptr ? cell.value.text : ""));
    if (context != nullptr && cell.value.text != nullptr) context->FreeString(cell.value.text);
  }
  profile->VarSet(Lowered(Text(arguments, 0)).c_str(), GameValue(elements), false);
}

void SaveProfile(zrn::Instance*, void**, zrn::Variable*) {
  if (World* const world = GetWorld()) world->SaveProfileVariables();
}

void GetPlayerName(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (IsWritableTextArgument(self, "GetPlayerName", 0)) AssignText(arguments, 0, ScriptPlayerName());
}

void SetPlayerName(zrn::Instance*, void** arguments, zrn::Variable*) { SetScriptPlayerName(Text(arguments, 0)); }

void FormatString(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (!IsWritableTextArgument(self, "FormatString", 2)) return;
  // The whole text is built before argument 2 is written, so the output may be the same variable
  // as the format.
  AssignText(arguments, 2, FormatScriptText(Text(arguments, 0), StaticTexts(arguments, 1)));
}

void GetVersion(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (!IsWritableTextArgument(self, "GetVersion", 0)) return;
  const ApplicationInfoFunctions& info = ApplicationInfo();
  // A version text of "1.2" with build 345 gives "1.2.345".
  AssignText(arguments, 0, std::string(info.VersionText()) + "." + std::to_string(info.BuildNumber()));
}

void GetWorldName(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (IsWritableTextArgument(self, "GetWorldName", 0)) AssignText(arguments, 0, TheGameGlobals().worldName.CStr());
}

}  // namespace game
