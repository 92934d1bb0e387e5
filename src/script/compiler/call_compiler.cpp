// Calls of every form with overload resolution, default and out arguments,
// construction with `new`, and `delete`.

#include <algorithm>
#include <cstring>
#include <string>

#include "src/script/compiler/script_compiler.h"
#include "src/script/compiler/syntax_tree.h"
#include "src/script/vm/native_declarations.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "src/system/static_buffer.h"

namespace zrn {

using namespace SyntaxtTree;

namespace {

// Caps the list that CompileCallOp compiles ahead of overload resolution: sixteen values are
// accepted and a seventeenth is an error. Calls to a function without overloads do not pass
// through this check.
constexpr uint32_t kMaxArguments = 16;
// Both constants share 16 bits with the call site's index. kImmUnoptimised is 0x8000 and 0x4000
// together, so it contains the kImmDefaults bit: where it is applied, that bit is set whether or
// not a default argument was filled in.
constexpr uint16_t kImmDefaults = 0x4000;
constexpr uint16_t kImmUnoptimised = 0xC000;

const char* TypeNameOf(const Variable& variable) {
  const VarType* const type = VarType::GetTypeInfo(variable);
  return type != nullptr ? type->Name() : "?";
}

// Tells a computed value by its name alone, so a variable without a name does not count as
// temporary. The checks on out arguments, receivers and delete operands rest on this leading '@'.
bool IsTemporary(const Variable& variable) {
  return variable.name != nullptr && variable.name[0] == '@';
}

// Whether function is name itself or one of its generated overloads.
bool IsOverloadOf(const FunctionRecord& function, const char* name) {
  const size_t length = std::strlen(name);
  // A match on the first length characters proves that function.name is at least that long, so
  // reading the character after them stays in bounds. For "Foo", the names "Foo" and "Foo#2"
  // match, while "Foobar" fails on the 'b'.
  return std::strncmp(function.name, name, length) == 0 &&
         (function.name[length] == '\0' || function.name[length] == '#');
}

// Operands are 16-bit indices packed into 32-bit instruction words, so the offset counts bytes and
// may point into the middle of a word.
void PutOperand(uint32_t* instruction, uint32_t byteOffset, uint16_t index) {
  std::memcpy(reinterpret_cast<uint8_t*>(instruction) + byteOffset, &index, 2);
}

}  // namespace

// Emits the push or the pop of a variable's value, with the opcode chosen by its kind. EmitCall
// uses the two forms as a pair around a repeated call; both must get the same variable, because
// kind and count are derived from it and have to agree on the two sides.
bool ScriptCompiler::EmitPushPop(FunctionCompileState& state, Variable& variable, bool push) {
  uint8_t opcode = 0;
  switch (variable.Kind()) {
    case kKindVector:
      opcode = push ? kOpPushv : kOpPopv;
      break;
    case kKindString:
      opcode = push ? kOpPushs : kOpPops;
      break;
    case kKindClass:
      opcode = push ? kOpPushc : kOpPopc;
      break;
    case kKindTypename:
      opcode = push ? kOpPushr : kOpPopr;
      break;
    default:
      opcode = push ? kOpPush : kOpPop;
      break;
  }
  uint32_t* const instruction = Emit(state, opcode, 0);
  if (instruction == nullptr) return false;
  // The count goes into the upper half of the first word, so a count of 4 adds 0x00040000. A
  // vector takes its count from dim2, raised to at least 1 when dim2 is zero.
  const uint32_t count = variable.Kind() == kKindVector ? std::max<uint32_t>(variable.dim2, 1)
                                                        : variable.ElementCount();
  *instruction |= (count & 0xFFFFu) << 16;
  PutOperand(instruction, 4, OperandIndex(state, &variable));
  return true;
}

// Picks the cheapest candidate by summing ConversionCost over the written arguments. The class's
// table is searched first; the modules, from this one up through its parents, are tried only when
// it gave nothing and classOnly is false, and the first module with a match ends the search.
// position is written only on success and counts from 1 in the table where the function was found.
FunctionRecord* ScriptCompiler::ResolveOverload(FunctionCompileState& state, const char* name,
                                                VarType* cls,
                                                const std::vector<VarType*>& argumentTypes,
                                                int limit, bool classOnly, int32_t& position) {
  (void)state;
  struct Candidate {
    FunctionRecord* function;
    int32_t position;
  };
  std::vector<Candidate> best;
  // Starting one above the limit lets a candidate that costs exactly limit still win: with a limit
  // of 100, bestCost starts at 101.
  int bestCost = limit + 1;
  const auto consider = [&](const std::vector<FunctionRecord*>& table) {
    for (size_t i = 0; i < table.size(); ++i) {
      FunctionRecord* const function = table[i];
      if (function == nullptr || IsForwardMethod(*function) || !IsOverloadOf(*function, name)) {
        continue;
      }
      // The receiver of a value type's method is not written as an argument.
      const size_t hidden = TakesReceiverValue(*function) ? 1 : 0;
      // requiredCount and paramCount both include the hidden receiver, so it is added to the
      // written arguments before comparing. A value type's method with paramCount 3 and
      // requiredCount 2 takes one or two written arguments.
      if (argumentTypes.size() + hidden > function->paramCount ||
          function->requiredCount > argumentTypes.size() + hidden) {
        continue;
      }
      int cost = 0;
      for (size_t n = 0; n < argumentTypes.size() && cost <= limit; ++n) {
        const VarType* const parameter = VarType::GetTypeInfo(*function->locals[n + hidden]);
        // A parameter or argument without a known type prices the candidate out of reach, which
        // drops this one and lets the others compete.
        if (parameter == nullptr || argumentTypes[n] == nullptr) {
          cost = limit + 1;
          break;
        }
        cost += ConversionCost(*parameter, *argumentTypes[n]);
      }
      if (cost > limit) continue;
      // A strictly cheaper candidate clears the list and an equal one joins it. Costs of 3, 1 and
      // 1 leave the two at 1, and more than one entry at the end is reported as ambiguous.
      if (cost < bestCost) {
        bestCost = cost;
        best.clear();
      }
      if (cost == bestCost) best.push_back({function, static_cast<int32_t>(i) + 1});
    }
  };
  if (cls != nullptr) consider(cls->Functions());
  if (best.empty() && !classOnly) {
    for (ScriptModule* module = module_; module != nullptr && best.empty();
         module = module->Parent()) {
      consider(module->Functions());
    }
  }
  if (best.empty()) {
    Error("Can't find matching overload for function '%s'", name);
    return nullptr;
  }
  if (best.size() > 1) {
    std::string message = "Ambiguous function call '";
    message += name;
    message += "', candidates:";
    for (const Candidate& candidate : best) {
      message += "\n\t";
      message += candidate.function->name;
      message += "(";
      const uint32_t hidden = TakesReceiverValue(*candidate.function) ? 1 : 0;
      for (uint32_t n = hidden; n < candidate.function->paramCount; ++n) {
        if (n != hidden) message += ", ";
        message += TypeNameOf(*candidate.function->locals[n]);
      }
      message += ")";
    }
    Error("%s", message.c_str());
    return nullptr;
  }
  position = best.front().position;
  return best.front().function;
}

// Adds one operand to passed for each parameter from firstParameter on, taken from precompiled
// when that is given and otherwise by compiling the nodes in order. Entries already in passed stay
// in front, so a hidden receiver keeps index 0 and each operand lines up with its parameter in
// function.locals. On failure passed may be left partly filled.
bool ScriptCompiler::CollectArguments(FunctionCompileState& state, FunctionRecord& function,
                                      const Node* firstArgument,
                                      const std::vector<Variable*>* precompiled,
                                      size_t firstParameter, std::vector<Variable*>& passed,
                                      uint16_t& flags, bool checkOut) {
  const Node* argument = firstArgument;
  size_t next = 0;
  const auto hasArgument = [&] {
    return precompiled != nullptr ? next < precompiled->size() : argument != nullptr;
  };
  const bool script = (function.flags & kFuncScript) != 0;
  std::vector<std::pair<Variable*, Variable*>> copyBack;
  for (size_t n = firstParameter; n < function.paramCount; ++n) {
    Variable& parameter = *function.locals[n];
    if (!hasArgument()) {
      // defaults holds pointers to the parameters themselves, so this looks for the parameter's
      // address and not for an equal value.
      const bool hasDefault = std::find(function.defaults.begin(), function.defaults.end(),
                                        &parameter) != function.defaults.end();
      if (!hasDefault) {
        Error("Not enough parameters in function '%s'", function.name);
        return false;
      }
      VarType* const type = VarType::GetTypeInfo(parameter);
      Variable* const copy =
          type != nullptr
              ? module_->NewVariable(type, kVarConst | (parameter.flags & kVarStaticArray), 1, true,
                                     parameter.name)
              : nullptr;
      if (copy == nullptr) {
        Error("Out of memory!");
        SetCompileSucceeded(false);
        return false;
      }
      // A vector's value is a pointer to its storage, so its three floats (12 bytes) are copied
      // into the storage of the new constant. Copying the value field would make the constant
      // share the parameter's own vector.
      if (parameter.Kind() == kKindVector) {
        std::memcpy(copy->value.p, parameter.value.p, 12);
      } else {
        copy->value = parameter.value;
      }
      passed.push_back(copy);
      flags |= kImmDefaults;
      continue;
    }
    VarType* const parameterType = VarType::GetTypeInfo(parameter);
    Variable* value = nullptr;
    if (precompiled != nullptr) {
      value = (*precompiled)[next++];
    } else {
      value =
          CompileValue(state, argument, parameter.Kind() == kKindVoid ? nullptr : parameterType);
      argument = argument->next;
    }
    if (value == nullptr) return false;
    // A script function's out argument is written after the call, so it must be a variable that
    // can be assigned: constants and computed values are refused. The pair keeps the value as it
    // was before conversion, so the result reaches the caller's variable even when ConvertArgument
    // yields another one.
    if (checkOut && script && IsValueOutParameter(parameter)) {
      if ((value->flags & kVarConst) != 0) {
        Error("Trying to modify write protected variable '%s'", value->name);
        return false;
      }
      if (IsTemporary(*value)) {
        Error("Parameter out/inout '%s' of function '%s' can't accept computed value",
              parameter.name, function.name);
        return false;
      }
      copyBack.emplace_back(value, &parameter);
    }
    Variable* const converted = ConvertArgument(state, value, function, parameter);
    if (converted == nullptr) {
      // A constant of class kind is shown as NULL in the message. The argument number starts at 0
      // and leaves out the receiver: with firstParameter 1, a failure at n = 1 prints 0.
      const bool null = value->Kind() == kKindClass && (value->flags & kVarConst) != 0;
      Error("Cannot convert '%s' to '%s' for argument '%d' to method '%s'",
            null ? "NULL" : TypeNameOf(*value),
            parameterType != nullptr ? parameterType->Name() : "?",
            static_cast<int>(n - firstParameter), function.name);
      return false;
    }
    passed.push_back(converted);
  }
  if (hasArgument()) {
    Error("Too much parameters for '%s' method", function.name);
    return false;
  }
  // The pairs to copy back after the call ride at the end of passed.
  for (const auto& [value, parameter] : copyBack) {
    // Appending the pairs only after the loop keeps the first paramCount entries aligned with the
    // parameters; EmitCall splits the list at that count. In each pair the caller's variable comes
    // first.
    passed.push_back(value);
    passed.push_back(parameter);
  }
  return true;
}

// Emits the call and returns the variable that holds its result: the function's own result
// variable, VoidResult() when it has none, or a temporary when the function was already called in
// this statement. Entries of arguments beyond paramCount must be pairs of target and parameter.
// Null means that a step failed.
Variable* ScriptCompiler::EmitCall(FunctionCompileState& state, FunctionRecord& function,
                                   int32_t position, Variable* instance, Class* siteClass,
                                   uint16_t flags, std::vector<Variable*>& arguments, bool thread,
                                   const VarType* valueType) {
  const size_t parameterCount = std::min<size_t>(arguments.size(), function.paramCount);
  Variable* const result = function.result != nullptr ? function.result : VoidResult();
  // A second call of one function in a statement keeps the first result.
  const auto known = std::lower_bound(calledFunctions_.begin(), calledFunctions_.end(), &function);
  const bool again = known != calledFunctions_.end() && *known == &function;
  // calledFunctions_ stays sorted by address, which the binary search relies on; inserting at the
  // place found keeps it so.
  if (!again) calledFunctions_.insert(known, &function);
  const bool saveResult = again && function.result != nullptr && !thread;
  // Each call of a function leaves its result in the same variable. In f(1) + f(2) the first
  // result still sits there, so it is pushed before the second call, the new result moves to a
  // temporary, and the pop restores the first. Without this both operands would read the second
  // result.
  if (saveResult && !EmitPushPop(state, *result, true)) return nullptr;

  const int32_t site = FindOrAddCallSite(state, function, position, instance, siteClass, valueType);
  if (site < 0) {
    Error("Too many call sites");
    return nullptr;
  }
  // kOpCall keeps the word of temporary counts in bytes 4 to 7, so its operands start at byte 8;
  // the other forms start at byte 4. The third argument (n = 2) lies at byte 12 for kOpCall and at
  // byte 8 otherwise.
  uint8_t opcode = kOpCall;
  uint32_t argumentsAt = 8;
  if (thread) {
    opcode = kOpTcall;
    argumentsAt = 4;
  } else if ((function.flags & kFuncNative) != 0) {
    opcode = instance != nullptr ? kOpNcalli : kOpNcall;
    argumentsAt = 4;
  } else if ((function.flags & kFuncInternal) != 0) {
    opcode = kOpIcall;
    argumentsAt = 4;
  }
  uint16_t imm = static_cast<uint16_t>(site) | flags;
  // `this` holds the instance itself, never a tracker.
  if (instance != nullptr && HoldsTracker(*instance)) {
    imm |= kImmManaged;
  }
  // An internal call without an instance takes the 0x4000 bit too, but only with optimisation on.
  // With it off, an internal call gets 0x8000 added and the other opcodes get 0xC000.
  if (opcode == kOpIcall && instance == nullptr && optimisation_ != 0) imm |= kImmDefaults;
  if (optimisation_ == 0) imm |= opcode == kOpIcall ? 0x8000 : kImmUnoptimised;
  uint32_t* const instruction = Emit(state, opcode, static_cast<uint32_t>(2 * parameterCount));
  if (instruction == nullptr) return nullptr;
  *instruction = (*instruction & 0xFFFFu) | static_cast<uint32_t>(imm) << 16;
  if (opcode == kOpCall) {
    const uint32_t mask = TemporaryCountWord();
    std::memcpy(instruction + 1, &mask, 4);
  }
  for (size_t n = 0; n < parameterCount; ++n) {
    PutOperand(instruction, static_cast<uint32_t>(argumentsAt + 2 * n),
               OperandIndex(state, arguments[n]));
  }
  // Moves each out parameter into the caller's variable once the call has run. With two parameters
  // and six entries, n takes the values 2 and 4, which gives two moves.
  for (size_t n = parameterCount; n + 1 < arguments.size(); n += 2) {
    if (EmitMove(state, arguments[n], nullptr, arguments[n + 1], nullptr, true, false) == nullptr) {
      return nullptr;
    }
  }
  if (!saveResult) return result;
  VarType* const type = VarType::GetTypeInfo(*result);
  Variable* const kept = type != nullptr ? AllocTemp(*type) : nullptr;
  // The new result has to be moved out before the pop, which overwrites the result variable with
  // the saved one.
  if (kept == nullptr || EmitMove(state, kept, nullptr, result, nullptr, true, false) == nullptr ||
      !EmitPushPop(state, *result, false)) {
    return nullptr;
  }
  return kept;
}

// Finds the function and its owner, settles an overload, applies the static, thread and access
// rules, then collects the arguments and emits the call. A call without a scope tries the current
// class before looking without one, so a method hides a global function of the same name.
Variable* ScriptCompiler::CompileCallOp(FunctionCompileState& state, const CallOp& call,
                                        Variable* instance, VarType* cls, bool thread,
                                        bool staticAccess) {
  const char* const name = ParserTokenText(call.name);
  lastName_ = name;
  VarType* const scope =
      cls != nullptr ? cls : (instance != nullptr ? VarType::GetTypeInfo(*instance) : nullptr);
  FunctionRecord* function = nullptr;
  VarType* owner = scope;
  if (scope != nullptr) {
    function = LookupFunction(state, name, scope, true);
  } else {
    function = state.currentClass != nullptr ? LookupFunction(state, name, state.currentClass, true)
                                             : nullptr;
    if (function != nullptr) {
      owner = state.currentClass;
      // Inside a value type's method the receiver is its "value".
      instance = owner->Kind() == kKindClass
                     ? context_->This()
                     : LookupVariable(state, "value", nullptr, state.function, false);
    } else {
      function = LookupFunction(state, name, nullptr, false);
    }
  }
  // Read at once, because compiling the arguments may look up other functions and overwrite
  // lastFoundPosition.
  int32_t position = state.lastFoundPosition;
  if (function == nullptr) {
    Error("Undefined function '%s'", name);
    return nullptr;
  }
  std::vector<Variable*> precompiled;
  bool replay = false;
  if ((function->flags & kFuncOverloaded) != 0) {
    std::vector<VarType*> types;
    // An overload can be chosen only once the argument types are known, so the arguments are
    // compiled here without an expected type. CollectArguments later takes these values as they
    // are; compiling the nodes again would emit their code twice.
    for (const Node* argument = call.firstArgument; argument != nullptr;
         argument = argument->next) {
      if (precompiled.size() >= kMaxArguments) {
        Error("Too much parameters for '%s' method", name);
        return nullptr;
      }
      Variable* const value = CompileValue(state, argument, nullptr);
      if (value == nullptr) return nullptr;
      precompiled.push_back(value);
      types.push_back(VarType::GetTypeInfo(*value));
    }
    function = ResolveOverload(state, name, owner, types, 100, owner != nullptr && cls != nullptr,
                               position);
    if (function == nullptr) return nullptr;
    // position counts from 1 in whichever table matched. If it is 3 and the owner's third function
    // is a different one, the match came from a module and the owner is dropped. A position beyond
    // the owner's table is not compared here and is left to the lookup by name below.
    if (owner != nullptr && owner->Kind() == kKindClass && position > 0 &&
        static_cast<size_t>(position) <= owner->Functions().size() &&
        owner->Functions()[static_cast<size_t>(position - 1)] != function) {
      owner = nullptr;
    }
    // A global overload is called without the class's instance.
    if (owner != nullptr && LookupFunction(state, function->name, owner, true) != function) {
      owner = nullptr;
    }
    // Only a call written without a scope loses its instance here, since that instance was the
    // implied receiver and not one the script named.
    if (owner == nullptr && scope == nullptr) instance = nullptr;
    replay = true;
  }
  const bool isStatic = (function->flags & kFuncStatic) != 0;
  if (staticAccess && !isStatic) {
    Error("Trying to call non-static function '%s' as static", name);
    return nullptr;
  }
  if (thread && (function->flags & kFuncScript) == 0) {
    Error("Cannot create thread out of non-script function '%s'", name);
    return nullptr;
  }
  Class* siteClass = nullptr;
  if (owner != nullptr && owner->Kind() == kKindClass) {
    if (!CheckMethodAccess(state, *function, *owner, instance)) return nullptr;
    // The whole base chain is checked, so an inherited constructor or destructor is refused as
    // well as the owner's own.
    for (const VarType* type = owner; type != nullptr; type = type->Base()) {
      if (type->Kind() != kKindClass) continue;
      const auto& asClass = static_cast<const Class&>(*type);
      // A derived class holds its own copies of the base's methods, so the
      // base's constructor is known by its name there.
      const auto same = [function](const FunctionRecord* special) {
        return special != nullptr &&
               (special == function || std::strcmp(special->name, function->name) == 0);
      };
      if (same(asClass.Constructor()) || same(asClass.Destructor())) {
        Error("Cannot call constructor or destructor '%s' method directly!", name);
        return nullptr;
      }
    }
    // For a class's method, siteClass stays null only when the call goes through an ordinary
    // instance. Static methods, super calls and calls without an instance record the class in the
    // call site.
    if (isStatic) {
      instance = nullptr;
      siteClass = static_cast<Class*>(owner);
    } else if (instance == context_->Super()) {
      // Through super: the base's method itself, not the override.
      instance = context_->This();
      siteClass = static_cast<Class*>(owner);
    } else if (instance == nullptr) {
      siteClass = static_cast<Class*>(owner);
    }
  }
  function->flags |= kFuncReferenced;
  std::vector<Variable*> passed;
  uint16_t flags = 0;
  const VarType* valueType = nullptr;
  if (TakesReceiverValue(*function)) {
    // The receiver travels as the hidden first parameter, by reference.
    if (instance == nullptr) {
      Error("Trying to call non-static function '%s' as static", name);
      return nullptr;
    }
    const Variable& hidden = *function->locals[0];
    // The receiver's kind must equal the hidden parameter's before any conversion is tried. A
    // fixed-size array is refused as receiver unless it is of vector kind.
    if (instance->Kind() != hidden.Kind() ||
        (instance->Kind() != kKindVector && instance->IsStaticArray())) {
      Error("Compatibility error");
      return nullptr;
    }
    // A native works on the receiver itself; a script method gets it the
    // way it gets an inout argument.
    Variable* const receiver =
        (function->flags & kFuncScript) != 0
            ? ConvertArgument(state, instance, *function, *function->locals[0])
            : instance;
    if (receiver == nullptr) {
      Error("Compatibility error");
      return nullptr;
    }
    passed.push_back(receiver);
    valueType = owner;
  } else if (isStatic && owner != nullptr && owner->Kind() != kKindClass) {
    // A static method of a value type lies in that type's own table, not
    // in the module's global functions.
    valueType = owner;
  }
  // A static method of a value type is found in that type's table.
  if (valueType == nullptr && isStatic && owner != nullptr && owner->Kind() != kKindClass) {
    valueType = owner;
  }
  Variable* const receiver = valueType != nullptr ? instance : nullptr;
  // A value type's receiver must not reach EmitCall as the instance, which would select kOpNcalli
  // for a native method and test the receiver for a tracker.
  if (receiver != nullptr) instance = nullptr;
  const size_t firstArgument = passed.size();
  if (!CollectArguments(state, *function, replay ? nullptr : call.firstArgument,
                        replay ? &precompiled : nullptr, passed.size(), passed, flags, true)) {
    return nullptr;
  }
  // The arguments were compiled for this call alone: once it has read them
  // nothing reads them again, so the call need not keep them. The receiver
  // came from the caller and may be read after.
  if (!thread && firstArgument < function->paramCount) {
    // The range stops at paramCount because the copy-back pairs behind it are still used after the
    // call. With a hidden receiver, paramCount 3 and five entries in passed, it covers the two
    // entries at 1 and 2.
    ConsumeTemps(passed.data() + firstArgument,
                 std::min<size_t>(passed.size(), function->paramCount) - firstArgument);
  }
  // A script method of a value type changes its receiver through "value".
  if (receiver != nullptr && (function->flags & kFuncScript) != 0 &&
      (receiver->flags & kVarConst) == 0 && !IsTemporary(*receiver)) {
    // Adds one more copy-back pair, so EmitCall moves "value" into the caller's own variable and
    // not into the converted operand. A constant or computed receiver gets no pair, so nothing is
    // moved back into it.
    passed.push_back(receiver);
    passed.push_back(function->locals[0]);
  }
  return EmitCall(state, *function, position, instance, siteClass, flags, passed, thread,
                  valueType);
}

Variable* ScriptCompiler::CompileNew(FunctionCompileState& state, const Node* firstArgument,
                                     Class& cls) {
  if (!CheckConstructorAccess(cls, true)) return nullptr;
  // The machine runs the nearest constructor of the chain with the list
  // given here, so that constructor decides the arguments.
  FunctionRecord* constructor = nullptr;
  for (Class* link = &cls; link != nullptr && constructor == nullptr; link = link->BaseClass()) {
    constructor = link->Constructor();
  }
  std::vector<Variable*> passed;
  uint16_t flags = 0;
  if (constructor != nullptr) {
    // checkOut is false here, so no copy-back pairs are appended and passed holds exactly one
    // entry for each constructor parameter.
    if (!CollectArguments(state, *constructor, firstArgument, nullptr, 0, passed, flags, false)) {
      return nullptr;
    }
    constructor->flags |= kFuncReferenced;
  }
  Variable* const result = AllocTemp(cls);
  if (result == nullptr) return nullptr;
  uint32_t mask = TemporaryCountWord();
  // The word is read after the result's temporary was allocated, and one is taken off its four-bit
  // field at bit 8. A field of 3 becomes 2; a field of 0 is left alone, since the subtraction
  // would borrow from the bits above.
  if (((mask >> 8) & 0xF) != 0) mask -= 1u << 8;
  const size_t count = constructor != nullptr ? constructor->paramCount : 0;
  uint32_t* const instruction = Emit(state, kOpNew, static_cast<uint32_t>(2 * count));
  if (instruction == nullptr) return nullptr;
  *instruction |= static_cast<uint32_t>(TypeWordIndex(cls.TypeWord())) << 16;
  ScriptModule* const owner = cls.Module();
  // The instruction holds the class's module pointer at byte 8, the result operand at byte 16, the
  // temporary counts at byte 24 and the arguments from byte 32 on, two bytes each, so the third
  // argument lies at byte 36.
  std::memcpy(reinterpret_cast<uint8_t*>(instruction) + 8, &owner, sizeof owner);
  PutOperand(instruction, 16, OperandIndex(state, result));
  std::memcpy(reinterpret_cast<uint8_t*>(instruction) + 24, &mask, 4);
  for (size_t n = 0; n < count && n < passed.size(); ++n) {
    PutOperand(instruction, static_cast<uint32_t>(32 + 2 * n), OperandIndex(state, passed[n]));
  }
  return result;
}

bool ScriptCompiler::CompileDelete(FunctionCompileState& state, const Node* operand) {
  Variable* const value = CompileValue(state, operand, nullptr);
  if (value == nullptr) return false;
  if (value->Kind() != kKindClass) {
    Error("Incompatible parameter '%s'", "on delete");
    return false;
  }
  VarType* const type = VarType::GetTypeInfo(*value);
  if (type != nullptr && !CheckDestructorAccess(*type, true)) return false;
  // A constant is refused unless it is a temporary, so a computed reference can be deleted even
  // when it carries the constant flag.
  if ((value->flags & kVarConst) != 0 && !IsTemporary(*value)) {
    Error("Trying to modify write protected variable '%s'", value->name);
    return false;
  }
  uint32_t* const instruction = Emit(state, kOpDelete, 0);
  if (instruction == nullptr) return false;
  // Bit 16, the lowest of the upper half, marks an operand that holds a tracker and not the
  // instance itself.
  if (HoldsTracker(*value)) *instruction |= 0x10000u;
  PutOperand(instruction, 4, OperandIndex(state, value));
  return true;
}

// Turns a list into a `new` followed by one Insert call for each element, so an empty list gives
// just the new array. Insert must take exactly one parameter, whose type becomes the expected type
// of the elements. Its position is saved first, because compiling the construction and the
// elements may run other lookups.
Variable* ScriptCompiler::CompileArrayLiteral(FunctionCompileState& state, const ListNode& list,
                                              Class& arrayClass) {
  FunctionRecord* const insert = LookupFunction(state, "Insert", &arrayClass, true);
  const int32_t position = state.lastFoundPosition;
  if (insert == nullptr || insert->paramCount != 1) return nullptr;
  Variable& parameter = *insert->locals[0];
  VarType* const elementType = VarType::GetTypeInfo(parameter);
  Variable* const made = CompileNew(state, nullptr, arrayClass);
  if (made == nullptr || elementType == nullptr) return nullptr;
  for (const Node* element = list.firstElement; element != nullptr; element = element->next) {
    Variable* const value = CompileValue(state, element, elementType);
    if (value == nullptr) return nullptr;
    if ((parameter.flags & (kVarOut | kVarInout)) != 0 && IsTemporary(*value)) {
      Error("Parameter out/inout '%s' of function '%s' can't accept computed value", parameter.name,
            insert->name);
      return nullptr;
    }
    Variable* const converted = ConvertArgument(state, value, *insert, parameter);
    if (converted == nullptr) {
      Error("Cannot convert '%s' to '%s' for argument '%d' to method '%s'", TypeNameOf(*value),
            elementType->Name(), 0, insert->name);
      return nullptr;
    }
    std::vector<Variable*> arguments{converted};
    insert->flags |= kFuncReferenced;
    if (EmitCall(state, *insert, position, made, nullptr, 0, arguments, false) == nullptr) {
      return nullptr;
    }
    // The next element's call keeps no earlier result.
    const auto known = std::lower_bound(calledFunctions_.begin(), calledFunctions_.end(), insert);
    // While Insert stays listed as called, EmitCall would save and restore its result around each
    // element after the first, if it has one.
    if (known != calledFunctions_.end() && *known == insert) calledFunctions_.erase(known);
    ReleaseTemp(converted);
  }
  return made;
}

// Builds a constant that describes a function as a value, without calling it. An unknown name
// returns null with no error raised here, while a missing instance or a failed allocation is
// reported. A method named through cls takes the instance given by the caller.
Variable* ScriptCompiler::MakeCallback(FunctionCompileState& state, const char* name,
                                       Variable* instance, VarType* cls) {
  FunctionRecord* function = nullptr;
  VarType* owner = cls;
  if (cls != nullptr) {
    function = LookupFunction(state, name, cls, true);
  } else if (state.currentClass != nullptr &&
             (function = LookupFunction(state, name, state.currentClass, true)) != nullptr) {
    owner = state.currentClass;
    // A method named bare inside a method is bound to `this`.
    const bool inStatic = state.function != nullptr && (state.function->flags & kFuncStatic) != 0;
    // Inside a static method there is no `this`, so instance stays as it was given, and naming a
    // non-static method without one ends in the error below.
    if (!inStatic) instance = context_->This();
  } else {
    function = LookupFunction(state, name, nullptr, false);
  }
  if (function == nullptr) return nullptr;
  const int32_t position = state.lastFoundPosition;
  const bool isStatic = (function->flags & kFuncStatic) != 0;
  if (owner != nullptr && !isStatic && instance == nullptr) {
    Error("Can't make callback from non-static function '%s' without instance.", name);
    return nullptr;
  }
  if (owner != nullptr && isStatic) instance = nullptr;
  IStaticBuffer& pool = module_->Pool();
  auto* const value = static_cast<CallbackValue*>(pool.Alloc(sizeof(CallbackValue)));
  Variable* const constant =
      value != nullptr ? module_->NewVariable(context_->FuncType(), kVarConst, 1, true, nullptr)
                       : nullptr;
  if (constant == nullptr) {
    Error("Out of memory!");
    SetCompileSucceeded(false);
    return nullptr;
  }
  *value = CallbackValue{};
  // The module must be the one whose tables the function and class numbers refer to: the owner's
  // for a method, the function's own for a global one.
  value->module =
      owner != nullptr && owner->Module() != nullptr ? owner->Module() : function->module;
  // The operand index is stored plus one, so 0 is free to mean no instance: operand 0 is stored as
  // 1. classIndex below is shifted the same way, and function already counts from 1.
  value->instanceOperand =
      instance != nullptr ? static_cast<uint16_t>(OperandIndex(state, instance) + 1) : 0;
  value->function = static_cast<uint16_t>(position);
  if (owner != nullptr && isStatic) {
    value->classIndex = static_cast<uint16_t>(TypeWordIndex(owner->TypeWord()) + 1);
  }
  constant->value.p = value;
  function->flags |= kFuncReferenced;
  module_->Callbacks().push_back(constant);
  return constant;
}

}  // namespace zrn
