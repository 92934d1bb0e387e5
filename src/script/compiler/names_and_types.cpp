// Name lookup, move selection, conversions, access control and the
// expression temporaries of the compiler.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "src/script/compiler/script_compiler.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace zrn {

namespace {

// Kinds that exist only while a move is chosen.
constexpr uint16_t kKindAny = 0;
// EmitMove puts this in place of kKindClass for a strong reference, so the table below can choose
// between kOpMovec, kOpMovem, kOpMovefm and kOpMovetm.
constexpr uint16_t kKindStrong = 9;

// One row says which opcode moves a source kind into a destination kind; an indexed side is an
// element of an array or vector. temporaryOnPlainUse means that reading the value, without
// assigning it, needs a temporary for the result. castOnly rows are passed over unless the move is
// an explicit cast. No row has both sides indexed, so an element cannot move straight into another
// element.
struct MoveRule {
  uint16_t destinationKind;
  bool destinationIndexed;
  uint16_t sourceKind;
  bool sourceIndexed;
  uint8_t opcode;
  bool temporaryOnPlainUse;
  bool castOnly;
};

// The first matching rule wins.
constexpr MoveRule kMoveRules[] = {
    {kKindFloat, false, kKindInt, false, kOpCitf, true, false},
    {kKindInt, false, kKindFloat, false, kOpCfti, true, false},
    {kKindInt, false, kKindInt, false, kOpMove, false, false},
    {kKindFloat, false, kKindFloat, false, kOpMove, false, false},
    {kKindString, false, kKindString, false, kOpMoves, false, false},
    {kKindVector, false, kKindVector, false, kOpMovev, false, false},
    {kKindClass, false, kKindClass, false, kOpMovec, false, false},
    {kKindStrong, false, kKindStrong, false, kOpMovem, false, false},
    {kKindClass, false, kKindStrong, false, kOpMovefm, true, false},
    {kKindStrong, false, kKindClass, false, kOpMovetm, true, false},
    {12, false, 12, false, kOpMove, false, false},
    {13, false, 13, false, kOpMove, false, false},
    {14, false, 14, false, kOpMove, false, false},
    {15, false, 15, false, kOpMove, false, false},
    {kKindFunc, false, kKindInt, false, kOpMove, false, false},
    {kKindFunc, false, kKindFunc, false, kOpMove, false, false},
    {kKindInt, false, kKindClass, false, kOpMove, true, true},
    {kKindInt, false, kKindInt, true, kOpFfv, true, false},
    {kKindInt, true, kKindInt, false, kOpFtv, true, false},
    {kKindFloat, false, kKindFloat, true, kOpFfv, true, false},
    {kKindFloat, true, kKindFloat, false, kOpFtv, true, false},
    {kKindFloat, false, kKindVector, true, kOpFfv, true, false},
    {kKindVector, true, kKindFloat, false, kOpFtv, true, false},
    {kKindAny, false, kKindAny, true, kOpCfv, true, false},
    {kKindAny, true, kKindAny, false, kOpCtv, true, false},
    {kKindTypename, false, kKindTypename, false, kOpMovea, false, false},
};

bool KindMatches(uint16_t ruleKind, uint16_t kind) {
  return ruleKind == kKindAny || ruleKind == kind;
}

// The rows for exact kinds must stay above the kKindAny rows: a float read from a vector element
// meets kOpFfv before kOpCfv. Null means that no conversion exists.
const MoveRule* FindMoveRule(uint16_t destinationKind, bool destinationIndexed, uint16_t sourceKind,
                             bool sourceIndexed, bool explicitCast) {
  for (const MoveRule& rule : kMoveRules) {
    if (rule.castOnly && !explicitCast) continue;
    if (rule.destinationIndexed != destinationIndexed || rule.sourceIndexed != sourceIndexed) {
      continue;
    }
    if (KindMatches(rule.destinationKind, destinationKind) &&
        KindMatches(rule.sourceKind, sourceKind)) {
      return &rule;
    }
  }
  return nullptr;
}

// The instruction is seen as 16-bit halves, and an operand takes the first half of word number
// position: position 2 writes half 4, at byte offset 8. The other half of that word is left as it
// was.
void SetOperand(uint32_t* instruction, int position, uint16_t index) {
  reinterpret_cast<uint16_t*>(instruction)[position * 2] = index;
}

bool IsTemporary(const Variable& variable) {
  return variable.name != nullptr && variable.name[0] == '@';
}

bool IsIntConstant(const Variable& variable) {
  return (variable.flags & kVarConst) != 0 && variable.Kind() == kKindInt &&
         !variable.IsStaticArray();
}

bool IsForward(const VarType* type) {
  return type != nullptr && (type->Flags() & kTypeForwardDeclared) != 0;
}

const char* TypeNameOf(const Variable& variable) {
  const VarType* const type = VarType::GetTypeInfo(variable);
  return type != nullptr ? type->Name() : "?";
}

// A letter's place in this string is the number of its pool. AllocTemp goes from number to letter
// and TemporarySlot from letter to number, so the order must agree with the kPool constants.
constexpr char kPoolLetters[] = "mfcsv";

// The pool and slot of a temporary by its name ("@m03"); false for any
// other variable.
bool TemporarySlot(const Variable& variable, int& pool, int& slot) {
  if (!IsTemporary(variable)) return false;
  const char* const letter = std::strchr(kPoolLetters, variable.name[1]);
  // strchr also finds the terminating zero, so a name of just "@" is turned away here, before its
  // later characters are read.
  if (letter == nullptr || *letter == '\0') return false;
  pool = static_cast<int>(letter - kPoolLetters);
  // Two decimal digits: "@m03" gives slot 0 * 10 + 3 = 3.
  slot = (variable.name[2] - '0') * 10 + (variable.name[3] - '0');
  return slot >= 0 && slot < ScriptContext::kRegisterCount;
}

}  // namespace

