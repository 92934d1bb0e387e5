#pragma once
// Builds functions, operands and call sites in a module from a readable
// listing, so tests state programs in a few lines. Test code only.
//
// One instruction per line, "label:" lines, ";" comments. Operands are names:
// globals and locals declared here, "@m00".."@v15" registers, "this",
// "holder.member" members, and numbers, which become constants (a "." makes a
// float). "#n" sets the immediate, "len=n" overrides the length field,
// "regs=m2s1" gives a register mask (bank letters m f c s v with counts).
// Calls name their function: "call f a b", a method through an instance
// operand "call obj:Method a b", or a call site made by Site as "@name".
// "imove 5 x" stores 5 in x; "new Class dest args" creates an instance.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "src/script/vm/script_context.h"

namespace zrn::test {

struct Decl {
  const char* name;
  VarType* type;
  uint32_t flags = 0;
  uint16_t count = 1;
};

class Assembler {
 public:
  Assembler(ScriptContext& context, ScriptModule& module);

  // A global variable of the module with its operand.
  Variable& Global(const char* name, VarType* type, uint32_t flags = 0, uint16_t count = 1);
  Variable& Int(const char* name, int32_t value);
  Variable& Float(const char* name, float value);
  Variable& String(const char* name, const char* text);
  Variable& Vector(const char* name, float x, float y, float z);
  // Names an existing record (a global of another module, a register).
  uint16_t Bind(const char* name, Variable& variable);

  // Declares a function (of cls when given); Define gives it code later so
  // functions can call each other.
  FunctionRecord& Declare(const char* name, const std::vector<Decl>& params,
                          const std::vector<Decl>& locals = {}, Class* cls = nullptr,
                          uint32_t flags = kFuncScript);
  void Define(FunctionRecord& function, const char* listing);
  FunctionRecord& Function(const char* name, const std::vector<Decl>& params,
                           const std::vector<Decl>& locals, const char* listing,
                           Class* cls = nullptr, uint32_t flags = kFuncScript);
  // Number (from 1) of a function in its class or module.
  uint32_t Number(const FunctionRecord& function) const;

  // A call site usable as "@name": function of cls (null: the module's),
  // through the instance operand named instance (null: none).
  void Site(const char* name, FunctionRecord& function, Class* cls, const char* instance);

  uint16_t Operand(const std::string& name, const FunctionRecord* scope = nullptr);
  const uint32_t* Code(const FunctionRecord& function) const {
    return static_cast<const uint32_t*>(function.code);
  }

 private:
  struct Line;
  uint16_t Constant(const std::string& token);
  uint16_t SiteFor(const std::string& target, const FunctionRecord* scope, Class* explicitClass);
  std::vector<uint32_t> Assemble(const FunctionRecord& function, const char* listing);

  ScriptContext& context_;
  ScriptModule& module_;
  std::map<std::string, uint16_t> globals_;
  std::map<std::pair<const FunctionRecord*, std::string>, uint16_t> locals_;
  std::map<std::string, uint16_t> sites_;
  std::map<std::string, FunctionRecord*> functions_;
  std::map<const FunctionRecord*, Class*> owners_;
};

}  // namespace zrn::test
