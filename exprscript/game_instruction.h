#pragma once
// Compiled code: a flat list of instructions in postfix order (operands
// before the operator that consumes them). Each carries the source position
// of the construct that produced it. Scripts compile code blocks all the
// time, so every kind takes its memory from a block allocator of its own.

#include <cstddef>
#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_value.h"
#include "exprscript/game_var_space.h"
#include "exprscript/source_doc.h"

class GameState;
class VMContext;
struct BinaryOperatorInfo;
struct GameFunctions;
struct GameOperators;
struct NularOperatorInfo;
struct UnaryOperatorInfo;

class GameInstruction : public RefCount {
 public:
  // How the instruction changes the value-stack depth, read by the run loop
  // before every instruction: a number, or back to the frame's bottom.
  struct StackEffect {
    int adjust = 0;
    bool toFrameBottom = false;
  };
  // The kinds the run loop runs itself, without a call of Execute, when
  // their operands allow.
  enum class Kind : uint8_t {
    kOther,
    kConst,
    kArrayLiteral,
    kVariable,
    kOperator,
    kFunction,
    kAssignment,
    kNewExpression,
    kHeldElement
  };
  GameInstruction(SourceDocPos position, StackEffect effect, bool suspensionPoint = false,
                  Kind kind = Kind::kOther)
      : position_(std::move(position)),
        effect_(effect),
        suspensionPoint_(suspensionPoint),
        kind_(kind) {}
  ~GameInstruction() override = default;
  GameInstruction(const GameInstruction&) = delete;
  GameInstruction& operator=(const GameInstruction&) = delete;

  const SourceDocPos& Position() const { return position_; }
  // Runs the instruction against the machine's value stack; true when
  // execution must stop (an error was recorded).
  virtual bool Execute(GameState& state, VMContext& vm) const = 0;
  // How the instruction changes the value-stack depth.
  int StackAdjust(const VMContext& vm) const {
    return effect_.toFrameBottom ? AdjustToFrameBottom(vm) : effect_.adjust;
  }
  // Whether a scheduled script may suspend before it.
  bool IsSuspensionPoint() const { return suspensionPoint_; }
  Kind GetKind() const { return kind_; }
  virtual RString GetDebugText() const = 0;

 protected:
  void SetStackAdjust(int adjust) { effect_.adjust = adjust; }

 private:
  // Back to the top frame's stack bottom (never upwards).
  static int AdjustToFrameBottom(const VMContext& vm);

  SourceDocPos position_;
  StackEffect effect_;
  bool suspensionPoint_;
  Kind kind_;
};

using GameInstructionList = AutoArray<Ref<GameInstruction>>;

#define VORN_INSTRUCTION_ALLOCATION       \
  static void* operator new(size_t size); \
  static void operator delete(void* p, size_t size)

class GameInstructionConst final : public GameInstruction {
 public:
  VORN_INSTRUCTION_ALLOCATION;
  GameInstructionConst(SourceDocPos position, GameValue value)
      : GameInstruction(std::move(position), {1}, false, Kind::kConst), value_(std::move(value)) {}
  const GameValue& Value() const { return value_; }
  bool Execute(GameState& state, VMContext& vm) const override;
  RString GetDebugText() const override;

 private:
  GameValue value_;
};

// The place of a constant element that the operator after it holds: it does
// nothing. It keeps the count of instructions the element had, as the
// positions that saved machines keep count them.
class GameInstructionHeldElement final : public GameInstruction {
 public:
  VORN_INSTRUCTION_ALLOCATION;
  explicit GameInstructionHeldElement(SourceDocPos position)
      : GameInstruction(std::move(position), {0}, false, Kind::kHeldElement) {}
  bool Execute(GameState&, VMContext&) const override { return false; }
  RString GetDebugText() const override;
};

class GameInstructionVariable final : public GameInstruction {
 public:
  VORN_INSTRUCTION_ALLOCATION;
  // The name in lower case.
  GameInstructionVariable(SourceDocPos position, RString name)
      : GameInstruction(std::move(position), {1}, false, Kind::kVariable), name_(std::move(name)) {}
  const RString& Name() const { return name_; }
  // A local ("_") name, and the variable Execute reads for it from these
  // local variables, or null.
  bool ReadsLocal() const { return name_.CStr()[0] == '_'; }
  GameVariable* FindLocal(GameVarSpace& locals) const {
    return locals.FindInChain(name_.CStr(), lookup_);
  }
  // The namespace's variable of a global name, or null.
  const GameVariable* FindGlobal(const GameDataNamespace& space) const { return space.Find(name_.CStr(), global_); }
  bool Execute(GameState& state, VMContext& vm) const override;
  RString GetDebugText() const override;

 private:
  // The nular of a global name, found once per interpreter.
  const NularOperatorInfo* FindNular(const GameState& state) const;
  // The namespace's variable of a global name, looked for again only when
  // the namespace added or removed a variable.
  bool ReadGlobal(const GameDataNamespace& space, GameValue& value) const;