int ScriptCompiler::PoolOf(uint16_t kind) {
  switch (kind) {
    case kKindFloat:
      return kPoolFloat;
    case kKindClass:
      return kPoolClass;
    case kKindString:
      return kPoolString;
    case kKindVector:
      return kPoolVector;
    default:
      return kPoolOther;
  }
}

// Takes the lowest free slot of the kind's pool: with mask 1011 in binary that is slot 2. The
// register belongs to the context and is reused, so its type and module are overwritten each time.
// A slot is one bit of a 32-bit mask, so kRegisterCount may not exceed 32. When the pool is full
// the compile is marked as failed and null is returned.
Variable* ScriptCompiler::AllocTemp(VarType& type) {
  const int pool = PoolOf(type.Kind());
  uint32_t& mask = temporaryMasks_[pool];
  for (int slot = 0; slot < ScriptContext::kRegisterCount; ++slot) {
    if ((mask & (1u << slot)) != 0) continue;
    mask |= 1u << slot;
    consumedTemps_[pool] &= ~(1u << slot);
    Variable& temporary = context_->Register(kPoolLetters[pool], slot);
    temporary.type = type.TypeWord();
    temporary.module = type.Module();
    return &temporary;
  }
  Error("Formula too complex");
  SetCompileSucceeded(false);
  return nullptr;
}

// Null and variables that are no temporary are ignored, so callers may pass any operand. A class
// register returns to the root class and does not keep the type of its last use.
void ScriptCompiler::ReleaseTemp(Variable* variable) {
  int pool = 0;
  int slot = 0;
  if (variable == nullptr || !TemporarySlot(*variable, pool, slot)) return;
  temporaryMasks_[pool] &= ~(1u << slot);
  consumedTemps_[pool] &= ~(1u << slot);
  if (pool == kPoolClass) {
    variable->type = context_->RootClass()->TypeWord();
    variable->module = context_->RootClass()->Module();
  }
}

