#include "exprscript/game_variable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "exprscript/game_value_archive.h"

void GameVariable::GetName(char* buffer, size_t size) const {
  if (size == 0) return;
  const size_t length = std::min(std::strlen(name.CStr()), size - 1);
  std::memcpy(buffer, name.CStr(), length);
  buffer[length] = 0;
}

const IDebugValue* GameVariable::GetValue() const {
  GameData* const data = value.GetData();
  if (data == nullptr) return nullptr;
  data->DebugAddRef();
  return data;
}

namespace {

// A saved table cannot ask for more buckets than this; a damaged or hostile
// save must not make the loader allocate without bound.
constexpr int kMaxSavedSlots = 1 << 16;

LSError SaveVariable(ParamArchive& item, GameVariable& variable) {
  LSError result = item.SerializeString("name", variable.name, 0);
  if (result != LSOK) return result;
  result = variable.value.Serialize(item);
  if (result != LSOK) {
    LstF("Error loading/saving variable %s", variable.name.CStr());
    return result;
  }
  return item.SerializeBool("readOnly", variable.readOnly, 0);
}

// The bucket count for that many items by the table's growth rule from 15
// buckets: past 16 per bucket the count b + 1 is doubled while
// b x 32 - 16 is below the need, giving 2b - 1 (241 items: 31).
int BucketsForItems(int32_t items) {
  int buckets = GameVarTable::kInitialBuckets;
  while (static_cast<int64_t>(buckets) * 16 < items && buckets < kMaxSavedSlots) {
    int64_t b = static_cast<int64_t>(buckets) + 1;
    while (b * 32 - 16 < items) b *= 2;
    buckets = static_cast<int>(std::min<int64_t>(2 * b - 1, kMaxSavedSlots));
  }
  return buckets;
}

LSError Save(ParamArchive& table, GameVarTable& variables) {
  int32_t items = variables.Size();
  int32_t slots = variables.BucketCount();
  LSError result = table.SerializeInt("items", items, 0);
  // An empty table is its count alone.
  if (result != LSOK || items <= 0) return result;
  result = table.SerializeInt("slots", slots, 0);
  int index = 0;
  for (int b = 0; b < variables.BucketCount() && result == LSOK; ++b) {
    for (GameVariable& variable : variables.BucketAt(b)) {
      const ItemName name(index++);
      ParamArchive item;
      // Every name is new: no lookup among the classes already written.
      if (!table.OpenSubclass(name.text, item, true)) return table.OnError(LSNoEntry, name.text);
      result = SaveVariable(item, variable);
      table.CloseSubclass(item);
      if (result != LSOK) break;
    }
  }
  return result;
}

LSError LoadFirstPass(ParamArchive& table, GameVarTable& variables) {
  int32_t items = 0;
  int32_t slots = 0;
  LSError result = table.SerializeInt("items", items, 0);
  if (result != LSOK) return result;
  if (table.Exists("slots")) {
    result = table.SerializeInt("slots", slots, 0);
    if (result != LSOK) return result;
  }
  if (items < 0) return table.OnError(LSStructure, "items");
  // Without a saved bucket count the table reserves for its items.
  variables.Reset(slots > 0 ? std::min(slots, kMaxSavedSlots) : BucketsForItems(items));
  for (int i = 0; i < items; ++i) {
    const ItemName name(i);
    ParamArchive item;
    if (!table.OpenSubclass(name.text, item)) return table.OnError(LSNoEntry, name.text);
    GameVariable variable;
    result = SaveVariable(item, variable);
    table.CloseSubclass(item);
    if (result != LSOK) return result;
    variables.Add(variable);
  }
  return LSOK;
}

// The second pass walks the variables in the order they were saved and
// re-reads each one's class; its name must still be the one read first.
LSError LoadSecondPass(ParamArchive& table, GameVarTable& variables) {
  // The count read again (a value, so in pass 1) must be the table's.
  int32_t items = 0;
  const int32_t pass = table.GetPass();
  table.SetPass(1);
  const LSError counted = table.SerializeInt("items", items, 0);
  table.SetPass(pass);
  if (counted != LSOK) return counted;
  if (items != variables.Size()) {
    LstF("%s: Item count not matching: %d!=%d", ParamArchive::GetErrorContext().CStr(), items, variables.Size());
    return table.OnError(LSStructure, "items");
  }
  int index = 0;
  for (int b = 0; b < variables.BucketCount(); ++b) {
    for (GameVariable& variable : variables.BucketAt(b)) {
      const ItemName name(index++);
      ParamArchive item;
      if (!table.OpenSubclass(name.text, item)) return table.OnError(LSNoEntry, name.text);
      // Typed entries are read in the first pass only; the name is read
      // again as in the first pass.
      RString savedName;
      item.SetPass(1);
      LSError result = item.SerializeString("name", savedName, 0);
      item.SetPass(table.GetPass());
      if (result == LSOK && StrICmp(savedName.CStr(), variable.name.CStr()) != 0) {
        result = item.OnError(LSStructure, "name");
        LstF("Variable name changed: %s!=%s in %s", variable.name.CStr(), savedName.CStr(),
             ParamArchive::GetErrorContext().CStr());
      }
      if (result == LSOK) {
        item.SetParam(&variable.name, kArchiveVariableNameParam);
        result = variable.value.Serialize(item);
        if (result != LSOK) LstF("Error loading/saving variable %s", variable.name.CStr());
      }
      table.CloseSubclass(item);
      if (result != LSOK) return result;
    }
  }
  return LSOK;
}

}  // namespace

LSError SerializeVariables(ParamArchive& archive, const char* key, GameVarTable& variables) {
  ParamArchive table;
  if (!archive.OpenSubclass(key, table)) return archive.OnError(LSNoEntry, key);
  LSError result = LSOK;
  if (archive.IsSaving()) {
    result = Save(table, variables);
  } else if (archive.GetPass() == 1) {
    result = LoadFirstPass(table, variables);
  } else {
    result = LoadSecondPass(table, variables);
  }
  archive.CloseSubclass(table);
  return result;
}
