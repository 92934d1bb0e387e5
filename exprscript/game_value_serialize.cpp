// The saved form of script values: one member class per datum, "type" in
// every class, the datum's own members after it.

#include <cstdint>
#include <cstdio>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value_archive.h"
#include "exprscript/nested_arrays.h"

namespace {

// Typed members are read in pass 1 only; in pass 2 a datum re-reads nothing
// of its own.
bool ReadsMembers(const ParamArchive& archive) {
  return archive.IsSaving() || archive.GetPass() == 1;
}

// The localized name, or the saved one where no string table has it.
RString DisplayName(const GameState& state, const GameType& type) {
  const RString localized = state.GetTypeName(type);
  return localized.IsEmpty() ? state.GetTypeNames(type) : localized;
}

LSError LoadArrayFirstPass(ParamArchive& values, GameArrayType& array) {
  const int entries = values.GetEntryCount();
  int32_t items = 0;
  LSError result = values.SerializeInt("items", items, 0);
  if (result == LSNoEntry) {
    // No count: the member classes in their own order are the elements.
    ParamArchive::ClearErrorContext();
    array.Resize(0);
    array.Resize(entries);
    for (int i = 0; i < entries; ++i) {
      // An entry that is no class holds no "data": its element stays empty.
      ParamArchive element;
      values.OpenSubclassEntry(values.GetCurrentClass()->GetEntryByIndex(i), element);
      result = array[i].Serialize(element);
      if (result != LSOK) return result;
    }
    return LSOK;
  }
  if (result != LSOK) return result;
  // A damaged count must not size the array: every element has a class.
  if (items < 0 || items > entries) return values.OnError(LSStructure, "items");
  array.Resize(0);
  array.Resize(items);
  for (int i = 0; i < items; ++i) {
    const ItemName name(i);
    ParamArchive element;
    if (!values.OpenSubclass(name.text, element)) continue;  // stays empty
    result = array[i].Serialize(element);
    if (result != LSOK) return result;
  }
  return LSOK;
}

LSError RereadArray(ParamArchive& values, GameArrayType& array) {
  const bool counted = values.Exists("items");
  for (int i = 0; i < array.Size(); ++i) {
    ParamArchive element;
    if (counted) {
      const ItemName name(i);
      if (!values.OpenSubclass(name.text, element)) return values.OnError(LSNoEntry, name.text);
    } else if (i >= values.GetEntryCount() ||
               !values.OpenSubclassEntry(values.GetCurrentClass()->GetEntryByIndex(i), element)) {
      return values.OnError(LSNoEntry, "items");
    }
    const LSError result = array[i].Serialize(element);
    if (result != LSOK) return result;
  }
  return LSOK;
}

}  // namespace

ItemName::ItemName(int index) {
  std::snprintf(text, sizeof text, "Item%d", index);
}

LSError SerializeGameData(ParamArchive& archive, const char* name, Ref<GameData>& data,
                          int minVersion) {
  if (archive.GetArVersion() < minVersion) return LSOK;
  ParamArchive child;
  if (archive.IsSaving() || archive.GetPass() != 1) {
    if (data.IsNull()) return LSOK;
    if (!archive.OpenSubclass(name, child)) return archive.OnError(LSNoEntry, name);
    const LSError result = data->Serialize(child);
    if (result != LSOK) return result;
    archive.CloseSubclass(child);
    return LSOK;
  }
  if (!archive.OpenSubclass(name, child)) {
    data = nullptr;
    return LSOK;
  }
  data = CreateGameData(child);
  if (data.IsNull()) return LSOK;
  return data->Serialize(child);
}

Ref<GameData> CreateGameData(ParamArchive& archive) {
  bool nil = false;
  if (archive.SerializeBool("nil", nil, 0) != LSOK) {
    nil = false;
    ParamArchive::ClearErrorContext();
  }
  GameType type;
  if (type.Serialize(archive) != LSOK) return nullptr;
  if (nil) return new GameDataNil(type);
  // Every name unknown: nothing is registered under this type any more.
  if (type.IsEmpty()) return nullptr;
  return ArchiveGameState(archive).CreateGameData(type, &archive);
}

LSError SerializeValueArray(ParamArchive& archive, const char* name, GameArrayType& array,
                            int minVersion) {
  if (archive.GetArVersion() < minVersion) return LSOK;
  ParamArchive values;
  if (archive.IsSaving()) {
    if (array.Size() == 0) return LSOK;
    if (!archive.OpenSubclass(name, values)) return archive.OnError(LSNoEntry, name);
    int32_t items = array.Size();
    LSError result = values.SerializeInt("items", items, 0);
    for (int i = 0; i < array.Size() && result == LSOK; ++i) {
      const ItemName itemName(i);
      ParamArchive element;
      if (!values.OpenSubclass(itemName.text, element, true)) {
        return values.OnError(LSNoEntry, itemName.text);
      }
      result = array[i].Serialize(element);
      values.CloseSubclass(element);
    }
    archive.CloseSubclass(values);
    return result;
  }
  if (!archive.OpenSubclass(name, values)) {
    if (archive.GetPass() == 1 || array.Size() == 0) {
      array.Resize(0);
      return LSOK;
    }
    return archive.OnError(LSNoEntry, name);
  }
  return archive.GetPass() == 1 ? LoadArrayFirstPass(values, array) : RereadArray(values, array);
}