void ScriptCompiler::ResetTemps() {
  for (uint32_t& mask : temporaryMasks_) mask = 0;
  for (uint32_t& mask : consumedTemps_) mask = 0;
}

// Consumed slots stay allocated: AllocTemp does not hand them out, but TemporaryCountWord no
// longer counts them. The mask keeps a slot that is already free from being marked.
void ScriptCompiler::ConsumeTemps(const Variable* const* values, size_t count) {
  for (size_t n = 0; n < count; ++n) {
    int pool = 0;
    int slot = 0;
    if (values[n] == nullptr || !TemporarySlot(*values[n], pool, slot)) continue;
    consumedTemps_[pool] |= (1u << slot) & temporaryMasks_[pool];
  }
}

// Packs five numbers into one word, each the highest slot in use plus one and not the count of
// slots: mask 101 in binary gives 3. With that in the kPoolOther pool and float slot 0 taken, the
// word is 1 << 4 | 3 = 19. The lower four fields are 4 bits wide, so a value above 15 would run
// into the next.
uint32_t ScriptCompiler::TemporaryCountWord() const {
  const auto used = [this](int pool) -> uint32_t {
    const uint32_t mask = temporaryMasks_[pool] & ~consumedTemps_[pool];
    uint32_t count = 0;
    while ((mask >> count) != 0) ++count;
    return count;
  };
  return used(kPoolVector) << 16 | used(kPoolString) << 12 | used(kPoolClass) << 8 |
         used(kPoolFloat) << 4 | used(kPoolOther);
}

// Class references are related in either direction, so a base may go into a derived reference as
// well as the reverse. The root class and forward-declared classes pass against any class. For
// other kinds it is enough that they are equal.
bool ScriptCompiler::IsRelatedClass(const Variable& source, const Variable& destination) const {
  if (source.Kind() != destination.Kind()) return false;
  if (source.Kind() != kKindClass) return true;
  const VarType* const from = VarType::GetTypeInfo(source);
  const VarType* const to = VarType::GetTypeInfo(destination);
  if ((source.flags & kVarConst) != 0 && from == context_->RootClass()) return true;
  if (from == context_->RootClass() || to == context_->RootClass()) return true;
  if (IsForward(from) || IsForward(to)) return true;
  for (const VarType* type = from; type != nullptr; type = type->Base()) {
    if (type == to) return true;
  }
  for (const VarType* type = to; type != nullptr; type = type->Base()) {
    if (type == from) return true;
  }
  return false;
}

// Ranks an argument for a parameter, lower being better: 0 for the same type, the number of steps
// up to a base class, 1 between plain int and float, 2 between ints when an enum is involved, 10
// for a void parameter, 100 for other class pairs and 1000 for the rest. An argument two classes
// below the parameter costs 2. Types are compared by address, so one type must have one VarType
// object.
int ScriptCompiler::ConversionCost(const VarType& parameter, const VarType& argument) {
  if (&parameter == &argument) return 0;
  if (parameter.Kind() == kKindVoid) return 10;
  if (parameter.Kind() == kKindClass && argument.Kind() == kKindClass) {
    int steps = 0;
    for (const VarType* type = &argument; type != nullptr; type = type->Base(), ++steps) {
      if (type == &parameter) return steps;
    }
    return 100;
  }
  const auto numeric = [](const VarType& type) {
    return type.Kind() == kKindInt || type.Kind() == kKindFloat;
  };
  const bool parameterPlain = numeric(parameter) && (parameter.Flags() & kTypeEnum) == 0;
  if (parameterPlain && numeric(argument) && (argument.Flags() & kTypeEnum) == 0) return 1;
  if (parameter.Kind() == kKindInt && argument.Kind() == kKindInt) return 2;
  return 1000;
}

bool ScriptCompiler::CheckWritable(const FunctionCompileState& state, const Variable& target) {
  if ((target.flags & kVarConst) == 0 || state.liftWriteProtection) return true;
  Error("Trying to modify write protected variable '%s'", target.name);
  return false;
}

