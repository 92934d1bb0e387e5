#pragma once
// One script variable and the table that holds a space's variables, with
// the table's saved form.

#include <cstddef>
#include <type_traits>

#include "banks/streams/load_save_error.h"
#include "core/containers/relocatable.h"
#include "core/strings/rstring.h"
#include "exprscript/expr_hash_table.h"
#include "exprscript/game_value.h"

class ParamArchive;

// The archive parameter through which a variable's value learns, while it
// loads, the name of the variable it belongs to (an RString).
constexpr int kArchiveVariableNameParam = 2;

// The view that the script debugger has of a variable.
class IDebugVariable {
 public:
  virtual ~IDebugVariable() = default;
  // The name cut to size-1 characters and terminated (nothing is written
  // when size is 0).
  virtual void GetName(char* buffer, size_t size) const = 0;
  // The value with a reference added for the caller; null for an empty value.
  virtual const IDebugValue* GetValue() const = 0;
};

class GameVariable final : public IDebugVariable {
 public:
  GameVariable() = default;
  GameVariable(RString name, GameValue value, bool readOnly)
      : name(std::move(name)), value(std::move(value)), readOnly(readOnly) {}
  GameVariable(const GameVariable&) = default;
  GameVariable& operator=(const GameVariable&) = default;

  const char* GetKey() const { return name.CStr(); }

  void GetName(char* buffer, size_t size) const override;
  const IDebugValue* GetValue() const override;

  RString name;  // lower case
  GameValue value;
  // Set for the variables that frames bind for their code (_x, _this ...).
  bool readOnly = false;
};

template <>
struct IsTriviallyRelocatable<GameVariable> : std::true_type {};

using GameVarTable = ExprHashTable<GameVariable, FoldedKeyTraits>;

// Saves or loads the table as the member class `key`: "items", "slots" and
// one class "Item%d" per variable ("name", the value, "readOnly"), numbered
// over the buckets in order. The second load pass reads each name again and
// reports a name that changed.
LSError SerializeVariables(ParamArchive& archive, const char* key, GameVarTable& variables);