LSError SerializeValueMember(ParamArchive& archive, const char* name, GameValue& value) {
  ParamArchive member;
  if (!archive.OpenSubclass(name, member)) {
    if (archive.IsSaving()) return archive.OnError(LSNoEntry, name);
    if (archive.GetPass() == 1) value = GameValue();
    return LSOK;
  }
  const LSError result = value.Serialize(member);
  archive.CloseSubclass(member);
  return result;
}

// GameValue

LSError GameValue::Serialize(ParamArchive& archive) {
  GetData();
  // An empty value has nothing to re-read: it was saved as nothing, or its
  // saved type is no longer known.
  if (archive.IsLoading() && archive.GetPass() != 1 && data_.IsNull()) return LSOK;
  Ref<GameData> data = data_;
  if (data.IsNull()) data = new GameDataNothing();
  const LSError result = SerializeGameData(archive, "data", data, 1);
  if (archive.IsSaving()) return result;
  // Nothing and the empty value are saved alike and both load as empty.
  if (!data.IsNull() && data->GetType() == GameNothing) data = nullptr;
  data_ = std::move(data);
  return result;
}

// GameData and the core datums.

LSError GameData::Serialize(ParamArchive& archive) {
  if (archive.IsSaving()) {
    GameType type = GetType();
    return type.Serialize(archive);
  }
  // The type is read alike in both passes.
  GameType saved;
  const int32_t pass = archive.GetPass();
  archive.SetPass(1);
  const LSError result = saved.Serialize(archive);
  archive.SetPass(pass);
  if (result != LSOK) return result;
  if (saved == GetType()) return LSOK;
  const LSError error = archive.OnError(LSStructure, "type");
  const GameState& state = ArchiveGameState(archive);
  LstF("%s: Value type not matching: %s != %s", ParamArchive::GetErrorContext().CStr(),
       DisplayName(state, saved).CStr(), DisplayName(state, GetType()).CStr());
  return error;
}

LSError GameDataScalar::Serialize(ParamArchive& archive) {
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK || !ReadsMembers(archive)) return result;
  return archive.SerializeFloat("value", value_, 0);
}

LSError GameDataBool::Serialize(ParamArchive& archive) {
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK || !ReadsMembers(archive)) return result;
  return archive.SerializeBool("value", value_, 0);
}

LSError GameDataInt32::Serialize(ParamArchive& archive) {
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK || !ReadsMembers(archive)) return result;
  return archive.SerializeInt("value", value_, 0);
}

LSError GameDataInt64::Serialize(ParamArchive& archive) {
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK || !ReadsMembers(archive)) return result;
  return archive.SerializeInt64("value", value_, 0);
}

LSError GameDataString::Serialize(ParamArchive& archive) {
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK || !ReadsMembers(archive)) return result;
  const LSError read = archive.SerializeString("value", text_, 0);
  if (archive.IsLoading()) nameAnswer_.Forget();
  return read;
}

// Saved arrays nest as deeply as the arrays: beyond the depth any walk over
// nested arrays goes, saving or loading refuses the array rather than
// recursing on.
LSError GameDataArray::Serialize(ParamArchive& archive) {
  thread_local int depth = 0;
  if (depth >= kMaxValueNesting) {
    LstF("Array nested more than %d deep, not saved or loaded", kMaxValueNesting);
    return archive.OnError(LSStructure, "value");
  }
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK) return result;
  ++depth;
  const LSError elements = SerializeValueArray(archive, "value", elements_, 0);
  --depth;
  return elements;
}

LSError GameDataNil::Serialize(ParamArchive& archive) {
  if (archive.IsSaving()) {
    bool nil = true;
    const LSError result = archive.SerializeBool("nil", nil, 0);
    if (result != LSOK) return result;
  }
  return GameData::Serialize(archive);
}

// While and with values also write "type", so that they load again; a file
// without it loads them as empty values.
LSError GameDataWhile::Serialize(ParamArchive& archive) {
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK) return result;
  Ref<GameData> condition = condition_;
  if (archive.IsSaving() && condition.IsNull()) condition = new GameDataNothing();
  const LSError loaded = SerializeGameData(archive, "code", condition, 0);
  if (archive.IsLoading()) {
    if (!condition.IsNull() && condition->GetType() == GameNothing) condition = nullptr;
    condition_ = std::move(condition);
  }
  return loaded;
}

LSError GameDataWith::Serialize(ParamArchive& archive) {
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK) return result;
  Ref<GameData> space(space_.Get());
  const LSError loaded = SerializeGameData(archive, "namespace", space, 0);
  if (archive.IsLoading()) {
    GameDataNamespace* const found = !space.IsNull() && space->GetType() == GameNamespace
                                         ? static_cast<GameDataNamespace*>(space.Get())
                                         : nullptr;
    space_ = found;
  }
  return loaded;
}

LSError GameDataNamespace::Serialize(ParamArchive& archive) {
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK || !archive.IsSaving()) return result;
  return archive.SerializeString("name", name_, 0);
}

LSError GameDataCode::Serialize(ParamArchive& archive) {
  LSError result = GameData::Serialize(archive);
  if (result != LSOK || !ReadsMembers(archive)) return result;
  result = archive.SerializeString("value", text_, 0);
  if (result != LSOK || archive.IsSaving()) return result;
  // Instructions are not saved: the text is compiled again, in a fresh
  // context, in the interpreter's current namespace.
  GameState& state = ArchiveGameState(archive);
  const GameDataCode compiled(state, text_, state.CurrentNamespace());
  instructions_ = compiled.instructions_;
  compiled_ = compiled.compiled_;
  return LSOK;
}