// Returns the variable that holds the value after the move. With assign that is destination.
// Without it destination serves for its type: the source comes back as it is when it needs no
// conversion, else a temporary does. An int used as an int emits nothing; used as a float it gives
// kOpCitf into an "@f" register. Null means failure; for a null operand or a missing rule no error
// is reported here.
Variable* ScriptCompiler::EmitMove(FunctionCompileState& state, Variable* destination,
                                   Variable* destinationIndex, Variable* source,
                                   Variable* sourceIndex, bool assign, bool explicitCast) {
  if (source == nullptr || destination == nullptr) return nullptr;
  if (assign && !CheckWritable(state, *destination)) return nullptr;
  if (source->Kind() == kKindClass && destination->Kind() == kKindClass &&
      !IsRelatedClass(*source, *destination)) {
    Error("Types '%s' and '%s' are unrelated", TypeNameOf(*source), TypeNameOf(*destination));
    return nullptr;
  }
  // Refused even with an explicit cast; the castOnly row works the other way, from a class to an
  // int.
  if (source->Kind() == kKindInt &&
      (destination->Kind() == kKindClass || destination->Kind() == kKindTypename)) {
    Error("Only NULL assignment is allowed");
    return nullptr;
  }
  uint16_t destinationKind = destination->Kind();
  // A strong destination counts just when it is really written. For a plain use it stays a class
  // kind, so a strong source selects kOpMovefm and lands in a class register.
  if (assign && VarType::IsStrongClassRef(*destination) && !destination->IsStaticArray()) {
    destinationKind = kKindStrong;
  }
  uint16_t sourceKind = source->Kind();
  if (HoldsTracker(*source) && !source->IsStaticArray()) sourceKind = kKindStrong;
  const MoveRule* const rule = FindMoveRule(destinationKind, destinationIndex != nullptr,
                                            sourceKind, sourceIndex != nullptr, explicitCast);
  if (rule == nullptr) return nullptr;

  Variable* target = destination;
  if (!assign) {
    if (!rule->temporaryOnPlainUse) return source;
    // The operands are released before the result is allocated, so the result may take over their
    // register: an index held in @m00 can give way to an int result in @m00.
    ReleaseTemp(source);
    ReleaseTemp(sourceIndex);
    VarType* const type = VarType::GetTypeInfo(*destination);
    if (type == nullptr) return nullptr;
    target = AllocTemp(*type);
    if (target == nullptr) return nullptr;
  }

  Variable* const index = sourceIndex != nullptr ? sourceIndex : destinationIndex;
  if (index == nullptr) {
    uint8_t opcode = rule->opcode;
    const bool arrays = source->IsStaticArray() || target->IsStaticArray();
    if (arrays && (opcode == kOpMove || opcode == kOpMovec || opcode == kOpMoves)) {
      opcode = kOpMovea;
    }
    if (opcode == kOpMovev && source->dim2 > 1) opcode = kOpMovea;
    // The constant's 32 bits go into word 1 of kOpImove, so the move needs no source operand. A
    // plain float target does not get here, since its rule has kOpCitf.
    if (opcode == kOpMove && optimisation_ > 0 && IsIntConstant(*source) &&
        target->Kind() == kKindInt && !target->IsStaticArray()) {
      uint32_t* const instruction = Emit(state, kOpImove, 0);
      if (instruction == nullptr) return nullptr;
      std::memcpy(instruction + 1, &source->value.i, 4);
      SetOperand(instruction, 2, OperandIndex(state, target));
      state.lastMove = instruction;
      return target;
    }
    // Folds a conversion and the move after it: kOpCfti from f to @m00 followed by kOpMove from
    // @m00 to i becomes kOpCfti from f to i. The earlier instruction must still be the last one in
    // the code, and its target operand, half 4, must be this very temporary; otherwise the
    // redirected result would not be the value moved here.
    if (optimisation_ > 2 && (opcode == kOpMove || opcode == kOpMovec) && IsTemporary(*source) &&
        !IsTemporary(*target) && state.lastMove != nullptr) {
      uint32_t* const last = state.lastMove;
      const uint8_t lastOpcode = InstructionOpcode(*last);
      const bool endsHere =
          state.CodeOffset(last) + InstructionLength(*last) == state.writePosition;
      const uint16_t sourceOperand = OperandIndex(state, source);
      if (endsHere && reinterpret_cast<uint16_t*>(last)[4] == sourceOperand &&
          (lastOpcode == kOpCitf || lastOpcode == kOpCfti || lastOpcode == kOpFfv ||
           lastOpcode == kOpCfv)) {
        reinterpret_cast<uint16_t*>(last)[4] = OperandIndex(state, target);
        ReleaseTemp(source);
        return target;
      }
    }
    uint32_t* const instruction = Emit(state, opcode, 0);
    if (instruction == nullptr) return nullptr;
    SetOperand(instruction, 1, OperandIndex(state, source));
    SetOperand(instruction, 2, OperandIndex(state, target));
    state.lastMove = instruction;
    if (assign) ReleaseTemp(source);
    return target;
  }

  uint8_t opcode = rule->opcode;
  // The machine's component moves address the three floats of one vector;
  // elements of other arrays move through the element forms.
  if (opcode == kOpFfv && source->Kind() != kKindVector) opcode = kOpCfv;
  if (opcode == kOpFtv && target->Kind() != kKindVector) opcode = kOpCtv;
  // The immediate forms keep the index in the upper 16 bits of the first word, beside the opcode,
  // so it is bounded to 0 to 32767: index 2 adds 2 << 16 = 131072. Variable indexes and the
  // element forms use operand 3 instead.
  const bool constantIndex =
      optimisation_ > 0 && IsIntConstant(*index) && index->value.i >= 0 && index->value.i < 32768;
  uint32_t* instruction = nullptr;
  if (constantIndex && (opcode == kOpFfv || opcode == kOpFtv)) {
    opcode = opcode == kOpFfv ? kOpIfv : kOpItv;
    instruction = Emit(state, opcode, 0);
    if (instruction == nullptr) return nullptr;
    *instruction |= static_cast<uint32_t>(index->value.i) << 16;
  } else {
    instruction = Emit(state, opcode, 0);
    if (instruction == nullptr) return nullptr;
    SetOperand(instruction, 3, OperandIndex(state, index));
  }
  SetOperand(instruction, 1, OperandIndex(state, source));
  SetOperand(instruction, 2, OperandIndex(state, target));
  state.lastMove = instruction;
  return target;
}