  RString name_;
  // Where a local name was found the last time.
  mutable VariableLookupCache lookup_;
  mutable uint64_t nularInterpreter_ = 0;
  mutable const NularOperatorInfo* nular_ = nullptr;
  mutable NamespaceLookupCache global_;
};

class GameInstructionOperator final : public GameInstruction {
 public:
  VORN_INSTRUCTION_ALLOCATION;
  // The entry lives in the interpreter's table for the interpreter's life.
  GameInstructionOperator(SourceDocPos position, const GameOperators* entry)
      : GameInstruction(std::move(position), {-1}, false, Kind::kOperator), entry_(entry) {}
  const GameOperators& Entry() const { return *entry_; }
  // The row chosen before when it was chosen for two scalars and has a form
  // for numbers: two numbers held in their handles take it (what Execute
  // does for them).
  const BinaryOperatorInfo* NumbersRow() const { return numbersRow_; }
  // Whether the right operand is a literal's two elements (TakeElementPair,
  // HoldFirstElement or HoldElementPair).
  bool TakesElementPair() const { return elementPair_; }
  // How many of the two lie on the stack above the left operand: 2, or 1
  // when the operator holds the first, or 0 when it holds both.
  int ElementsOnStack() const { return 2 - heldCount_; }
  // For a literal's two elements: the row chosen before for a left operand
  // of this type, when it has a form for the two and the operand is no nil
  // (what Execute would run), else null.
  const BinaryOperatorInfo* PairChosenFor(const GameValue& left) const {
    if (pairRow_ == nullptr) return nullptr;
    if (!left.IsInline() && !pairLeft_.IsNull() && left.GetData() == pairLeft_.Get()) {
      return pairRow_;
    }
    return PairChosenForAnother(left);
  }
  // Runs the row's form for two elements on the three top values, whose
  // place the result takes.
  static void RunPair(GameState& state, VMContext& vm, const BinaryOperatorInfo& row);
  // The same with the one or two it holds and the rest on the stack.
  void RunHeldPair(GameState& state, VMContext& vm, const BinaryOperatorInfo& row) const;
  // The row chosen before for operands of these types, when neither is a
  // nil (what Execute would run), else null. Not for element pairs.
  const BinaryOperatorInfo* ChosenFor(const GameValue& left, const GameValue& right) const {
    if (chosen_ == nullptr || left.IsNilOrEmpty() || right.IsNilOrEmpty()) return nullptr;
    const GameType& leftType = left.GetType();
    const GameType& rightType = right.GetType();
    return leftType.IsSimple() && rightType.IsSimple() && leftType.Single() == chosenLeft_ &&
                   rightType.Single() == chosenRight_
               ? chosen_
               : nullptr;
  }
  // Runs the chosen row's handler on the two top values, whose place the
  // result takes (the stack may have grown while it ran).
  static void RunChosen(GameState& state, VMContext& vm, const BinaryOperatorInfo& row);
  // Whether some overload takes a literal's two elements themselves.
  static bool TakesElementPairs(const GameOperators& entry);
  // The right operand is a literal of two elements left on the stack (no
  // array instruction was compiled for it): the operator takes the three
  // values, and makes the array only for a row that needs it.
  void TakeElementPair() {
    elementPair_ = true;
    SetStackAdjust(-2);
  }
  // The same, but the first element is a constant that the operator holds:
  // it takes the left operand and the second element.
  void HoldFirstElement(GameValue first) {
    elementPair_ = true;
    heldCount_ = 1;
    heldFirst_ = std::move(first);
    SetStackAdjust(-1);
  }
  // The right operand is a literal of two constants, which the operator
  // holds: it takes the left operand alone.
  void HoldElementPair(GameValue first, GameValue second) {
    elementPair_ = true;
    heldCount_ = 2;
    heldFirst_ = std::move(first);
    heldSecond_ = std::move(second);
    SetStackAdjust(0);
  }
  bool Execute(GameState& state, VMContext& vm) const override;
  RString GetDebugText() const override;

 private:
  // The first overload that takes operands of these types, or null.
  const BinaryOperatorInfo* Choose(const GameType& left, const GameType& right) const;
  // PairChosenFor for a left operand other than the datum that met the
  // row last; remembers this one when it meets it.
  const BinaryOperatorInfo* PairChosenForAnother(const GameValue& left) const;
  // The row's form for two elements, run on the three values; false when
  // the general path must run (on the array made of the two).
  bool RunElementPair(GameState& state, VMContext& vm) const;

  const GameOperators* entry_;
  // The overload chosen last, for operands of single types: the same types
  // choose the same overload.
  mutable const GameTypeInfo* chosenLeft_ = nullptr;
  mutable const GameTypeInfo* chosenRight_ = nullptr;
  mutable const BinaryOperatorInfo* chosen_ = nullptr;
  mutable const BinaryOperatorInfo* numbersRow_ = nullptr;
  // The row chosen before for a left operand and an array when it has a
  // form for two elements, and the left datum that last met it: a datum
  // keeps its type, so the same one meets it again without a type call.
  // Held, so that no other datum can take its address.
  mutable const BinaryOperatorInfo* pairRow_ = nullptr;
  mutable Ref<GameData> pairLeft_;
  bool elementPair_ = false;
  int heldCount_ = 0;
  GameValue heldFirst_;
  GameValue heldSecond_;
};

