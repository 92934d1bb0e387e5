#pragma once
// Script values in the keyed save archive. A value is the member class
// "data" holding its datum; a datum's class holds "type" (the saved form of
// its GameType) and its own members. Loading runs in two passes: pass 1
// recreates datums through the interpreter's type table, pass 2 re-reads
// the datums made in pass 1.

#include "banks/streams/load_save_error.h"
#include "core/ref_count.h"
#include "exprscript/game_value.h"

class GameData;
class ParamArchive;

// The member class name of an element or a variable: "Item%d" with its index.
struct ItemName {
  explicit ItemName(int index);
  char text[32];
};

// Saves, loads or re-reads one datum as the member class `name`. A class
// missing in pass 1 is no error: the datum becomes none.
LSError SerializeGameData(ParamArchive& archive, const char* name, Ref<GameData>& data,
                          int minVersion);

// Recreates a datum from the archive's current class while loading: a nil
// of the saved type when "nil" is set, else the type's default datum made
// by the archive's interpreter. Null when "type" cannot be read or names
// no registered type.
Ref<GameData> CreateGameData(ParamArchive& archive);

// An array of values as the member class `name` with "items" and one class
// "Item%d" per element; an empty array writes nothing. A class without
// "items" loads its member classes in their own order.
LSError SerializeValueArray(ParamArchive& archive, const char* name, GameArrayType& array,
                            int minVersion);

// A value as the member class `name` (holding "data"). A class missing on
// load is no error: in pass 1 the value becomes empty.
LSError SerializeValueMember(ParamArchive& archive, const char* name, GameValue& value);