VarType* ScriptCompiler::LookupType(const FunctionCompileState& state, const char* name) const {
  // Bindings are searched from the newest, so a later binding hides an earlier one of the same
  // name, and both hide the module's types. The pointer test spares the text comparison when both
  // names are the same string.
  for (auto binding = state.typeBindings.rbegin(); binding != state.typeBindings.rend();
       ++binding) {
    if (binding->first == name || std::strcmp(binding->first, name) == 0) return binding->second;
  }
  VarType* type = module_->FindType(name);
  // A typedef stands for its target; one without a target names nothing.
  while (type != nullptr && type->Kind() == kKindTypedef) {
    type = static_cast<TypedefType*>(type)->target;
  }
  return type;
}

// A bound name answers 0, because LookupType would give the binding and not the typedef. The flags
// are those of the named typedef itself; a typedef it refers to adds none.
uint32_t ScriptCompiler::TypedefModifiers(const FunctionCompileState& state,
                                          const char* name) const {
  for (const auto& binding : state.typeBindings) {
    if (binding.first == name || std::strcmp(binding.first, name) == 0) return 0;
  }
  VarType* const type = module_->FindType(name);
  if (type == nullptr || type->Kind() != kKindTypedef) return 0;
  return static_cast<TypedefType*>(type)->variableFlags;
}