class GameInstructionFunction final : public GameInstruction {
 public:
  VORN_INSTRUCTION_ALLOCATION;
  GameInstructionFunction(SourceDocPos position, const GameFunctions* entry)
      : GameInstruction(std::move(position), {0}, false, Kind::kFunction), entry_(entry) {}
  const GameFunctions& Entry() const { return *entry_; }
  bool Execute(GameState& state, VMContext& vm) const override;
  // The row chosen before for an operand of this type, when it has a
  // handler and the operand is no nil (what Execute would run), else null.
  const UnaryOperatorInfo* ChosenFor(const GameValue& operand) const {
    if (chosen_ == nullptr || operand.IsNilOrEmpty()) return nullptr;
    const GameType& type = operand.GetType();
    return type.IsSimple() && type.Single() == chosenType_ ? chosen_ : nullptr;
  }
  // Runs the chosen row's handler on the top value, which the result
  // replaces (the stack may have grown while it ran).
  static void RunChosen(GameState& state, VMContext& vm, const UnaryOperatorInfo& row);
  RString GetDebugText() const override;

 private:
  const UnaryOperatorInfo* Choose(const GameType& operand) const;

  const GameFunctions* entry_;
  mutable const GameTypeInfo* chosenType_ = nullptr;
  mutable const UnaryOperatorInfo* chosen_ = nullptr;
};

class GameInstructionArray final : public GameInstruction {
 public:
  VORN_INSTRUCTION_ALLOCATION;
  GameInstructionArray(SourceDocPos position, int count)
      : GameInstruction(std::move(position), {1 - count}), count_(count) {}
  int Count() const { return count_; }
  // The compiler knows the count only after the elements.
  void SetCount(int count) {
    count_ = count;
    SetStackAdjust(1 - count);
  }
  bool Execute(GameState& state, VMContext& vm) const override;
  RString GetDebugText() const override;
  // Moves the top count values into a new array that takes their place.
  static void MoveTopIntoArray(VMContext& vm, int count);

 private:
  int count_;
};

// An array literal whose elements are all constants. Each run hands out an
// array of its own, as a literal always does: the array made last is handed
// out again only when nothing else holds it any more and it still holds the
// literal's elements, so no script ever sees another's changes. Loops that
// pass the same literal to a command again and again then make no array.
class GameInstructionArrayLiteral final : public GameInstruction {
 public:
  VORN_INSTRUCTION_ALLOCATION;
  GameInstructionArrayLiteral(SourceDocPos position, GameArrayType elements)
      : GameInstruction(std::move(position), {1}, false, Kind::kArrayLiteral),
        elements_(std::move(elements)) {}
  const GameArrayType& Elements() const { return elements_; }
  // A writable array of the elements that nothing else holds.
  GameValue Value() const;
  bool Execute(GameState& state, VMContext& vm) const override;
  RString GetDebugText() const override;

 private:
  // Whether the array made last can be handed out again.
  bool Reusable() const;

  GameArrayType elements_;
  mutable Ref<GameDataArray> made_;
};

class GameInstructionAssignment final : public GameInstruction {
 public:
  VORN_INSTRUCTION_ALLOCATION;
  GameInstructionAssignment(SourceDocPos position, RString name, bool local)
      : GameInstruction(std::move(position), {-1}, false, Kind::kAssignment),
        name_(std::move(name)),
        local_(local) {}
  const RString& Name() const { return name_; }
  bool IsLocal() const { return local_; }
  // A local ("_") name set wherever the chain of local variables holds it
  // (not declared here as with IsLocal), and that setting.
  bool SetsInChain() const { return !local_ && name_.CStr()[0] == '_'; }
  // For a number or truth value.
  void SetInChain(GameVarSpace& locals, const GameValue& value, const RString& scriptName) const {
    if (!locals.SetHeldNumber(name_.CStr(), value, lookup_)) {
      locals.VarSet(name_.CStr(), value, false, scriptName.CStr(), lookup_);
    }
  }
  bool Execute(GameState& state, VMContext& vm) const override;
  RString GetDebugText() const override;

 private:
  RString name_;
  bool local_;
  mutable VariableLookupCache lookup_;
};

// The start of a statement: where the statement's text begins and ends.
class GameInstructionNewExpression final : public GameInstruction {
 public:
  VORN_INSTRUCTION_ALLOCATION;
  explicit GameInstructionNewExpression(SourceDocPos position)
      : GameInstruction(std::move(position), {0, true}, true, Kind::kNewExpression) {}
  void SetTextRange(int32_t begin, int32_t end) {
    begin_ = begin;
    end_ = end;
  }
  int32_t TextBegin() const { return begin_; }
  int32_t TextEnd() const { return end_; }
  bool Execute(GameState& state, VMContext& vm) const override;
  RString GetDebugText() const override { return "new command"; }

 private:
  int32_t begin_ = 0;
  int32_t end_ = 0;
};

#undef VORN_INSTRUCTION_ALLOCATION
