/*
 * Answers script queries on configuration trees by wrapping entries as CONFIG values. Scripts
 * start from one of the two roots, walk to members by name, index or base class, and then test or
 * read the entry they reached. The handlers unwrap their operand through EntryOf, which gives a
 * null entry for anything unusable, so each one checks for null before touching the entry. Array
 * entries are converted recursively into script arrays, with a limit on nesting.
 */
#include "bindings/commands/handlers/config_commands.h"

#include <utility>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "bindings/commands/values/mission_description.h"

namespace {

// The entry of a CONFIG value; null for the null config.
ParamEntryPtr EntryOf(const GameValue& value) {
  // The type test must come before the cast below, which is unchecked.
  if (value.IsNilOrEmpty() || value.GetType() != GameConfig) return ParamEntryPtr();
  return static_cast<const GameDataConfig*>(value.GetData())->GetEntry();
}

GameValue NullConfig() {
  return GameValueExt(ParamEntryPtr());
}

GameValue RootOf(ParamFile& file) {
  // The file is both the entry and its own owner, as a root has no class above it.
  return GameValueExt(ParamEntryPtr(&file, &file));
}

// Converts the items of one array level; the depth is that of the array
// being converted (1 for the entry itself).
class ArrayConversion {
 public:
  // Reads from the nested array when there is one and otherwise from the entry, so the entry may
  // be null only when nested isn't. Items that can't be converted become nil in their own slot, so
  // the script array keeps the source's length and indexes.
  GameValue Level(const IParamArrayValue* nested, const ParamEntry* entry, int depth) {
    const int count = nested != nullptr ? nested->GetItemCount() : entry->GetSize();
    GameArrayType elements;
    elements.Resize(count);
    for (int i = 0; i < count; ++i) {
      const IParamArrayValue& item = nested != nullptr ? *nested->GetItem(i) : entry->GetItem(i);
      elements[i] = Item(item, depth);
    }
    return GameValue(std::move(elements));
  }

 private:
  GameValue Item(const IParamArrayValue& item, int depth) {
    if (item.IsArrayValue()) {
      // With a limit of 64, an array found inside level 63 is converted as level 64, while one
      // found inside level 64 becomes nil.
      if (depth < kMaxConfigArrayNesting) return Level(&item, nullptr, depth + 1);
      // The flag lives as long as one getArray call, so a deep tree yields one report line per
      // call, however many arrays are cut.
      if (!reportedDepth_) {
        reportedDepth_ = true;
        LstF("getArray: arrays nested deeper than %d are read as nil", kMaxConfigArrayNesting);
      }
      return {};
    }
    // Stays ahead of the kind tests below, so that an expression or 64-bit item is nil even if it
    // would also answer to one of them.
    if (item.IsExpression() || item.IsInt64Value()) return {};
    if (item.IsTextValue()) return GameValue(item.GetValue());
    if (item.IsFloatValue()) return GameValue(item.GetFloat());
    // Script numbers are floats: integers beyond 2^24 may be rounded, for example 16777217 becomes
    // 16777216.
    if (item.IsIntValue()) return GameValue(static_cast<float>(item.GetInt()));
    return {};
  }

  bool reportedDepth_ = false;
};

}  // namespace

GameValue ConfigFileRoot(GameState*) {
  // The root is the same entry for the program's life and a config datum
  // never changes: every call shares one value.
  static const GameValue root = RootOf(GlobalConfig());
  return root;
}

GameValue MissionConfigFileRoot(GameState*) {
  // Wrapped anew on each call, unlike the configuration's root, so the value follows whatever root
  // the mission description gives at that moment.
  return RootOf(TheMissionDescription().Root());
}

GameValue ConfigMember(GameState*, const GameValue& config, const GameValue& name) {
  const ParamEntryPtr entry = EntryOf(config);
  // The row takes only strings.
  const RString* const text = name.GetStringText();
  if (!entry || text == nullptr || text->IsEmpty()) return NullConfig();
  // An entry that is no class reports the misuse itself and finds nothing.
  return GameValueExt(entry->FindEntry(text->CStr()));
}