// The first hit hides the rest: this and super, value bindings, the function's locals, members of
// the class, then globals of this module and its parents. Giving cls or setting classOnly limits
// the search to the class, apart from this and super; classOnly without cls means the current
// class.
Variable* ScriptCompiler::LookupVariable(FunctionCompileState& state, const char* name,
                                         VarType* cls, FunctionRecord* function, bool classOnly) {
  if (std::strcmp(name, "this") == 0 || std::strcmp(name, "super") == 0) {
    if (state.currentClass == nullptr) {
      Error("'this' or 'super' outside class is not valid");
      return nullptr;
    }
    if (state.function != nullptr && (state.function->flags & kFuncStatic) != 0) {
      Error("'this' or 'super' intside static method is not valid");
      return nullptr;
    }
    return name[0] == 't' ? context_->This() : context_->Super();
  }
  if (cls == nullptr && !classOnly) {
    for (const auto& [bound, value] : state.valueBindings) {
      if (std::strcmp(bound, name) == 0) return value;
    }
  }
  const char* const canonical = module_->Pool().Find(name);
  if (canonical == nullptr) {
    // Never named in this module: only a parent module's global can match.
    if (cls != nullptr || classOnly) return nullptr;
    for (ScriptModule* module = module_->Parent(); module != nullptr; module = module->Parent()) {
      Variable* const global = module->FindGlobal(name);
      if (global != nullptr) return global;
    }
    return nullptr;
  }
  const bool searchOutside = cls == nullptr && !classOnly;
  if (searchOutside && function != nullptr) {
    for (Variable* local : function->locals) {
      if (local->name != canonical) continue;
      // A record shared with an overridden function answers only to the
      // override's own name, bound above.
      const bool renamed =
          std::any_of(state.valueBindings.begin(), state.valueBindings.end(),
                      [local](const auto& binding) { return binding.second == local; });
      if (!renamed) return local;
    }
  }
  VarType* const scope = cls != nullptr ? cls : state.currentClass;
  if (scope != nullptr && scope->Kind() == kKindClass) {
    MemberVariable* const member = static_cast<Class*>(scope)->FindVariable(canonical);
    if (member != nullptr) {
      // A refused member ends the search with an error; a global of the same name is not tried
      // instead.
      if (!CheckVariableAccess(state, *member, *scope, nullptr, cls == nullptr)) return nullptr;
      if (!member->IsInstanceMember()) return member;
      return MakeMemberReference(state, *scope, *member, context_->This());
    }
  }
  if (searchOutside) {
    for (ScriptModule* module = module_; module != nullptr; module = module->Parent()) {
      Variable* const global = module->FindGlobal(canonical);
      if (global != nullptr) return global;
      for (Variable* candidate : module->Globals()) {
        if (candidate->name == canonical) return candidate;
      }
    }
  }
  return nullptr;
}

FunctionRecord* ScriptCompiler::LookupFunction(FunctionCompileState& state, const char* name,
                                               VarType* cls, bool classOnly) {
  // Positions are stored plus one, so 0 stands for not found: the first function of a table gives
  // 1.
  state.lastFoundPosition = 0;
  state.lastFoundInstance = nullptr;
  if (cls != nullptr) {
    for (const VarType* type = cls; type != nullptr; type = type->Base()) {
      const int32_t index = type->LocalFunctionIndex(name);
      if (index < 0) continue;
      FunctionRecord* const found = type->Functions()[static_cast<size_t>(index)];
      // A native no script declared has no parameters to call it with.
      if (IsForwardMethod(*found)) break;
      state.lastFoundPosition = index + 1;
      if (cls->Kind() == kKindClass) state.lastFoundInstance = context_->This();
      return found;
    }
    if (classOnly) return nullptr;
  }
  // Without a match in the class, a call falls back to the modules' functions, nearest module
  // first, and lastFoundInstance stays null.
  for (ScriptModule* module = module_; module != nullptr; module = module->Parent()) {
    const std::vector<FunctionRecord*>& functions = module->Functions();
    for (size_t i = 0; i < functions.size(); ++i) {
      if (std::strcmp(functions[i]->name, name) == 0) {
        state.lastFoundPosition = static_cast<int32_t>(i) + 1;
        return functions[i];
      }
    }
  }
  return nullptr;
}

