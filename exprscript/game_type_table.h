#pragma once
// The interpreter's table of registered value types: lookups by name and
// the texts that name a type. The interpreter state owns one; the global
// interpreter's table starts with the core records.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"
#include "exprscript/game_type.h"

class GameData;
class ParamArchive;

class GameTypeTable {
 public:
  // An empty table; `WithCoreTypes` fills it with the core records.
  GameTypeTable() = default;
  static GameTypeTable WithCoreTypes();

  // Adds a record once (a record already present is left where it is) and
  // gives it its canonical order when it has none yet.
  void Register(const GameTypeInfo& info);
  // Forgets every record.
  void Clear() { types_.Clear(); }
  // Shrinks the storage to the count.
  void Compact() { types_.Realloc(types_.Size()); }
  int Size() const { return types_.Size(); }
  const GameTypeInfo& At(int index) const { return *types_[index]; }

  // Case-insensitive; null when no record has that name.
  const GameTypeInfo* FindType(const char* name) const;
  // -1 when the record is not registered here.
  int FindTypeIndex(const GameTypeInfo* info) const;

  // "ANY", "NOTHING", or the names of every registered record (Any
  // excluded) that the type matches, in table order, joined with ",".
  RString GetTypeNames(const GameType& type) const;
  // The same with localized names, for messages and the debugger.
  RString GetTypeName(const GameType& type) const;

 private:
  RString JoinMatching(const GameType& type, bool localized) const;

  AutoArray<const GameTypeInfo*> types_;
};

// The next canonical position of a record; records that are built with one
// keep it when they are registered.
int32_t ReserveTypeOrder();

// The table of the global interpreter.
GameTypeTable& GlobalTypeTable();

// The table of the interpreter an archive carries (see game_state.h).
const GameTypeTable& ArchiveTypeTable(const ParamArchive& archive);