GameValue ConfigSelect(GameState* state, const GameValue& config, const GameValue& index) {
  const ParamEntryPtr entry = EntryOf(config);
  // Comes before the range check, so a null config or an entry that is no class gives the null
  // config without raising an error.
  if (!entry || !entry->IsClass()) return NullConfig();
  const int32_t position = RoundToInt(index.GetScalar());
  // For a class with 3 members the valid positions are 0 to 2; an index of 2.6 rounds to 3 and
  // sets the error.
  if (position < 0 || position >= entry->GetEntryCount()) {
    state->SetError(EvalGen);
    return NullConfig();
  }
  return GameValueExt(entry->GetEntryByIndex(position));
}

GameValue ConfigEqual(GameState*, const GameValue& left, const GameValue& right) {
  const ParamEntryPtr a = EntryOf(left);
  const ParamEntryPtr b = EntryOf(right);
  // Compares the entries' addresses, not names or contents: equal-looking classes in different
  // places differ, and two null configs are equal.
  return GameValue(a.GetPointer() == b.GetPointer());
}

GameValue ConfigNotEqual(GameState* state, const GameValue& left, const GameValue& right) {
  return GameValue(!ConfigEqual(state, left, right).GetBool());
}

GameValue ConfigCount(GameState*, const GameValue& config) {
  const ParamEntryPtr entry = EntryOf(config);
  // IsClass is evaluated only for a valid entry; the same short circuit guards the kind tests
  // below.
  const bool isClass = entry.IsValid() && entry->IsClass();
  return GameValue(isClass ? static_cast<float>(entry->GetEntryCount()) : 0.0f);
}

GameValue ConfigName(GameState*, const GameValue& config) {
  const ParamEntryPtr entry = EntryOf(config);
  return GameValue(entry.IsValid() ? entry->GetName() : RString());
}

GameValue ConfigInheritsFrom(GameState*, const GameValue& config) {
  const ParamEntryPtr entry = EntryOf(config);
  if (!entry || !entry->IsClass()) return NullConfig();
  return GameValueExt(entry->GetBase());
}

GameValue ConfigIsClass(GameState*, const GameValue& config) {
  const ParamEntryPtr entry = EntryOf(config);
  return GameValue(entry.IsValid() && entry->IsClass());
}

GameValue ConfigIsArray(GameState*, const GameValue& config) {
  const ParamEntryPtr entry = EntryOf(config);
  return GameValue(entry.IsValid() && entry->IsArray());
}

GameValue ConfigIsNumber(GameState*, const GameValue& config) {
  const ParamEntryPtr entry = EntryOf(config);
  return GameValue(entry.IsValid() && (entry->IsFloatValue() || entry->IsIntValue()));
}

GameValue ConfigIsText(GameState*, const GameValue& config) {
  const ParamEntryPtr entry = EntryOf(config);
  return GameValue(entry.IsValid() && entry->IsTextValue());
}

GameValue ConfigGetNumber(GameState*, const GameValue& config) {
  const ParamEntryPtr entry = EntryOf(config);
  // The kind isn't checked here, so entries for which the number test is false are still converted
  // by the tree.
  return GameValue(entry.IsValid() ? entry->GetFloat() : 0.0f);
}

GameValue ConfigGetText(GameState*, const GameValue& config) {
  const ParamEntryPtr entry = EntryOf(config);
  const bool isText = entry.IsValid() && entry->IsTextValue();
  return GameValue(isText ? entry->GetValueText() : RString());
}

GameValue ConfigGetArray(GameState*, const GameValue& config) {
  const ParamEntryPtr entry = EntryOf(config);
  if (!entry || !entry->IsArray()) return GameValue(GameArrayType());
  // The pair keeps the owner class loaded while the items are read.
  return ArrayConversion().Level(nullptr, entry.GetPointer(), 1);
}