namespace {

// Whether the class may use a private entry at position of cls's table:
// walking up while the base still has that position, the class reached
// last must be the current class.
const VarType* DeclaringClass(const VarType& cls, int32_t position, bool functions) {
  const VarType* reached = &cls;
  for (const VarType* base = cls.Base(); base != nullptr; base = base->Base()) {
    // The test relies on a derived table starting with the entries of its base. If the base has 3
    // entries, position 2 is inherited from it, while position 3 is the derived class's own.
    const size_t size = functions ? base->Functions().size() : base->Members().size();
    if (static_cast<size_t>(position) >= size) break;
    if ((base->Flags() & (kTypeForwardDeclared | kTypeTemplated)) != 0) break;
    reached = base;
  }
  return reached;
}

bool Inherits(const VarType* type, const VarType* ancestor) {
  for (; type != nullptr; type = type->Base()) {
    if (type == ancestor) return true;
  }
  return false;
}

}  // namespace

bool ScriptCompiler::CheckMethodAccess(FunctionCompileState& state, const FunctionRecord& method,
                                       VarType& cls, const Variable* instance) {
  const VarType* const current = state.currentClass;
  if ((method.flags & kFuncPrivate) != 0) {
    // The class whose own table holds the method, then up while the bases
    // still have a function at its position.
    const VarType* owner = &cls;
    int32_t position = -1;
    for (const VarType* type = &cls; type != nullptr && position < 0; type = type->Base()) {
      position = type->LocalFunctionIndex(method.name);
      owner = type;
    }
    const VarType* const declaring = position >= 0 ? DeclaringClass(*owner, position, true) : owner;
    // declaring is cls or one of its bases, and current must be cls or derived from it, so a
    // private method passes just when all three are the same class.
    if (current == nullptr || !Inherits(current, &cls) || declaring != current) {
      Error("Method '%s' is private", method.name);
      return false;
    }
  } else if ((method.flags & kFuncProtected) != 0) {
    if (current == nullptr || !Inherits(current, &cls)) {
      Error("Method '%s' is protected", method.name);
      return false;
    }
  }
  const FunctionRecord* const caller = state.function;
  const bool needsInstance = (method.flags & kFuncStatic) == 0;
  const bool callerStatic = caller != nullptr && (caller->flags & kFuncStatic) != 0;
  // From a static method a call on the implied object fails, while one on another instance passes.
  if (needsInstance && callerStatic && (instance == nullptr || instance == context_->This())) {
    Error("Trying to access non-static member '%s' from static method '%s'", method.name,
          caller->name);
    return false;
  }
  return true;
}

bool ScriptCompiler::CheckVariableAccess(FunctionCompileState& state, const MemberVariable& member,
                                         VarType& cls, const Variable* instance, bool bareName) {
  (void)instance;
  const VarType* const current = state.currentClass;
  if ((member.flags & kVarPrivate) != 0) {
    const VarType* owner = &cls;
    // The walk does not stop at the first match, so owner ends as the topmost class that declares
    // the name. Unlike for private methods, cls may be derived from the current class, as long as
    // the current class is that owner.
    for (const VarType* type = &cls; type != nullptr; type = type->Base()) {
      if (type->LocalMemberIndex(member.name) >= 0) owner = type;
    }
    if (current == nullptr || owner != current) {
      Error("Variable '%s' is private", member.name);
      return false;
    }
  } else if ((member.flags & kVarProtected) != 0) {
    if (current == nullptr || !Inherits(current, &cls)) {
      Error("Variable '%s' is protected", member.name);
      return false;
    }
  }
  const FunctionRecord* const caller = state.function;
  // A bare name implies the current object, which a static method lacks; a member reached through
  // an explicit instance is not stopped here.
  if (bareName && member.IsInstanceMember() && caller != nullptr &&
      (caller->flags & kFuncStatic) != 0) {
    Error("Trying to access non-static member '%s' from static method '%s'", member.name,
          caller->name);
    return false;
  }
  return true;
}

