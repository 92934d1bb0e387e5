#pragma once
// Expression values handed to the parameters of a script method, each by
// the parameter's script type: numbers, truth values, texts and objects as
// they are; an array as a vector (its first three numbers), as a script
// array or set of the declared element type (each element converted so in
// turn), or as a new instance of a plain managed script class whose
// members, in their order, take the array's elements (references to both
// are weak, so what a script kept reads null once they are gone). What is made for a call lives as
// long as this object: its containers and instances are released with it,
// so a script that wants to keep a value copies it.
//
// Arrays nest at most kMaxDepth deep and at most kMaxValues values are
// converted in all; what lies deeper or beyond reaches the script as the
// type's default, so a self-containing or huge array costs bounded work.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/strings/rstring.h"
#include "src/script/vm/script_args.h"

class GameValue;

namespace zrn {
class Class;
class Instance;
class ScriptContext;
struct Variable;
class VarType;
}  // namespace zrn

class ScriptValuesFromGame {
 public:
  static constexpr int32_t kMaxDepth = 8;
  static constexpr int32_t kMaxValues = 65536;

  explicit ScriptValuesFromGame(zrn::ScriptContext& context) : context_(context) {}
  ~ScriptValuesFromGame();
  ScriptValuesFromGame(const ScriptValuesFromGame&) = delete;
  ScriptValuesFromGame& operator=(const ScriptValuesFromGame&) = delete;

  // The argument for a parameter of that record.
  zrn::ScriptArg ForParameter(const GameValue& value, const zrn::Variable& parameter);

  // How many containers and instances were made.
  size_t MadeCount() const { return made_.size(); }

 private:
  // A container or plain instance of cls holding the array; null for a
  // class neither, past the depth or without room in the budget.
  zrn::Instance* Build(const GameValue& array, zrn::Class& cls, int32_t depth);
  zrn::Instance* BuildContainer(const GameValue& array, zrn::Class& cls, const zrn::VarType& element,
                                int32_t depth);
  zrn::Instance* BuildPlain(const GameValue& array, zrn::Class& cls, int32_t depth);
  // The instance an object value or an array names for a class type.
  zrn::Instance* InstanceFor(const GameValue& value, const zrn::VarType& type, int32_t depth);
  // Three floats that stay where they are until this object goes.
  const float* VectorOf(const GameValue& value);
  const char* TextOf(const GameValue& value);

  zrn::ScriptContext& context_;
  std::vector<zrn::Instance*> made_;
  // Each apart, so that an address handed out stays; nothing is allocated
  // for a call that needs none.
  std::vector<std::unique_ptr<std::array<float, 3>>> vectors_;
  std::vector<std::unique_ptr<RString>> texts_;
  int32_t values_ = 0;
};
