// Expressions: literals and names, operators per operand kind with constant
// folding, assignments, indexing of static arrays and vectors, member
// access, casts, and conditions as jumps or as values.

#include <cmath>
#include <cstring>

#include "src/script/compiler/script_compiler.h"
#include "src/script/compiler/script_utilities.h"
#include "src/script/compiler/syntax_tree.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "src/system/parser_scanners.h"
#include "src/system/static_buffer.h"

namespace zrn {

using namespace SyntaxtTree;

namespace {

struct OperatorRow {
  const char* token;
  uint16_t kind;  // 0 matches every kind
  uint8_t opcode;
};

// The first row matching token and kind gives the opcode. Comparisons give
// the branch taken when the comparison is false.
constexpr OperatorRow kOperators[] = {
    {"*", kKindInt, kOpMuli},
    {"*", kKindFloat, kOpMulf},
    {"*", kKindVector, kOpCrossv},
    {"/", kKindInt, kOpDivi},
    {"/", kKindFloat, kOpDivf},
    {"+", kKindInt, kOpAddi},
    {"+", kKindFloat, kOpAddf},
    {"+", kKindVector, kOpAddv},
    {"+", kKindString, kOpAdds},
    {"-", kKindInt, kOpSubi},
    {"-", kKindFloat, kOpSubf},
    {"-", kKindVector, kOpSubv},
    {"%", kKindInt, kOpModi},
    {"<<", kKindInt, kOpLsli},
    {">>", kKindInt, kOpAsri},
    {"&", kKindInt, kOpAndi},
    {"|", kKindInt, kOpOri},
    {"^", kKindInt, kOpEori},
    {"+=", kKindInt, kOpAddi},
    {"+=", kKindFloat, kOpAddf},
    {"+=", kKindVector, kOpAddv},
    {"+=", kKindString, kOpAdds},
    {"-=", kKindInt, kOpSubi},
    {"-=", kKindFloat, kOpSubf},
    {"-=", kKindVector, kOpSubv},
    {"/=", kKindInt, kOpDivi},
    {"/=", kKindFloat, kOpDivf},
    {"*=", kKindInt, kOpMuli},
    {"*=", kKindFloat, kOpMulf},
    {"&=", kKindInt, kOpAndi},
    {"<<=", kKindInt, kOpLsli},
    {">>=", kKindInt, kOpAsri},
    {"|=", kKindInt, kOpOri},
    {"^=", kKindInt, kOpEori},
    {"==", 0, kOpBne},
    {"!=", 0, kOpBeq},
    {"<", 0, kOpBge},
    {"<=", 0, kOpBgt},
    {">", 0, kOpBle},
    {">=", 0, kOpBlt},
};

bool Is(const CParserToken* token, const char* text) {
  return std::strcmp(ParserTokenText(token), text) == 0;
}

bool IsComparison(const char* op) {
  return std::strcmp(op, "==") == 0 || std::strcmp(op, "!=") == 0 || std::strcmp(op, "<") == 0 ||
         std::strcmp(op, "<=") == 0 || std::strcmp(op, ">") == 0 || std::strcmp(op, ">=") == 0;
}

bool IsLogical(const char* op) {
  return std::strcmp(op, "&&") == 0 || std::strcmp(op, "||") == 0;
}

// A lone "=" is too short to count, and "==" or "<=" end in "=" but are comparisons; words such as
// "+=" and "<<=" remain.
bool IsCompound(const char* op) {
  const size_t length = std::strlen(op);
  return length >= 2 && op[length - 1] == '=' && !IsComparison(op);
}

// Gives the branch taken in the opposite case. The row for "<" holds kOpBge, which jumps when the
// comparison is false, and its inverse kOpBlt jumps when it is true. kOpBne has no case of its own
// and comes out of the default as kOpBeq.
uint8_t InvertBranch(uint8_t branch) {
  switch (branch) {
    case kOpBge:
      return kOpBlt;
    case kOpBlt:
      return kOpBge;
    case kOpBgt:
      return kOpBle;
    case kOpBle:
      return kOpBgt;
    case kOpBeq:
      return kOpBne;
    default:
      return kOpBeq;
  }
}

// Temporaries are told from declared variables by a name that starts with "@"; a record without a
// name does not count as one.
bool IsTemporary(const Variable* variable) {
  return variable != nullptr && variable->name != nullptr && variable->name[0] == '@';
}

// A const static array is left out because folding reads the single value in the record.
bool IsConstant(const Variable& variable) {
  return (variable.flags & kVarConst) != 0 && !variable.IsStaticArray();
}

// A vector can be a static array too, but arithmetic treats it as one value, so it does not count
// as an array here.
bool IsPlainArray(const Variable& variable) {
  return variable.IsStaticArray() && variable.Kind() != kKindVector;
}

// Operand slots lie four bytes apart: slot n is the 16-bit half at byte 4n, so slots 1, 2 and 3
// are at bytes 4, 8 and 12. A kOpImove keeps its 32-bit value at byte 4, where slot 1 would be,
// and names its destination in slot 2.
void SetOperand(uint32_t* instruction, int slot, uint16_t index) {
  reinterpret_cast<uint16_t*>(instruction)[slot * 2] = index;
}

// A stand-in record that gives EmitMove the type to convert to.
Variable TypeProbe(const VarType& type) {
  // Callers use the variable that EmitMove hands back, not the probe, which is a local of theirs
  // and has just its type, module and flags set.
  Variable probe;
  probe.type = type.TypeWord();
  probe.module = type.Module();
  probe.flags = 0;
  return probe;
}

}  // namespace

// Returns 0 when no row fits, which the arithmetic and assignment code takes as "no such
// operator". A kind of 0 matches just the comparison rows. For "+" with kKindFloat the int row is
// passed over and the next one gives kOpAddf.
uint8_t ScriptCompiler::LookupOperator(const char* token, uint16_t kind) {
  for (const OperatorRow& row : kOperators) {
    if (std::strcmp(row.token, token) == 0 && (row.kind == 0 || row.kind == kind)) {
      return row.opcode;
    }
  }
  return 0;
}

// Tells whether a comparison has to read the operand through a tracker. The records of "this" and
// "super" are ruled out by their address, before the type is asked, because they stand for the
// instance itself.
bool ScriptCompiler::HoldsTracker(const Variable& variable) const {
  return &variable != context_->This() && &variable != context_->Super() &&
         VarType::IsStrongClassRef(variable);
}

// The order of the operands matters: the opcode fits first in slot 1 and second in slot 2, so
// callers must pass them exactly as they fill the slots. A strong first with a plain second gives
// kOpCmpmc, the other way round kOpCmpcm. Where first is no class, the kind of second decides,
// apart from the array case.
uint8_t ScriptCompiler::CompareOpcode(const Variable& first, const Variable& second) const {
  if (first.Kind() == kKindClass) {
    const bool firstStrong = HoldsTracker(first);
    const bool secondStrong = HoldsTracker(second);
    if (firstStrong && secondStrong) return kOpCmpm;
    if (firstStrong) return kOpCmpmc;
    if (secondStrong) return kOpCmpcm;
    // Neither side holds a tracker (NULL, a temporary, this): both are the
    // instances themselves, whatever their class.
    if (second.Kind() == kKindClass) return kOpCmpc;
  }
  // An int against a whole array does not use the int compare. A condition on an int array arrives
  // here with the int constant 0 as first and the array as second.
  if (first.Kind() == kKindInt && (IsPlainArray(first) || IsPlainArray(second))) return kOpCmpc;
  switch (second.Kind()) {
    case kKindFloat:
      return kOpCmpf;
    case kKindVector:
      return kOpCmpv;
    case kKindString:
      return kOpCmps;
    case kKindClass: {
      const VarType* const type = VarType::GetTypeInfo(second);
      return type != nullptr && type->IsManaged() ? kOpCmpm : kOpCmpc;
    }
    case kKindTypename:
      return kOpCmpc;
    default:
      return kOpCmpi;
  }
}

// A node's line points into the tokenizer's line array, so the index is a pointer difference. A
// null line, an empty tokenizer or a line outside the array leaves the current position as it was.
void ScriptCompiler::SetErrorPosition(const Node* node) {
  if (node == nullptr || node->line == nullptr || tokenizer_ == nullptr ||
      tokenizer_->LineCount() == 0) {
    return;
  }
  const CParserLine* const first = &tokenizer_->LineAt(0);
  if (node->line < first) return;
  const auto index = static_cast<uint32_t>(node->line - first);
  if (index < tokenizer_->LineCount()) tokenizer_->SetLine(index);
}

// The pool's fill is noted before the new record is made, and InternConstant gets both; a mark
// taken later would count the record itself as older content. raw carries the whole value field,
// so a caller with a four-byte value clears raw first.
Variable* ScriptCompiler::MakeConstant(VarType& type, uint64_t raw) {
  IStaticBuffer& pool = module_->Pool();
  const uint32_t mark = pool.Used();
  Variable* const constant = module_->NewVariable(&type, kVarConst, 1, true, nullptr);
  if (constant == nullptr) {
    Error("Out of memory!");
    SetCompileSucceeded(false);
    return nullptr;
  }
  constant->value.raw = raw;
  return module_->InternConstant(constant, mark);
}

Variable* ScriptCompiler::IntConstant(int32_t value) {
  // The values 0 to 9 come from the context's preset constants and need no record in the module.
  // CompileIndex uses the same limit when it decides which constant indexes to hold in a
  // temporary.
  if (value >= 0 && value <= 9) return context_->Constant(value);
  Variable* const constant = module_->IntConstant(value);
  if (constant == nullptr) {
    Error("Out of memory!");
    SetCompileSucceeded(false);
  }
  return constant;
}

Variable* ScriptCompiler::NullConstant() {
  // Made on first use and kept, so later uses get the same record. Should the creation fail, the
  // field stays null and the next use tries again.
  if (nullConstant_ == nullptr) {
    nullConstant_ =
        module_->NewVariable(context_->RootClass(), kVarConst, 1, true, CanonicalName("NULL"));
  }
  return nullConstant_;
}

Variable* ScriptCompiler::VoidResult() {
  if (voidResult_ == nullptr) {
    voidResult_ =
        module_->NewVariable(context_->VoidType(), kVarConst, 1, true, CanonicalName("__void"));
  }
  return voidResult_;
}

// Supplies the other side where the source writes none: "if (x)" compares x with this zero, and
// "-x" is computed as this zero minus x. The kind has to be that of x, or the opcode would not fit
// both operands. Classes and typenames get NULL, and kinds without a case of their own get the int
// 0.
Variable* ScriptCompiler::ZeroConstant(uint16_t kind) {
  switch (kind) {
    case kKindFloat:
      return context_->FloatZeroConstant();
    case kKindVector:
      if (zeroVector_ == nullptr) {
        zeroVector_ = module_->NewVariable(context_->VectorType(), kVarConst, 1, true, nullptr);
      }
      return zeroVector_;
    case kKindString:
      return context_->EmptyConstant();
    case kKindClass:
    case kKindTypename:
      return NullConstant();
    default:
      return context_->Constant(0);
  }
}

// A null source passes through, so the result of a failed compile can be handed on and tested
// once. A source that already has this very type comes back without any code; the test is on the
// type's identity, so two different types of int kind still go through EmitMove.
Variable* ScriptCompiler::ConvertTo(FunctionCompileState& state, Variable* source, VarType& type) {
  if (source == nullptr) return nullptr;
  if (VarType::GetTypeInfo(*source) == &type) return source;
  Variable probe = TypeProbe(type);
  return EmitMove(state, &probe, nullptr, source, nullptr, false, false);
}

// The distance is counted in 32-bit words from the jump instruction itself and sits in the upper
// half of its first word. A jump at byte 40 to byte 72 stores 32 / 4 = 8, and a backward jump
// stores the low 16 bits of the negative count. The lower half is kept as it is.
void ScriptCompiler::PatchJump(FunctionCompileState& state, uint32_t* jump, uint32_t target) const {
  if (jump == nullptr) return;
  const auto distance = static_cast<int32_t>(target) - static_cast<int32_t>(state.CodeOffset(jump));
  *jump = (*jump & 0xFFFFu) | (static_cast<uint32_t>(static_cast<uint16_t>(distance / 4)) << 16);
}

// Points the jumps waiting in one list at the next instruction to be written. List 0 holds the
// jumps taken when a condition fails, list 1 those taken when it holds. Clearing the count keeps a
// later landing from moving the same jumps again.
void ScriptCompiler::LandJumps(FunctionCompileState& state, ScopeRecord& scope, int list) const {
  for (uint32_t i = 0; i < scope.conditionCount[list]; ++i) {
    PatchJump(state, scope.conditionJumps[list][i], state.writePosition);
  }
  scope.conditionCount[list] = 0;
}

// Literals take the expected type; names are variables, types or callbacks.
Variable* ScriptCompiler::CompileLeaf(FunctionCompileState& state, const Node& node,
                                      VarType* expected) {
  const CParserToken* const token = static_cast<const LeafNode&>(node).token;
  const char* const text = ParserTokenText(token);
  // Kept for the error messages of callers, which have no token at hand when a conversion fails
  // later.
  lastName_ = text;
  const uint16_t expectedKind =
      expected != nullptr ? expected->Kind() : static_cast<uint16_t>(kKindVoid);
  // An expected int, float or vector shapes the number straight away, so a "1" where a float is
  // wanted becomes a float constant without conversion code. With no expectation, or with a class
  // or typename, void is passed as the wanted type. Where a string or a callback is expected a
  // number is refused.
  if (token != nullptr && (token->type == kTokenNumber || token->type == kTokenHexadecimal)) {
    VarType* target = context_->VoidType();
    if (expectedKind == kKindInt || expectedKind == kKindFloat || expectedKind == kKindVector) {
      target = expected;
    } else if (expectedKind != kKindVoid && expectedKind != kKindTypename &&
               expectedKind != kKindClass) {
      Error("Incompatible parameter '%s'", text);
      return nullptr;
    }
    Variable* const constant = module_->ConstantFromToken(target, text, kTokenNumber, true);
    if (constant == nullptr) Error("Incompatible parameter '%s'", text);
    return constant;
  }
  // The literal becomes a vector constant just where a vector is expected. In other places it is a
  // string, and a mismatch is left to the caller's conversion.
  if (token != nullptr && token->type == kTokenQuotedString) {
    VarType* const target = expectedKind == kKindVector ? expected : context_->StringType();
    Variable* const constant = module_->ConstantFromToken(target, text, kTokenQuotedString, true);
    if (constant == nullptr) Error("Incompatible parameter '%s'", text);
    return constant;
  }
  if (std::strcmp(text, "NULL") == 0) return NullConstant();
  // A null from LookupVariable can mean an unknown name or a failure that it has reported. The
  // error count tells them apart, and only a silent miss goes on to types and callbacks.
  const int32_t errorsBefore = tokenizer_ != nullptr ? tokenizer_->ErrorCount() : 0;
  Variable* const variable = LookupVariable(state, text, nullptr, state.function, false);
  if (variable != nullptr) return variable;
  if (tokenizer_ != nullptr && tokenizer_->ErrorCount() != errorsBefore) return nullptr;
  VarType* const type = LookupType(state, text);
  // Where a callback is expected the name is not taken as a type, which leaves a function of that
  // name to MakeCallback.
  if (type != nullptr && expectedKind != kKindFunc) {
    if ((type->Flags() & kTypeForwardDeclared) != 0) {
      Error("Can't get typename from forward declaration '%s'. Use Type(\"name\") instead", text);
      return nullptr;
    }
    // Where a typename is expected the name is the type itself, never the
    // class constant that stands for the class in other expressions.
    Variable* constant = expectedKind == kKindTypename
                             ? nullptr
                             : type->Module()->TypeConstant(TypeWordIndex(type->TypeWord()));
    // Null means that a typename is wanted or that the type has no constant of its own; both get a
    // fresh record whose value is the pointer to the type.
    if (constant == nullptr) {
      constant = module_->NewVariable(context_->TypenameType(), kVarConst, 1, true, nullptr);
      if (constant == nullptr) return nullptr;
      constant->value.p = type;
      module_->TypenameConstants().push_back(constant);
    }
    return constant;
  }
  if (expectedKind == kKindFunc) {
    const int32_t before = tokenizer_ != nullptr ? tokenizer_->ErrorCount() : 0;
    if (Variable* const callback = MakeCallback(state, text, nullptr, nullptr)) return callback;
    if (tokenizer_ != nullptr && tokenizer_->ErrorCount() != before) return nullptr;
  }
  // Given only while no error has been counted, so one mistake does not drag a row of unknown
  // names behind it.
  if (tokenizer_ == nullptr || tokenizer_->ErrorCount() == 0) {
    Error("Can't find variable '%s'", text);
  }
  return nullptr;
}

// Dispatches on the node's kind and returns null on failure. With index given, a "[" on a static
// array yields the array and sets *index, and the element is not loaded yet: a caller that wants
// the value uses CompileValue, one that stores uses the pair. Without index, CompileBinary loads
// the element itself.
Variable* ScriptCompiler::CompileExpression(FunctionCompileState& state, const Node* node,
                                            VarType* expected, Variable** index) {
  if (index != nullptr) *index = nullptr;
  if (node == nullptr) {
    Error("Syntax error");
    return nullptr;
  }
  switch (node->kind) {
    case kLeaf:
      return CompileLeaf(state, *node, expected);
    case kCall: {
      const auto& call = static_cast<const CallOp&>(*node);
      VarType* const type = LookupType(state, ParserTokenText(call.name));
      // "Foo(1)" with the name of a class creates an instance, as the new node does. Enum types
      // can have the class kind as well, so they are kept out by their flag and go on as a call.
      if (type != nullptr && type->Kind() == kKindClass && (type->Flags() & kTypeEnum) == 0) {
        return CompileNew(state, call.firstArgument, static_cast<Class&>(*type));
      }
      return CompileCallOp(state, call, nullptr, nullptr, false, false);
    }
    case kUnary:
      return CompileUnary(state, static_cast<const UnaryOp&>(*node), expected, nullptr);
    case kBinary:
      return CompileBinary(state, static_cast<const BinaryOp&>(*node), expected, nullptr, index);
    case kNew: {
      const auto& made = static_cast<const NewOp&>(*node);
      if (made.type == nullptr) {
        Error("Syntax error");
        return nullptr;
      }
      DeclaredType declared;
      if (ResolveDeclaredType(state, *made.type, declared, nullptr, 0) < 0) return nullptr;
      if (declared.type == nullptr || declared.type->Kind() != kKindClass) {
        Error("Can't find class %s", ParserTokenText(made.type->name));
        return nullptr;
      }
      return CompileNew(state, made.firstArgument, static_cast<Class&>(*declared.type));
    }
    case kCast:
      return CompileCast(state, *node);
    // A list in braces needs an expected class that can be built from it. Static arrays other than
    // vectors have theirs unpacked in CompileAssignValue before this point. The general message
    // follows when CompileArrayLiteral fails without reporting anything.
    case kList: {
      if (expected != nullptr && expected->Kind() == kKindClass) {
        const int32_t before = tokenizer_ != nullptr ? tokenizer_->ErrorCount() : 0;
        if (Variable* const made = CompileArrayLiteral(state, static_cast<const ListNode&>(*node),
                                                       static_cast<Class&>(*expected))) {
          return made;
        }
        if (tokenizer_ != nullptr && tokenizer_->ErrorCount() != before) return nullptr;
      }
      const char* const name = expected != nullptr ? expected->Name() : "";
      Error("Array initialization of non-array type '%s'", name);
      return nullptr;
    }
    default:
      if (tokenizer_ == nullptr || tokenizer_->ErrorCount() == 0) {
        Error("Can't find variable '%s'", lastName_);
      }
      return nullptr;
  }
}

// Turns the array and index pair that CompileExpression may leave into a loaded element.
// lastIndexIsComponent_ describes the index compiled last, so it must be read before another
// expression is compiled. For a vector v, v[1] has the type float although the array's own type is
// vector.
Variable* ScriptCompiler::CompileValue(FunctionCompileState& state, const Node* node,
                                       VarType* expected) {
  Variable* index = nullptr;
  Variable* const value = CompileExpression(state, node, expected, &index);
  if (value == nullptr || index == nullptr) return value;
  VarType* const arrayType = VarType::GetTypeInfo(*value);
  if (arrayType == nullptr) return nullptr;
  VarType& elementType = lastIndexIsComponent_ ? *context_->FloatType() : *arrayType;
  Variable probe = TypeProbe(elementType);
  Variable* const element = EmitMove(state, &probe, nullptr, value, index, false, false);
  if (element == nullptr) Error("Incompatible parameter '%s'", value->name);
  return element;
}

// The operand is compiled with the cast's type already expected, so a number literal may need no
// conversion at all. The last argument of EmitMove is true for this written cast and false for the
// implicit conversions in the other methods here.
Variable* ScriptCompiler::CompileCast(FunctionCompileState& state, const Node& node) {
  const auto& cast = static_cast<const CastNode&>(node);
  if (cast.type == nullptr) {
    Error("Syntax error");
    return nullptr;
  }
  DeclaredType declared;
  if (ResolveDeclaredType(state, *cast.type, declared, nullptr, 0) < 0) return nullptr;
  Variable* const value = CompileValue(state, cast.operand, declared.type);
  if (value == nullptr) return nullptr;
  if (VarType::GetTypeInfo(*value) == declared.type) return value;
  Variable probe = TypeProbe(*declared.type);
  Variable* const converted = EmitMove(state, &probe, nullptr, value, nullptr, false, true);
  if (converted == nullptr) Error("Incompatible parameter '%s'", lastName_);
  return converted;
}

// target names the variable the result should be built in, and it reaches arithmetic, comparisons
// and logic. Indexing, member access and assignment take no notice of it, which is why
// CompileAssignValue does not send those here with one.
Variable* ScriptCompiler::CompileBinary(FunctionCompileState& state, const BinaryOp& node,
                                        VarType* expected, Variable* target, Variable** index) {
  const char* const op = ParserTokenText(node.op);
  if (std::strcmp(op, "[") == 0) {
    Variable* elementIndex = nullptr;
    Variable* const array = CompileIndex(state, node, &elementIndex);
    if (index != nullptr) {
      *index = elementIndex;
      return array;
    }
    if (array == nullptr) return nullptr;
    VarType& elementType =
        lastIndexIsComponent_ ? *context_->FloatType() : *VarType::GetTypeInfo(*array);
    Variable probe = TypeProbe(elementType);
    return EmitMove(state, &probe, nullptr, array, elementIndex, false, false);
  }
  if (std::strcmp(op, ".") == 0) return CompileMember(state, node, expected);
  if (std::strcmp(op, "=") == 0 || IsCompound(op)) return CompileAssignment(state, node);
  if (IsComparison(op) || IsLogical(op)) {
    return CompileTruthValue(state, node, expected, target, false);
  }
  return CompileArithmetic(state, node, expected, target);
}

// Both operands of a constant operation are constants of the result type.
Variable* ScriptCompiler::FoldConstants(uint8_t opcode, const Variable& left, const Variable& right,
                                        VarType& type, bool& folded) {
  // Two answers go back: folded tells whether the operation was settled here, and the result is
  // the constant. A null with folded set means that the constant could not be made, and folded
  // cleared means that the instruction has to be emitted.
  folded = true;
  if (type.Kind() == kKindInt) {
    // Unsigned arithmetic wraps where signed overflow would be undefined: 2147483647 + 1 gives
    // 0x80000000, which reads back as -2147483648.
    const auto a = static_cast<uint32_t>(left.value.i);
    const auto b = static_cast<uint32_t>(right.value.i);
    uint32_t result = 0;
    switch (opcode) {
      case kOpAddi:
        result = a + b;
        break;
      case kOpSubi:
        result = a - b;
        break;
      case kOpMuli:
        result = a * b;
        break;
      case kOpAndi:
        result = a & b;
        break;
      case kOpOri:
        result = a | b;
        break;
      case kOpDivi:
      case kOpModi: {
        // Zero divisors and the overflowing quotient are the machine's.
        const int32_t x = left.value.i;
        const int32_t y = right.value.i;
        if (y == 0 || (x == INT32_MIN && y == -1)) {
          folded = false;
          return nullptr;
        }
        // Division truncates towards zero: -7 / 2 folds to -3 and -7 % 2 to -1.
        result = static_cast<uint32_t>(opcode == kOpDivi ? x / y : x % y);
        break;
      }
      // Shifts and the exclusive or are not folded and stay instructions.
      default:
        folded = false;
        return nullptr;
    }
    Variable* const constant = IntConstant(static_cast<int32_t>(result));
    if (constant == nullptr) return nullptr;
    // The constant from IntConstant may have the plain int type. For another type of int kind the
    // same bits go into a constant of that type, because later checks compare types by identity.
    if (VarType::GetTypeInfo(*constant) == &type) return constant;
    return MakeConstant(type, constant->value.raw);
  }
  if (type.Kind() == kKindFloat) {
    const float a = left.value.f;
    const float b = right.value.f;
    float result = 0;
    switch (opcode) {
      case kOpAddf:
        result = a + b;
        break;
      case kOpSubf:
        result = a - b;
        break;
      case kOpMulf:
        result = a * b;
        break;
      case kOpDivf:
        // A zero or NaN divisor is left to the instruction, as the int case does with zero.
        if (b == 0 || std::isnan(b)) {
          folded = false;
          return nullptr;
        }
        result = a / b;
        break;
      default:
        folded = false;
        return nullptr;
    }
    Variable value;
    // A float fills just part of raw, and MakeConstant is given the whole of it, so the remaining
    // bytes must be set first.
    value.value.raw = 0;
    value.value.f = result;
    return MakeConstant(type, value.value.raw);
  }
  folded = false;
  return nullptr;
}

// Loads both operands, settles the result type, converts, and then takes the shortest form that
// fits: a folded constant, an increment or decrement of the target, or an instruction with three
// operands. A temporary for the result is allocated only when that last form is reached without a
// target.
Variable* ScriptCompiler::CompileArithmetic(FunctionCompileState& state, const BinaryOp& node,
                                            VarType* expected, Variable* target) {
  const char* const op = ParserTokenText(node.op);
  if (expected != nullptr && expected->Kind() == kKindVoid) expected = nullptr;
  // An expected int is not passed down: the operands first load with the type they have by
  // themselves and are converted to int afterwards. With a float expected "1 / 2" has float
  // operands and gives 0.5; with an int expected both sides end as int and it gives 0.
  VarType* const operandExpected =
      expected != nullptr && expected->Kind() != kKindInt ? expected : nullptr;
  Variable* left = CompileValue(state, node.left, operandExpected);
  if (left == nullptr) return nullptr;
  Variable* right = nullptr;
  // A string on the left wants text on the right. A right side whose type has its own "ToString"
  // is replaced by the result of that call: an instance is the object called on, any other value
  // is passed as the argument. If there is no such method, or it is just a forward declaration,
  // the conversion below has to do the work.
  if (left->Kind() == kKindString) {
    right = CompileValue(state, node.right, nullptr);
    if (right == nullptr) return nullptr;
    if (right->Kind() != kKindString) {
      VarType* const rightType = VarType::GetTypeInfo(*right);
      const int32_t found = rightType != nullptr ? rightType->LocalFunctionIndex("ToString") : -1;
      if (found >= 0 && !IsForwardMethod(*rightType->Functions()[static_cast<size_t>(found)])) {
        FunctionRecord& toString = *rightType->Functions()[static_cast<size_t>(found)];
        std::vector<Variable*> none;
        const bool onInstance = right->Kind() == kKindClass;
        if (!onInstance) none.push_back(right);
        right = EmitCall(state, toString, found + 1, onInstance ? right : nullptr, nullptr, 0, none,
                         false, onInstance ? nullptr : rightType);
        if (right == nullptr) return nullptr;
      }
    }
  } else {
    right = CompileValue(state, node.right, operandExpected);
    if (right == nullptr) return nullptr;
  }
  // Vector rows need no test, as "*", "+" and "-" have int rows too. This separates an operator
  // unknown to arithmetic from one that exists but does not fit the result kind, which is reported
  // further down.
  if (LookupOperator(op, kKindInt) == 0 && LookupOperator(op, kKindFloat) == 0 &&
      LookupOperator(op, kKindString) == 0) {
    Error("Unexpected '%s'", op);
    return nullptr;
  }
  // The expected type wins. Without one, int with float gives float, float with a single vector
  // gives vector, and any other pair takes the type of the left side; "2 + 0.5" is thus computed
  // as the float 2.5. Whole arrays are kept out of the widening to vector.
  VarType* resultType = expected;
  if (resultType == nullptr) {
    const uint16_t a = left->Kind();
    const uint16_t b = right->Kind();
    const bool leftArray = IsPlainArray(*left) || (a == kKindVector && left->dim2 > 1);
    const bool rightArray = IsPlainArray(*right) || (b == kKindVector && right->dim2 > 1);
    if ((a == kKindFloat && b == kKindInt) || (a == kKindInt && b == kKindFloat)) {
      resultType = context_->FloatType();
    } else if (((a == kKindFloat && b == kKindVector) || (a == kKindVector && b == kKindFloat)) &&
               !leftArray && !rightArray) {
      resultType = context_->VectorType();
    } else {
      resultType = VarType::GetTypeInfo(*left);
    }
  }
  if (resultType == nullptr) return nullptr;
  const uint16_t resultKind = resultType->Kind();
  uint8_t opcode = 0;
  const bool product = std::strcmp(op, "*") == 0;
  // For two vectors a wanted float asks for the dot product, while a wanted vector goes to the
  // table's cross product below. The dot and scale forms take operands whose types differ from the
  // result, so they have to bypass the conversion to the result type.
  if (product && resultKind == kKindFloat && left->Kind() == kKindVector &&
      right->Kind() == kKindVector) {
    opcode = kOpDotv;
  } else if (product && resultKind == kKindVector && left->Kind() == kKindVector &&
             right->Kind() == kKindFloat) {
    opcode = kOpScalev;
  } else {
    Variable* const convertedLeft = ConvertTo(state, left, *resultType);
    Variable* const convertedRight =
        convertedLeft != nullptr ? ConvertTo(state, right, *resultType) : nullptr;
    if (convertedLeft == nullptr || convertedRight == nullptr) {
      Error("Incompatible parameter '%s'", lastName_);
      return nullptr;
    }
    left = convertedLeft;
    right = convertedRight;
    opcode = LookupOperator(op, resultKind);
    if (opcode == 0) {
      Error("Unknown operator '%s'", op);
      return nullptr;
    }
  }
  // Both operands must have exactly the result type, so the dot and scale forms do not qualify.
  // With a target the folded constant is moved into it, and without one the constant itself is the
  // result.
  if (optimisation_ > 1 && IsConstant(*left) && IsConstant(*right) &&
      VarType::GetTypeInfo(*left) == resultType && VarType::GetTypeInfo(*right) == resultType) {
    bool folded = false;
    Variable* const constant = FoldConstants(opcode, *left, *right, *resultType, folded);
    if (folded) {
      if (constant == nullptr || target == nullptr) return constant;
      return EmitMove(state, target, nullptr, constant, nullptr, true, false);
    }
  }
  // "x = x + 1" and "x = 1 + x" become a kOpInc on x, and "x = x - 1" a kOpDec. Since "1 - x" is
  // no decrement, the subtraction looks for the one on the right side alone. The short form needs
  // the variable read and the variable written to be the same record.
  if (target != nullptr) {
    const bool one = [&](const Variable* v) {
      return v != nullptr && IsConstant(*v) && v->Kind() == kKindInt && v->value.i == 1 &&
             VarType::GetTypeInfo(*v) == context_->IntType();
    }(right);
    if (opcode == kOpAddi &&
        ((left == target && one) || (right == target && IsConstant(*left) && left->value.i == 1 &&
                                     left->Kind() == kKindInt))) {
      uint32_t* const instruction = Emit(state, kOpInc, 0);
      if (instruction == nullptr) return nullptr;
      SetOperand(instruction, 1, OperandIndex(state, target));
      return target;
    }
    if (opcode == kOpSubi && left == target && one) {
      uint32_t* const instruction = Emit(state, kOpDec, 0);
      if (instruction == nullptr) return nullptr;
      SetOperand(instruction, 1, OperandIndex(state, target));
      return target;
    }
  }
  // Two whole arrays can be combined, and so can two values, but not one with the other. A vector
  // counts as a value here.
  if ((IsPlainArray(*left) != IsPlainArray(*right))) {
    Error("Mixed value and array");
    return nullptr;
  }
  Variable* const result = target != nullptr ? target : AllocTemp(*resultType);
  if (result == nullptr) return nullptr;
  uint32_t* const instruction = Emit(state, opcode, 0);
  if (instruction == nullptr) return nullptr;
  SetOperand(instruction, 1, OperandIndex(state, left));
  SetOperand(instruction, 2, OperandIndex(state, right));
  SetOperand(instruction, 3, OperandIndex(state, result));
  // The operands are given back once the instruction holds their indexes. The result is spared,
  // and a record that serves as both operands is released once.
  if (left != result) ReleaseTemp(left);
  if (right != result && right != left) ReleaseTemp(right);
  return result;
}

// A comparison, "&&", "||" or "!" as an int value: 1 when it holds.
Variable* ScriptCompiler::CompileTruthValue(FunctionCompileState& state, const Node& node,
                                            VarType* expected, Variable* target, bool negate) {
  VarType* const resultType =
      target != nullptr
          ? VarType::GetTypeInfo(*target)
          : (expected != nullptr && expected->Kind() != kKindVoid ? expected : context_->IntType());
  if (resultType == nullptr || resultType->Kind() != kKindInt) {
    Error("Can't condition to non Int type");
    return nullptr;
  }
  // The code is laid out as the condition, a move of the value for "holds", a jump over, and a
  // move of the value for "fails". The condition's failing jumps land on the second move, and the
  // jump over lands behind it. negate swaps the two values and leaves the condition alone.
  ScopeRecord* const scope = PushScope(state, kScopeCondition);
  if (scope == nullptr) return nullptr;
  const bool ok = CompileCondition(state, &node, *scope, false);
  // The result is written after the condition has been worked out, so "x = x < 3" still compares
  // the old x although x is the target.
  Variable* const result = ok ? (target != nullptr ? target : AllocTemp(*resultType)) : nullptr;
  bool emitted = false;
  if (result != nullptr) {
    uint32_t* const first = Emit(state, kOpImove, 0);
    uint32_t* const over = first != nullptr ? Emit(state, kOpJump, 0) : nullptr;
    if (over != nullptr) {
      const int32_t holds = negate ? 0 : 1;
      std::memcpy(first + 1, &holds, 4);
      SetOperand(first, 2, OperandIndex(state, result));
      LandJumps(state, *scope, 0);
      uint32_t* const second = Emit(state, kOpImove, 0);
      if (second != nullptr) {
        const int32_t fails = negate ? 1 : 0;
        std::memcpy(second + 1, &fails, 4);
        SetOperand(second, 2, OperandIndex(state, result));
        PatchJump(state, over, state.writePosition);
        emitted = true;
      }
    }
  }
  // Runs on failure too, to balance PushScope; jumps that were not landed are dropped with the
  // scope.
  --state.scopeDepth;
  return emitted ? result : nullptr;
}

Variable* ScriptCompiler::CompileUnary(FunctionCompileState& state, const UnaryOp& node,
                                       VarType* expected, Variable* target) {
  const char* const op = ParserTokenText(node.op);
  if (std::strcmp(op, "!") == 0) {
    // The operand is passed on, not this node, so CompileCondition does not meet the "!" and
    // negate a second time.
    return CompileTruthValue(state, *node.operand, expected, target, true);
  }
  if (std::strcmp(op, "++") == 0 || std::strcmp(op, "--") == 0) {
    const bool up = op[0] == '+';
    // Asking for the index keeps "a[i]" from being loaded into a temporary, where the step would
    // change nothing but the copy. An element is refused instead.
    Variable* index = nullptr;
    Variable* const operand = CompileExpression(state, node.operand, nullptr, &index);
    if (operand == nullptr) return nullptr;
    if (index != nullptr) {
      Error("TEMP_ERROR: += etc. not supported on arrays");
      return nullptr;
    }
    if ((operand->flags & kVarConst) != 0) {
      Error("Trying to modify write protected variable '%s'", operand->name);
      return nullptr;
    }
    uint32_t* instruction = nullptr;
    if (operand->Kind() == kKindInt) {
      instruction = Emit(state, up ? kOpInc : kOpDec, 0);
      if (instruction == nullptr) return nullptr;
      SetOperand(instruction, 1, OperandIndex(state, operand));
      // The variable itself is the result and not a copy, so whatever uses the expression reads it
      // after the step.
      return operand;
    }
    // A float has no step opcode here: "++" becomes x + 1.0 written back to x, with the 1.0 as an
    // interned constant.
    const bool isFloat = operand->Kind() == kKindFloat;
    Variable one;
    Variable* constant = context_->Constant(1);
    if (isFloat) {
      one.value.raw = 0;
      one.value.f = 1.0f;
      constant = MakeConstant(*context_->FloatType(), one.value.raw);
      if (constant == nullptr) return nullptr;
    }
    instruction = Emit(state, isFloat ? (up ? kOpAddf : kOpSubf) : (up ? kOpAddi : kOpSubi), 0);
    if (instruction == nullptr) return nullptr;
    SetOperand(instruction, 1, OperandIndex(state, operand));
    SetOperand(instruction, 2, OperandIndex(state, constant));
    SetOperand(instruction, 3, OperandIndex(state, operand));
    return operand;
  }
  if (std::strcmp(op, "-") == 0) {
    VarType* const operandExpected =
        expected != nullptr && expected->Kind() != kKindVoid ? expected : nullptr;
    Variable* const operand = CompileValue(state, node.operand, operandExpected);
    if (operand == nullptr) return nullptr;
    uint8_t opcode = 0;
    switch (operand->Kind()) {
      case kKindInt:
        opcode = kOpSubi;
        break;
      case kKindFloat:
        opcode = kOpSubf;
        break;
      case kKindVector:
        opcode = kOpSubv;
        break;
      default: {
        const VarType* const type = VarType::GetTypeInfo(*operand);
        Error("Bad type '%s'", type != nullptr ? type->Name() : "");
        return nullptr;
      }
    }
    VarType* const type = VarType::GetTypeInfo(*operand);
    if (type == nullptr) return nullptr;
    // For "-5" the operand arrives as the constant 5 and a constant -5 comes out without any code.
    // The unsigned subtraction avoids an overflow on -2147483648, which negates to itself. Vectors
    // go on to the instruction, zero minus the operand.
    if (optimisation_ > 1 && IsConstant(*operand) && opcode != kOpSubv) {
      Variable negated;
      negated.value.raw = 0;
      if (opcode == kOpSubi) {
        negated.value.i = static_cast<int32_t>(0u - static_cast<uint32_t>(operand->value.i));
      } else {
        negated.value.f = -operand->value.f;
      }
      Variable* const constant = opcode == kOpSubi && type == context_->IntType()
                                     ? IntConstant(negated.value.i)
                                     : MakeConstant(*type, negated.value.raw);
      if (constant == nullptr || target == nullptr) return constant;
      return EmitMove(state, target, nullptr, constant, nullptr, true, false);
    }
    Variable* const result = target != nullptr ? target : AllocTemp(*type);
    if (result == nullptr) return nullptr;
    uint32_t* const instruction = Emit(state, opcode, 0);
    if (instruction == nullptr) return nullptr;
    SetOperand(instruction, 1, OperandIndex(state, ZeroConstant(operand->Kind())));
    SetOperand(instruction, 2, OperandIndex(state, operand));
    SetOperand(instruction, 3, OperandIndex(state, result));
    if (operand != result) ReleaseTemp(operand);
    return result;
  }
  if (std::strcmp(op, "~") == 0) {
    // The target's type decides first, then the expected type, then int. An expected float is
    // refused and not converted, and the operand is compiled as an int whatever the result type
    // is.
    VarType* const resultType =
        target != nullptr
            ? VarType::GetTypeInfo(*target)
            : (expected != nullptr && expected->Kind() != kKindVoid ? expected
                                                                    : context_->IntType());
    if (resultType == nullptr || resultType->Kind() != kKindInt) {
      Error("'~' : illegal on operands of type '%s'",
            resultType != nullptr ? resultType->Name() : "");
      return nullptr;
    }
    Variable* const operand = CompileValue(state, node.operand, context_->IntType());
    if (operand == nullptr) return nullptr;
    Variable* const result = target != nullptr ? target : AllocTemp(*resultType);
    if (result == nullptr) return nullptr;
    uint32_t* const instruction = Emit(state, kOpNoti, 0);
    if (instruction == nullptr) return nullptr;
    SetOperand(instruction, 1, OperandIndex(state, operand));
    SetOperand(instruction, 2, OperandIndex(state, result));
    if (operand != result) ReleaseTemp(operand);
    return result;
  }
  Error("Unexpected '%s'", op);
  return nullptr;
}

// One or two indexes on a static array or a vector; the result is the array
// with the linear index in *index.
Variable* ScriptCompiler::CompileIndex(FunctionCompileState& state, const BinaryOp& node,
                                       Variable** index) {
  // The request is for this one index. It is taken and cleared before anything else is compiled,
  // so the indexes inside the key or the base are plain loads: in "m[a[0]] = 1" m is the target
  // while a[0] is read.
  const bool asTarget = containerTarget_;
  containerTarget_ = false;
  // Indexes are gathered from the right, since "m[1][2]" is a tree with the 2 at its top:
  // indexes[0] is 2 and indexes[1] is 1. Further levels are counted but not kept, which is enough
  // for the error below.
  const Node* indexes[2] = {node.right, nullptr};
  int count = 1;
  const Node* base = node.left;
  while (base != nullptr && base->kind == kBinary &&
         Is(static_cast<const BinaryOp*>(base)->op, "[")) {
    const auto& inner = static_cast<const BinaryOp&>(*base);
    if (count < 2) indexes[count] = inner.right;
    ++count;
    base = inner.left;
  }
  // A container named directly takes its own key type (a map's key).
  VarType* keyType = nullptr;
  if (count == 1 && base != nullptr && base->kind == kLeaf) {
    const char* const name = ParserTokenText(static_cast<const LeafNode*>(base)->token);
    const Variable* const named = module_->Pool().Find(name) != nullptr
                                      ? LookupVariable(state, name, nullptr, state.function, false)
                                      : nullptr;
    VarType* const namedType = named != nullptr ? VarType::GetTypeInfo(*named) : nullptr;
    // The key type is learnt from the container's "Get", which must take one parameter; parameters
    // come first among the locals, so locals[0] is the key. Without this an index is turned into
    // an int, which the key of a map need not be.
    FunctionRecord* const get =
        namedType != nullptr && named->Kind() == kKindClass && !named->IsStaticArray()
            ? LookupFunction(state, "Get", namedType, true)
            : nullptr;
    if (get != nullptr && get->paramCount == 1) keyType = VarType::GetTypeInfo(*get->locals[0]);
  }
  Variable* values[2] = {};
  // The code for the indexes goes out before the code for the base, and the rightmost index comes
  // first. An index with side effects therefore runs before the base is worked out.
  for (int i = 0; i < count && i < 2; ++i) {
    if (keyType != nullptr) {
      values[i] = CompileValue(state, indexes[i], keyType);
      if (values[i] == nullptr) return nullptr;
      continue;
    }
    values[i] = CompileValue(state, indexes[i], context_->IntType());
    if (values[i] == nullptr) return nullptr;
    if (values[i]->Kind() != kKindInt) {
      values[i] = ConvertTo(state, values[i], *context_->IntType());
      if (values[i] == nullptr) {
        Error("Incompatible parameter '%s'", lastName_);
        return nullptr;
      }
    }
  }
  // The base is compiled before the number of indexes is judged, so that the message can name it.
  Variable* const array = CompileExpression(state, base, nullptr, nullptr);
  if (array == nullptr) return nullptr;
  if (count > 2) {
    Error("Subscript out of range on variable %s", array->name);
    return nullptr;
  }
  if (array->Kind() == kKindClass && !array->IsStaticArray()) {
    // A container: "Get" level by level from the leftmost index; an
    // assignment target keeps the last level for "Set".
    Variable* container = array;
    // For "c[a][b]" values[1] is a: Get(a) comes first and has to give another container. When
    // reading, Get(b) is then called on that one. As a target, the inner container and b go back
    // to CompileAssignment, and CompileContainerStore calls Set(b, value).
    if (count == 2) {
      container = CallContainerMethod(state, *container, "Get", {values[1]});
      if (container == nullptr) return nullptr;
      if (container->Kind() != kKindClass || container->IsStaticArray()) {
        Error("'%s' is not array", array->name);
        return nullptr;
      }
    }
    if (asTarget) {
      lastIndexIsContainer_ = true;
      *index = values[0];
      return container;
    }
    return CallContainerMethod(state, *container, "Get", {values[0]});
  }
  if (keyType != nullptr) {
    Error("'%s' is not array", array->name);
    return nullptr;
  }
  if (!array->IsStaticArray()) {
    Error("'%s' is not array", array->name);
    return nullptr;
  }
  const bool vector = array->Kind() == kKindVector;
  // A vector has three components. A second size of 0 marks a single vector; for an array of
  // vectors it is dim2, and the left index then picks the vector and the right one the component.
  const uint32_t firstSize = vector ? 3u : array->ElementCount();
  const uint32_t secondSize = vector ? (array->dim2 <= 1 ? 0u : array->dim2) : 1u;
  // A component is a float: it is named by one index on a single vector or by two on an array of
  // vectors, while one index on such an array names a whole vector. The flag is set after the
  // nested expressions are compiled, because an index among them sets it as well.
  lastIndexIsComponent_ = vector && (secondSize == 0 || count == 2);
  // values[0] is the rightmost index, the start; the one left of it is
  // scaled by the first size.
  Variable* linear = values[0];
  // For "v[2][1]" on an array of vectors the linear index is 2 * 3 + 1 = 7. With constant indexes
  // and optimisation_ above 1 it is worked out here; otherwise instructions compute it.
  if (count == 2) {
    Variable* scaled = values[1];
    if (optimisation_ > 1 && IsConstant(*scaled)) {
      scaled =
          IntConstant(static_cast<int32_t>(static_cast<uint32_t>(scaled->value.i) * firstSize));
      if (scaled == nullptr) return nullptr;
    } else {
      Variable* const product = AllocTemp(*context_->IntType());
      if (product == nullptr) return nullptr;
      // A size of 8 gives a shift of 3, and the multiplication becomes a shift to the left. A
      // negative answer means that the size is no power of two, as with a vector's 3, and the
      // multiplication stays.
      const int shift = BitIndexOfPowerOfTwo(firstSize);
      uint32_t* const instruction =
          Emit(state, optimisation_ > 1 && shift >= 0 ? kOpLsli : kOpMuli, 0);
      if (instruction == nullptr) return nullptr;
      Variable* const factor = optimisation_ > 1 && shift >= 0
                                   ? IntConstant(shift)
                                   : IntConstant(static_cast<int32_t>(firstSize));
      if (factor == nullptr) return nullptr;
      SetOperand(instruction, 1, OperandIndex(state, scaled));
      SetOperand(instruction, 2, OperandIndex(state, factor));
      SetOperand(instruction, 3, OperandIndex(state, product));
      ReleaseTemp(scaled);
      scaled = product;
    }
    if (optimisation_ > 1 && IsConstant(*scaled) && IsConstant(*linear)) {
      linear = IntConstant(scaled->value.i + linear->value.i);
      if (linear == nullptr) return nullptr;
    } else if (optimisation_ > 1 && IsConstant(*linear) && linear->value.i == 0) {
      // Adding zero is skipped: for "v[i][0]" the product i * 3 is already the linear index.
      linear = scaled;
    } else if (optimisation_ > 1 && IsConstant(*scaled) && scaled->value.i == 0) {
      // linear stays
    } else {
      // A temporary product is used again for the sum. Anything else, such as a constant, must not
      // be overwritten, so a new temporary is taken.
      Variable* const sum = IsTemporary(scaled) ? scaled : AllocTemp(*context_->IntType());
      if (sum == nullptr) return nullptr;
      uint32_t* const instruction = Emit(state, kOpAddi, 0);
      if (instruction == nullptr) return nullptr;
      SetOperand(instruction, 1, OperandIndex(state, scaled));
      SetOperand(instruction, 2, OperandIndex(state, linear));
      SetOperand(instruction, 3, OperandIndex(state, sum));
      if (linear != sum) ReleaseTemp(linear);
      linear = sum;
    }
  }
  // Only a constant index on a single vector is judged here: 0, 1 and 2 pass, and -1 or 3 is
  // reported.
  if (vector && secondSize == 0 && IsConstant(*linear) &&
      (linear->value.i < 0 || static_cast<uint32_t>(linear->value.i) >= firstSize)) {
    Error("Subscript out of range on variable %s", array->name);
    return nullptr;
  }
  if (IsConstant(*linear) && linear->value.i >= 10) {
    // A folded index above the preset constants lives in a temporary.
    Variable* const held = AllocTemp(*context_->IntType());
    if (held == nullptr) return nullptr;
    uint32_t* const instruction = Emit(state, kOpImove, 0);
    if (instruction == nullptr) return nullptr;
    std::memcpy(instruction + 1, &linear->value.i, 4);
    SetOperand(instruction, 2, OperandIndex(state, held));
    linear = held;
  }
  *index = linear;
  return array;
}

// The left side is a type name, which gives static access, or an expression that gives an
// instance. The right side is a call or a plain name. What comes back is a static member's own
// record, a reference that ties a member to its instance, the result of a call, or a callback
// where one is expected.
Variable* ScriptCompiler::CompileMember(FunctionCompileState& state, const BinaryOp& node,
                                        VarType* expected) {
  VarType* scope = nullptr;
  Variable* instance = nullptr;
  bool staticAccess = false;
  if (node.left != nullptr && node.left->kind == kLeaf) {
    const char* const name = ParserTokenText(static_cast<const LeafNode*>(node.left)->token);
    const char* const canonical = module_->Pool().Find(name);
    // A variable hides a type of the same name. "this" and "super" are not tried as variables at
    // this point; unless a type answers to the name, they are compiled as the instance below.
    const bool isVariable = canonical != nullptr && std::strcmp(name, "this") != 0 &&
                            std::strcmp(name, "super") != 0 &&
                            LookupVariable(state, name, nullptr, state.function, false) != nullptr;
    VarType* const type = isVariable ? nullptr : LookupType(state, name);
    if (type != nullptr) {
      scope = type;
      staticAccess = true;
    }
  }
  if (!staticAccess) {
    // CompileValue also loads an element, so in "a[0].b" the instance is the object held in the
    // element and not the array.
    instance = CompileValue(state, node.left, nullptr);
    if (instance == nullptr) return nullptr;
    scope = VarType::GetTypeInfo(*instance);
    if (scope == nullptr) return nullptr;
    // In "a.b.c" the reference to b depends on a, so b is put into a temporary of its own before c
    // is tied to it. The opcode depends on how b is held: a strong reference takes kOpMovefm, a
    // plain one kOpMovec.
    if (instance->IsInstanceMember() && instance->Kind() == kKindClass) {
      // A member reached through another instance holds the instance the
      // access goes through: load it first.
      Variable* const holder = AllocTemp(*scope);
      if (holder == nullptr) return nullptr;
      uint32_t* const instruction =
          Emit(state, VarType::IsStrongClassRef(*instance) ? kOpMovefm : kOpMovec, 0);
      if (instruction == nullptr) return nullptr;
      SetOperand(instruction, 1, OperandIndex(state, instance));
      SetOperand(instruction, 2, OperandIndex(state, holder));
      instance = holder;
    }
  }
  if (node.right != nullptr && node.right->kind == kCall) {
    // A call through a type name or through "super" states the class to look in; for any other
    // instance null is passed as the scope.
    const bool isSuper = instance == context_->Super();
    return CompileCallOp(state, static_cast<const CallOp&>(*node.right), instance,
                         staticAccess || isSuper ? scope : nullptr, false, staticAccess);
  }
  if (node.right == nullptr || node.right->kind != kLeaf) {
    Error("Syntax error");
    return nullptr;
  }
  const char* const name = ParserTokenText(static_cast<const LeafNode*>(node.right)->token);
  lastName_ = name;
  MemberVariable* const member =
      scope->Kind() == kKindClass ? static_cast<Class*>(scope)->FindVariable(name) : nullptr;
  if (member == nullptr) {
    // Where a callback is expected, "obj.Method" without parentheses stands for the method itself.
    // With static access no instance is passed on. The error count again separates a silent miss
    // from one that was reported.
    if (expected != nullptr && expected->Kind() == kKindFunc) {
      const int32_t before = tokenizer_ != nullptr ? tokenizer_->ErrorCount() : 0;
      if (Variable* const callback =
              MakeCallback(state, name, staticAccess ? nullptr : instance, scope)) {
        return callback;
      }
      if (tokenizer_ != nullptr && tokenizer_->ErrorCount() != before) return nullptr;
    }
    Error("Can't find variable '%s'", name);
    return nullptr;
  }
  // The access check comes before static and instance members part ways, so it covers both.
  if (!CheckVariableAccess(state, *member, *scope, instance, false)) return nullptr;
  if (!member->IsInstanceMember()) return member;
  // "Type.member" leaves instance null, and then there is no object to read an instance member
  // from.
  if (instance == nullptr) {
    Error("Trying to access non-static member '%s' from static method '%s'", name,
          state.function != nullptr ? state.function->name : "");
    return nullptr;
  }
  return MakeMemberReference(state, *scope, *member, instance);
}

// Stores in one of three ways: a list fills an array element by element, an operator builds its
// result directly in the target, and everything else is compiled first and then moved. Write
// protection is not tested here; CompileAssignment does that before the call.
bool ScriptCompiler::CompileAssignValue(FunctionCompileState& state, Variable* target,
                                        const Node* value) {
  if (target == nullptr || value == nullptr) {
    Error("Syntax error");
    return false;
  }
  VarType* const type = VarType::GetTypeInfo(*target);
  if (type == nullptr) return false;
  if (value->kind == kList && target->IsStaticArray() && target->Kind() != kKindVector) {
    uint32_t filled = 0;
    Variable* const position = AllocTemp(*context_->IntType());
    if (position == nullptr) return false;
    uint32_t* const start = Emit(state, kOpImove, 0);
    if (start == nullptr) return false;
    SetOperand(start, 2, OperandIndex(state, position));
    // position is an index kept at run time that steps by one after each store. Five values for an
    // array of four fail at the fifth; with fewer values no store is emitted for the remaining
    // elements.
    for (const Node* element = static_cast<const ListNode*>(value)->firstElement;
         element != nullptr; element = element->next) {
      if (++filled > target->ElementCount()) {
        Error("Too many values");
        return false;
      }
      Variable* item = CompileValue(state, element, type);
      // ConvertTo passes a null on, so a value that failed to compile and one that failed to
      // convert end in the same message.
      item = ConvertTo(state, item, *type);
      if (item == nullptr ||
          EmitMove(state, target, position, item, nullptr, true, false) == nullptr) {
        Error("Incompatible parameter '%s'", target->name);
        return false;
      }
      ReleaseTemp(item);
      uint32_t* const step = Emit(state, kOpInc, 0);
      if (step == nullptr) return false;
      SetOperand(step, 1, OperandIndex(state, position));
    }
    ReleaseTemp(position);
    return true;
  }
  // Lets "x = a + b" write the sum into x without a temporary. Whole arrays are left out, and so
  // are "[", "." and the assignments, which yield a variable of their own and would leave the
  // target unwritten.
  const bool singleValue =
      !target->IsStaticArray() || (target->Kind() == kKindVector && target->dim2 <= 1);
  if (value->kind == kBinary && singleValue) {
    const char* const op = ParserTokenText(static_cast<const BinaryOp*>(value)->op);
    if (std::strcmp(op, "[") != 0 && std::strcmp(op, ".") != 0 && std::strcmp(op, "=") != 0 &&
        !IsCompound(op)) {
      return CompileBinary(state, static_cast<const BinaryOp&>(*value), type, target, nullptr) !=
             nullptr;
    }
  }
  const int32_t errorsBefore = tokenizer_ != nullptr ? tokenizer_->ErrorCount() : 0;
  Variable* valueIndex = nullptr;
  Variable* const source = CompileExpression(state, value, type, &valueIndex);
  if (source == nullptr) return false;
  // A call that returns nothing ends up here, as there is no value to store.
  if (source->Kind() == kKindVoid) {
    Error("Incompatible parameter '%s'", target->name);
    return false;
  }
  // Whole arrays are moved only between equal element counts. A single element picked by
  // valueIndex is not held to that, since the count of its array says nothing about it.
  if (target->IsStaticArray() && source->IsStaticArray() && valueIndex == nullptr &&
      target->ElementCount() != source->ElementCount()) {
    Error("Incompatible parameter '%s'", target->name);
    return false;
  }
  Variable* moved = nullptr;
  if (valueIndex != nullptr) {
    // An element that already has the target's type is moved in one step. Otherwise it is fetched
    // in its own type and a second move converts it, as when an int variable takes v[0], the float
    // component of a vector.
    Variable* const element = [&]() -> Variable* {
      VarType& elementType =
          lastIndexIsComponent_ ? *context_->FloatType() : *VarType::GetTypeInfo(*source);
      if (&elementType == type) {
        return EmitMove(state, target, nullptr, source, valueIndex, true, false) != nullptr
                   ? target
                   : nullptr;
      }
      Variable probe = TypeProbe(elementType);
      Variable* const fetched = EmitMove(state, &probe, nullptr, source, valueIndex, false, false);
      return fetched != nullptr ? EmitMove(state, target, nullptr, fetched, nullptr, true, false)
                                : nullptr;
    }();
    moved = element;
  } else {
    moved = EmitMove(state, target, nullptr, source, nullptr, true, false);
  }
  if (moved == nullptr) {
    // EmitMove may have given the reason already; the general message is for a failure without
    // one.
    if (tokenizer_ == nullptr || tokenizer_->ErrorCount() == errorsBefore) {
      Error("Incompatible parameter '%s'", target->name);
    }
    return false;
  }
  return true;
}

// container[key] = value: "Set" with the key and the value converted to
// the element type.
Variable* ScriptCompiler::CompileContainerStore(FunctionCompileState& state, Variable& container,
                                                Variable& key, const Node* value) {
  VarType* const type = VarType::GetTypeInfo(container);
  FunctionRecord* const set = type != nullptr ? LookupFunction(state, "Set", type, true) : nullptr;
  if (set == nullptr || set->paramCount != 2) {
    Error("'%s' is not array", container.name != nullptr ? container.name : lastName_);
    return nullptr;
  }
  // Parameters come first among the locals, so locals[1] is the value parameter and gives the
  // element type.
  VarType* const elementType = VarType::GetTypeInfo(*set->locals[1]);
  if (elementType == nullptr) return nullptr;
  Variable* stored = CompileValue(state, value, elementType);
  if (stored == nullptr) return nullptr;
  stored = ConvertArgument(state, stored, *set, *set->locals[1]);
  if (stored == nullptr) {
    Error("Incompatible parameter '%s'", container.name != nullptr ? container.name : lastName_);
    return nullptr;
  }
  // The expression's result is the container, not the value that was stored.
  return CallContainerMethod(state, container, "Set", {&key, stored}) != nullptr ? &container
                                                                                 : nullptr;
}

// Two flags carry word to and from CompileIndex: containerTarget_ asks it to stop before the last
// "Get", and lastIndexIsContainer_ answers that it did. Both are settled and cleared before the
// right side is compiled, because that side may hold indexes and assignments of its own.
Variable* ScriptCompiler::CompileAssignment(FunctionCompileState& state, const BinaryOp& node) {
  const char* const op = ParserTokenText(node.op);
  Variable* index = nullptr;
  containerTarget_ = std::strcmp(op, "=") == 0;
  lastIndexIsContainer_ = false;
  Variable* const target = CompileExpression(state, node.left, nullptr, &index);
  containerTarget_ = false;
  const bool intoContainer = lastIndexIsContainer_ && index != nullptr;
  lastIndexIsContainer_ = false;
  if (target == nullptr) return nullptr;
  if (intoContainer) return CompileContainerStore(state, *target, *index, node.right);
  if (std::strcmp(op, "=") == 0) {
    if (index != nullptr) {
      // The element type is fixed before the right side is compiled, since an index there would
      // change lastIndexIsComponent_. In "v[0] = 2" on a vector the 2 is wanted as a float.
      VarType& elementType =
          lastIndexIsComponent_ ? *context_->FloatType() : *VarType::GetTypeInfo(*target);
      if (!CheckWritable(state, *target)) return nullptr;
      Variable* value = CompileValue(state, node.right, &elementType);
      value = ConvertTo(state, value, elementType);
      if (value == nullptr ||
          EmitMove(state, target, index, value, nullptr, true, false) == nullptr) {
        Error("Incompatible parameter '%s'", target->name);
        return nullptr;
      }
      // The value and the index were in use until the store was emitted, so they are given back
      // after it.
      ReleaseTemp(value);
      ReleaseTemp(index);
      return target;
    }
    if (!CheckWritable(state, *target)) return nullptr;
    return CompileAssignValue(state, target, node.right) ? target : nullptr;
  }
  if (index != nullptr) {
    Error("TEMP_ERROR: += etc. not supported on arrays");
    return nullptr;
  }
  if (!CheckWritable(state, *target)) return nullptr;
  VarType* const type = VarType::GetTypeInfo(*target);
  if (type == nullptr) return nullptr;
  Variable* value = CompileValue(state, node.right, type);
  if (value == nullptr) return nullptr;
  const uint8_t opcode = LookupOperator(op, target->Kind());
  // A string append takes the value in the type it came with; the other operators need the
  // target's type on both sides.
  if (opcode != kOpAdds) value = ConvertTo(state, value, *type);
  if (value == nullptr) {
    Error("Incompatible parameter '%s'", target->name);
    return nullptr;
  }
  if (IsPlainArray(*target) != IsPlainArray(*value)) {
    Error("Mixed value and array");
    return nullptr;
  }
  // Reached when the table has no row for this operator and kind, for example "*=" on a vector.
  if (opcode == 0) {
    Error("Internal compiler error %s : %d", "src/script/compiler/expression_compiler.cpp",
          __LINE__);
    return nullptr;
  }
  // One instruction does it all, with the target as left operand and as result: "x += 2" on an int
  // is kOpAddi with x, 2 and x.
  uint32_t* const instruction = Emit(state, opcode, 0);
  if (instruction == nullptr) return nullptr;
  SetOperand(instruction, 1, OperandIndex(state, target));
  SetOperand(instruction, 2, OperandIndex(state, value));
  SetOperand(instruction, 3, OperandIndex(state, target));
  ReleaseTemp(value);
  return target;
}

// A comparison: the compare instruction with the right operand first, then
// the branch.
bool ScriptCompiler::CompileCompare(FunctionCompileState& state, const BinaryOp& node,
                                    ScopeRecord& scope, bool jumpWhen, bool negated) {
  Variable* const left = CompileValue(state, node.left, nullptr);
  if (left == nullptr) return false;
  if (left->Kind() == kKindVoid) {
    Error("Can't condition 'void' type");
    return false;
  }
  VarType* const leftType = VarType::GetTypeInfo(*left);
  if (leftType == nullptr) return false;
  // The left side's type is expected of the right side: in "f < 1" with a float f the 1 becomes a
  // float constant at once.
  Variable* right = CompileValue(state, node.right, leftType);
  if (right == nullptr) return false;
  if (right->Kind() == kKindVoid) {
    Error("Can't condition 'void' type");
    return false;
  }
  // With a strong reference on either side no conversion takes place, and CompareOpcode picks the
  // opcode that reads it. Two plain class operands must be related but stay as they are; any other
  // right side is converted to the left side's type.
  if (!HoldsTracker(*left) && !HoldsTracker(*right)) {
    Variable* const converted = right->Kind() == kKindClass && left->Kind() == kKindClass
                                    ? (IsRelatedClass(*right, *left) ? right : nullptr)
                                    : ConvertTo(state, right, *leftType);
    if (converted == nullptr) {
      Error("Incompatible parameter '%s'", right->name != nullptr ? right->name : lastName_);
      return false;
    }
    right = converted;
  }
  // The right operand takes the first slot, and the opcode is chosen for
  // the slots as they are filled: a strong reference must be the side the
  // opcode reads through its tracker.
  uint32_t* const compare = Emit(state, CompareOpcode(*right, *left), 0);
  if (compare == nullptr) return false;
  SetOperand(compare, 1, OperandIndex(state, right));
  SetOperand(compare, 2, OperandIndex(state, left));
  // For "a < b" the table gives kOpBge, the branch for a false comparison, which is right when
  // jumpWhen and negated are both false. If just one of them is true the sense turns and kOpBlt is
  // used; if both are true the two reversals cancel out.
  uint8_t branch = LookupOperator(ParserTokenText(node.op), 0);
  if (jumpWhen != negated) branch = InvertBranch(branch);
  uint32_t* const jump = Emit(state, branch, 0);
  if (jump == nullptr) return false;
  // AddConditionJump's answer is read from the count. A jump that did not get into the list would
  // not be given its destination, so the compile fails here.
  const uint32_t before = scope.conditionCount[jumpWhen ? 1 : 0];
  AddConditionJump(scope, jumpWhen ? 1 : 0, jump);
  return scope.conditionCount[jumpWhen ? 1 : 0] > before;
}

// Emits code that jumps when the outcome equals jumpWhen and falls through otherwise. The jumps
// stay open in list 1 or 0 of the scope until LandJumps gives them a destination. negated carries
// the "!" signs met on the way down, so they cost no instructions.
bool ScriptCompiler::CompileCondition(FunctionCompileState& state, const Node* node,
                                      ScopeRecord& scope, bool jumpWhen, bool negated) {
  if (node == nullptr) {
    Error("Syntax error");
    return false;
  }
  const int list = jumpWhen ? 1 : 0;
  if (node->kind == kBinary) {
    const auto& binary = static_cast<const BinaryOp&>(*node);
    const char* const op = ParserTokenText(binary.op);
    const bool written = std::strcmp(op, "&&") == 0;
    if (written || std::strcmp(op, "||") == 0) {
      // Under a negation "&&" works as "||" and the other way round.
      const bool isAnd = written != negated;
      // Short circuit: the left side leaves early towards the answer it
      // decides; otherwise the right side decides.
      const bool decides = !isAnd;
      // The left side alone settles an "&&" when it is false and an "||" when it is true. If that
      // answer is also the one to jump on, both sides can use the same list: "a && b" with
      // jumpWhen false leaves either from a or from b.
      if (decides == jumpWhen) {
        return CompileCondition(state, binary.left, scope, jumpWhen, negated) &&
               CompileCondition(state, binary.right, scope, jumpWhen, negated);
      }
      // Here the left side's early answer means falling through. For "a || b" with jumpWhen false,
      // a true a jumps past the test of b. The inner scope keeps those jumps apart from the
      // caller's, and they land right behind the code of b.
      ScopeRecord* const inner = PushScope(state, kScopeCondition);
      if (inner == nullptr) return false;
      bool ok = CompileCondition(state, binary.left, *inner, decides, negated);
      ok = ok && CompileCondition(state, binary.right, scope, jumpWhen, negated);
      LandJumps(state, *inner, decides ? 1 : 0);
      --state.scopeDepth;
      return ok;
    }
    if (IsComparison(op)) return CompileCompare(state, binary, scope, jumpWhen, negated);
  }
  // The flag is toggled, not set, so "!!a" comes out as "a".
  if (node->kind == kUnary && Is(static_cast<const UnaryOp*>(node)->op, "!")) {
    return CompileCondition(state, static_cast<const UnaryOp*>(node)->operand, scope, jumpWhen,
                            !negated);
  }
  Variable* const value = CompileValue(state, node, nullptr);
  if (value == nullptr) return false;
  if (value->Kind() == kKindVoid) {
    Error("Can't condition 'void' type");
    return false;
  }
  // A plain value holds when it differs from the zero of its kind. With jumpWhen true and no
  // negation the branch is kOpBne, taken for a value that is not zero; a negation turns it into
  // kOpBeq.
  Variable* const zero = ZeroConstant(value->Kind());
  uint32_t* const compare = Emit(state, CompareOpcode(*zero, *value), 0);
  if (compare == nullptr) return false;
  SetOperand(compare, 1, OperandIndex(state, zero));
  SetOperand(compare, 2, OperandIndex(state, value));
  uint32_t* const jump = Emit(state, jumpWhen != negated ? kOpBne : kOpBeq, 0);
  if (jump == nullptr) return false;
  const uint32_t before = scope.conditionCount[list];
  AddConditionJump(scope, list, jump);
  return scope.conditionCount[list] > before;
}

}  // namespace zrn