// One private constructor anywhere up the chain refuses the class. The current class is not
// consulted, so the class's own methods are refused too. With report false the answer comes
// without an error message.
bool ScriptCompiler::CheckConstructorAccess(VarType& cls, bool report) {
  for (VarType* type = &cls; type != nullptr; type = type->Base()) {
    if (type->Kind() != kKindClass) continue;
    const FunctionRecord* const constructor = static_cast<Class*>(type)->Constructor();
    if (constructor != nullptr && (constructor->flags & kFuncPrivate) != 0) {
      if (report) Error("Method '%s' is private", constructor->name);
      return false;
    }
  }
  return true;
}

// Follows the rule of CheckConstructorAccess, applied to the destructors of the class and its
// bases.
bool ScriptCompiler::CheckDestructorAccess(VarType& cls, bool report) {
  for (VarType* type = &cls; type != nullptr; type = type->Base()) {
    if (type->Kind() != kKindClass) continue;
    const FunctionRecord* const destructor = static_cast<Class*>(type)->Destructor();
    if (destructor != nullptr && (destructor->flags & kFuncPrivate) != 0) {
      if (report) Error("Method '%s' is private", destructor->name);
      return false;
    }
  }
  return true;
}

// Returns what the call passes: the argument itself when it fits as it is, or the parameter once a
// move into it has been emitted. Null means a failed argument or move.
Variable* ScriptCompiler::ConvertArgument(FunctionCompileState& state, Variable* argument,
                                          FunctionRecord& function, Variable& parameter) {
  if (argument == nullptr) return nullptr;
  const bool valueOut = (parameter.flags & (kVarOut | kVarInout)) != 0;
  // Declared "proto" without "native".
  if ((function.flags & kFuncInternal) != 0) {
    // Out parameters and kinds from kKindVoid on are passed unconverted. For the rest a plain use
    // is enough, so the value may stay where it is or go to a register; a strong parameter is
    // really written.
    if (valueOut || parameter.Kind() >= kKindVoid) return argument;
    const bool strong = VarType::IsStrongClassRef(parameter);
    return EmitMove(state, &parameter, nullptr, argument, nullptr, strong, false);
  }
  const bool argumentStrong = HoldsTracker(*argument);
  const bool parameterStrong = VarType::IsStrongClassRef(parameter);
  const bool scriptFunction = (function.flags & kFuncScript) != 0;
  const bool sameType = argument->type == parameter.type && argument->module == parameter.module;
  const bool plainMatch = !argumentStrong && !parameterStrong;
  const bool zeroArray = parameter.IsStaticArray() && parameter.dim1 == 0;
  // This and the next condition force a move even between equal types: an instance member is a
  // reference into an object, and a script function's out value is placed in the parameter
  // variable itself.
  const bool memberEntry = argument->IsInstanceMember();
  const bool valueOutOfScript = scriptFunction && valueOut && parameter.Kind() != kKindClass;
  if (sameType &&
      (plainMatch || (scriptFunction && argumentStrong == parameterStrong) || zeroArray) &&
      !memberEntry && !valueOutOfScript) {
    return argument;
  }
  // Moved as an assignment, so the write protection and strong reference rules of EmitMove apply
  // to the parameter.
  return EmitMove(state, &parameter, nullptr, argument, nullptr, true, false) != nullptr
             ? &parameter
             : nullptr;
}

}  // namespace zrn
