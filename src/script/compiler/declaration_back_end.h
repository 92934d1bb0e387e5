#pragma once
// What the parser's declarations need of the compiler back end: resolving a
// written type with its modifier words, and compiling a template class's
// instance. Until a back end is attached every answer is "not present".

#include <cstdint>

namespace zrn {

class Class;
class VarType;
struct CParserToken;
struct FunctionCompileState;

namespace SyntaxtTree {
class TypeNode;
}

struct DeclaredType {
  VarType* type = nullptr;
  // Modifier flags, the type's own flags, and 0x40 for a type written "[]".
  uint32_t flags = 0;
};

class DeclarationBackEnd {
 public:
  virtual ~DeclarationBackEnd() = default;

  // state is the compile state of the function being declared, null
  // outside a compile. 1 when resolved, -1 when not (the messages are
  // reported already).
  virtual int ResolveDeclaredType(FunctionCompileState* state, const SyntaxtTree::TypeNode& node,
                                  DeclaredType& result, const CParserToken* firstModifier,
                                  uint32_t modifierCount) = 0;
  // The instance class the node names, or null.
  virtual Class* CompileTemplateInstance(FunctionCompileState* state,
                                         const SyntaxtTree::TypeNode& node) = 0;
};

// The back end that is not there: no type resolves, no instance exists, and
// nothing is reported.
class AbsentDeclarationBackEnd final : public DeclarationBackEnd {
 public:
  int ResolveDeclaredType(FunctionCompileState*, const SyntaxtTree::TypeNode&, DeclaredType& result,
                          const CParserToken*, uint32_t) override {
    result = DeclaredType{};
    return -1;
  }
  Class* CompileTemplateInstance(FunctionCompileState*, const SyntaxtTree::TypeNode&) override {
    return nullptr;
  }
};

}  // namespace zrn
