// The saved form of a value, for the plain values only: scalars, bools,
// strings and integers, each as "type" and "value" in the member class
// "data"; the empty value saves as NOTHING. Values of other types fail with
// a structure error.

#include <cstdint>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_value.h"

namespace {

LSError SaveData(ParamArchive& data, const GameValue& value) {
  GameType type = value.IsNull() ? GameNothing : value.GetType();
  LSError result = type.Serialize(data);
  if (result != LSOK || value.IsNull()) return result;
  if (type == GameScalar) {
    float number = value.GetScalar();
    return data.SerializeFloat("value", number, 0);
  }
  if (type == GameBool) {
    bool flag = value.GetBool();
    return data.SerializeBool("value", flag, 0);
  }
  if (type == GameString) {
    RString text = value.GetString();
    return data.SerializeString("value", text, 0);
  }
  if (type == GameInt32) {
    int32_t number = value.GetInt32();
    return data.SerializeInt("value", number, 0);
  }
  if (type == GameInt64) {
    int64_t number = value.GetInt64();
    return data.SerializeInt64("value", number, 0);
  }
  return data.OnError(LSStructure, "type");
}

LSError LoadData(ParamArchive& data, GameValue& value) {
  GameType type;
  LSError result = type.Serialize(data);
  if (result != LSOK) return result;
  if (type == GameNothing) {
    value = GameValue();
    return LSOK;
  }
  if (type == GameScalar) {
    float number = 0.0f;
    result = data.SerializeFloat("value", number, 0);
    value = GameValue(number);
  } else if (type == GameBool) {
    bool flag = false;
    result = data.SerializeBool("value", flag, 0);
    value = GameValue(flag);
  } else if (type == GameString) {
    RString text;
    result = data.SerializeString("value", text, 0);
    value = GameValue(text);
  } else if (type == GameInt32) {
    int32_t number = 0;
    result = data.SerializeInt("value", number, 0);
    value = GameValue(number);
  } else if (type == GameInt64) {
    int64_t number = 0;
    result = data.SerializeInt64("value", number, 0);
    value = GameValue(new GameDataInt64(number));
  } else {
    return data.OnError(LSStructure, "type");
  }
  return result;
}

}  // namespace

LSError GameValue::Serialize(ParamArchive& archive) {
  // Plain values hold no links, so the second load pass has nothing to do.
  if (archive.IsLoading() && archive.GetPass() != 1) return LSOK;
  ParamArchive data;
  if (!archive.OpenSubclass("data", data)) {
    if (archive.IsSaving()) return archive.OnError(LSNoEntry, "data");
    *this = GameValue();
    return LSOK;
  }
  const LSError result = archive.IsSaving() ? SaveData(data, *this) : LoadData(data, *this);
  archive.CloseSubclass(data);
  return result;
}
