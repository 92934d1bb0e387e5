/*
 * Evaluates compiled animation expressions, stored as prefix bytecode in which an operation byte
 * is followed by its operands. Control goes two ways. EvaluateExpression tries a few fixed code
 * lengths first, then falls back on a recursive walk that shares one cursor between nested calls.
 * RecogniseDirectExpression instead parses the code once into an AnimExprDirect, which
 * EvaluateDirectExpression can then run repeatedly without touching the bytes. Both ways must
 * agree on operand layout, defaults for absent state and arithmetic, so a change to an operation
 * in one has to be matched in the other.
 */
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "animation/anim_expr_arithmetic.h"
#include "animation/animation.h"
#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_expression.h"
#include "animation/authored/anim_graph_controls.h"
#include "animation/authored/anim_set.h"
#include "core/random/random_generator.h"

namespace zrn {
namespace anim_authored_expr {

// The operands of each operation in order: E a nested expression, I an
// int32 inline constant, F a float32 inline constant.
constexpr std::array<const char*, kAnimAuthoredOpCount> kForms = {
    "E",  "I",   "I",   "F",   "I",   "I",   "I",   "E",   "E",   "E",    // 0-9
    "EE", "EI",  "EE",  "EF",  "EE",  "EI",  "EE",  "EF",  "EE",  "EI",   // 10-19
    "IE", "EE",  "EF",  "FE",  "EE",  "EI",  "IE",  "EE",  "EF",  "FE",   // 20-29
    "EE", "EI",  "IE",  "EE",  "EF",  "FE",  "EE",  "EI",  "IE",  "EE",   // 30-39
    "EF", "FE",  "EE",  "EE",  "EE",  "EE",  "EI",  "EE",  "EF",  "EE",   // 40-49
    "EE", "EI",  "EE",  "EF",  "E",   "E",   "E",   "E",   "",    "E",    // 50-59
    "I",  "E",   "F",   "EE",  "EI",  "IE",  "II",  "EE",  "EF",  "FE",   // 60-69
    "FF", "EEE", "EEI", "EIE", "EII", "EEE", "EEF", "EFE", "EFF", "EE",   // 70-79
    "EI", "EE",  "EF",  "EE",  "EI",  "EE",  "EF",  "EEE", "EEI", "EIE",  // 80-89
    "EII", "EEE", "EEF", "EFE", "EFF", "E",  "I",   "E",   "I",   "E",    // 90-99
    "I",  "",    "E",   "F",   "",    "E",   "I",   "EE",  "EI",  "IE",   // 100-109
    "II",                                                                 // 110
};

// The operand count of each operation.
constexpr std::array<uint8_t, kAnimAuthoredOpCount> kFormLengths = [] {
  std::array<uint8_t, kAnimAuthoredOpCount> lengths{};
  for (size_t op = 0; op < kForms.size(); ++op)
    lengths[op] = static_cast<uint8_t>(std::char_traits<char>::length(kForms[op]));
  return lengths;
}();

// Code nested deeper than this is not run (the compiler makes none).
constexpr int32_t kMaxDepth = 2048;

using anim_expr_arithmetic::Word;

// The cursor and inputs shared by a whole evaluation. control and context may be null, in which
// case operations fall back to defaults. position must never exceed length, because the remaining
// size is computed by unsigned subtraction and would wrap.
struct Machine {
  IAnimGraphControl* control;
  AnimEvalContext* context;
  const uint8_t* code;
  size_t length;
  size_t position;
  int32_t depth;
};

Word Run(Machine& machine);

Word Inline(Machine& machine) {
  Word word{};
  if (machine.length - machine.position >= 4) {
    std::memcpy(&word, machine.code + machine.position, 4);
    machine.position += 4;
  } else {
    // Moving to the end discards the leftover one to three bytes, so they can't be taken for an
    // operation byte by the next read.
    machine.position = machine.length;
  }
  return word;
}

using anim_expr_arithmetic::Bool;
using anim_expr_arithmetic::Float;
using anim_expr_arithmetic::Int;

// A missing control, a negative index and an index past the table all read as 0. DirectLeaf
// repeats these rules for the direct form.
int32_t ReadValue(const Machine& machine, int32_t index) {
  if (machine.control == nullptr || index < 0) return 0;
  const std::vector<int32_t>& values = machine.control->Values();
  return static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)] : 0;
}

bool IsEventFired(const Machine& machine, int32_t event) {
  if (machine.context == nullptr) return false;
  for (const AnimFiredEvent& fired : machine.context->firedEvents)
    if (fired.nameId == event) return true;
  return false;
}

// Looks up when an event occurs in an animation, in three steps: name to source id, id to
// animation, then a scan of its keys. Each step that fails logs its own message and gives 0, which
// a caller can't tell from an event at time 0. If several keys share the event's name, the first
// one wins.
float EventTime(const Machine& machine, int32_t animName, int32_t event) {
  AnimEvalContext* const context = machine.context;
  if (context == nullptr) return 0.0f;
  const char* const animText = AnimNameOrEmpty(animName);
  const IAnimSetTemplate* animSet = context->animSetTemplate;
  // The context's own template takes precedence; the set's template is used only when that is
  // null.
  if (animSet == nullptr && context->animSet != nullptr) animSet = context->animSet->Template();
  const int32_t id = animSet != nullptr ? animSet->FindSource(animText) : -1;
  if (id == -1) {
    context->AddMessage("Expression", "GetEventTime() invalid animation name - %s", animText);
    return 0.0f;
  }
  const Animation* animation = nullptr;
  // A template alone can resolve the name but not supply the animation, so without a set this ends
  // in the missing animation message below.
  if (context->animSet != nullptr)
    animation = context->animSet->GetAnimation(context->animSet->ResolveSource(id, context->groupSelection));
  if (animation == nullptr) {
    context->AddMessage("Expression", "GetEventTime() animation is missing name - %s", animText);
    return 0.0f;
  }
  for (const AnimEventKey& key : animation->Events())
    if (key.nameId == event) return key.time;
  context->AddMessage("Expression", "GetEventTime() no event %s in anim %s", AnimNameOrEmpty(event), animText);
  return 0.0f;
}

// Applies one operation to operands that have already been evaluated. Slots the operation's form
// doesn't fill hold zero. Paired cases such as 95 and 96 differ only in whether the operand was
// nested or inline, which no longer matters here.
Word Execute(Machine& machine, uint8_t op, const std::array<Word, 3>& w) {
  const AnimEvalContext* const context = machine.context;
  switch (op) {
    // Only the low byte counts: a stored 256 reads as false, 257 as true.
    case 4: return Bool((ReadValue(machine, w[0].i) & 0xFF) != 0);
    case 5: return Int(ReadValue(machine, w[0].i));
    case 6: {
      const int32_t bits = ReadValue(machine, w[0].i);
      float f;
      // The table holds floats as their bits in an int32, so they are copied rather than
      // converted.
      std::memcpy(&f, &bits, 4);
      return Float(f);
    }
    case 95: case 96:
      return Bool(machine.control != nullptr && machine.control->FindCommand(w[0].i) != nullptr);
    case 97: case 98: {
      const AnimActiveCommand* const command =
          machine.control != nullptr ? machine.control->FindCommand(w[0].i) : nullptr;
      // INT32_MIN marks a command that isn't active, keeping it apart from an active one whose
      // argument is 0. The float version below has no such mark and gives 0.
      return Int(command != nullptr ? command->intArgument : INT32_MIN);
    }
    case 99: case 100: {
      const AnimActiveCommand* const command =
          machine.control != nullptr ? machine.control->FindCommand(w[0].i) : nullptr;
      return Float(command != nullptr ? command->floatArgument : 0.0f);
    }
    case 101: return Float(context != nullptr ? context->remainingTime : 0.0f);
    // Without a context the answer is true, unlike the other context queries, which give false or
    // 0.
    case 102: case 103: return Bool(context == nullptr || w[0].f > context->remainingTime);
    case 104: {
      if (context == nullptr) return Float(0.0f);
      const float x = context->stateTime;
      // Keeps the fractional part, so 2.75 gives 0.75. Because floor rounds down, a negative time
      // also lands at or above zero: -0.25 gives 0.75.
      return Float(x - std::floor(x));
    }
    case 105: case 106: return Bool(IsEventFired(machine, w[0].i));
    case 107: case 108: case 109: case 110: return Float(EventTime(machine, w[0].i, w[1].i));
    default:
      if (anim_expr_arithmetic::IsShared(op)) return anim_expr_arithmetic::Apply(op, w, [] { return RandomFloat(); });
      return Word{};
  }
}

// Evaluates the operation at the cursor and leaves the cursor just past its last operand, which is
// how the next operand of the enclosing operation is found.
Word Run(Machine& machine) {
  // Whatever the code holds, nothing is read past its end.
  if (machine.position >= machine.length || machine.depth >= kMaxDepth) {
    // Jumping to the end makes all later reads in this evaluation yield zero words too. Enclosing
    // operations still execute, with those zeros as operands.
    machine.position = machine.length;
    return Word{};
  }
  const uint8_t op = machine.code[machine.position++];
  if (op >= kAnimAuthoredOpCount) {
    machine.position = machine.length;
    return Word{};
  }
  ++machine.depth;
  // Three slots match the longest forms in kForms; a form with four letters would write past this
  // array.
  std::array<Word, 3> operands{};
  const char* const form = kForms[op];
  // Operands are read strictly left to right, and all of them before the operation runs, so a
  // logical operation doesn't skip its second side.
  for (size_t n = 0; form[n] != '\0'; ++n) operands[n] = form[n] == 'E' ? Run(machine) : Inline(machine);
  const Word result = Execute(machine, op, operands);
  --machine.depth;
  return result;
}

// Whether the operation takes exactly one operand, inline.
bool TakesOneInline(uint8_t op) {
  // The range test comes first because op is a raw code byte and indexes both tables.
  return op < kAnimAuthoredOpCount && kFormLengths[op] == 1 && kForms[op][0] != 'E';
}

// The shapes most graph expressions compile to, run without the
// interpreter's walk: one operation over inline operands ("speed",
// "IsCommand(Jump)"), or a comparison or sum of one such operation and a
// constant ("speed > 2.5"). The result is the interpreter's, step for step.
bool RunShortForm(Machine& machine, Word& result) {
  // The caller guarantees at least one byte. Nothing here moves the machine's cursor, and every
  // refusal comes before any operation executes, so Run can start afresh from position 0.
  const uint8_t* const code = machine.code;
  const size_t length = machine.length;
  const uint8_t op = code[0];
  if (op >= kAnimAuthoredOpCount) return false;
  const auto inlineAt = [code](size_t at) {
    Word word{};
    std::memcpy(&word, code + at, 4);
    return word;
  };
  const char* const form = kForms[op];
  const uint8_t operands = kFormLengths[op];
  // The exact length proves that the inline words are present: one operation byte plus zero, one
  // or two words of four bytes gives 1, 5 or 9.
  if ((length == 1 && operands == 0) || (length == 5 && operands == 1 && form[0] != 'E') ||
      (length == 9 && operands == 2 && form[0] != 'E' && form[1] != 'E')) {
    result = Execute(machine, op, {length >= 5 ? inlineAt(1) : Word{}, length == 9 ? inlineAt(5) : Word{}, Word{}});
    return true;
  }
  // Ten bytes are two operation bytes and two words. With the nested operation first, as in "speed
  // > 2.5", the bytes are the outer operation at 0, the inner at 1, its index at 2 and the
  // constant at 6. With the constant first it sits at 1, the inner operation at 5 and its operand
  // at 6.
  if (length != 10 || operands != 2) return false;
  if (form[0] == 'E' && form[1] != 'E' && TakesOneInline(code[1])) {
    const Word operand = Execute(machine, code[1], {inlineAt(2), Word{}, Word{}});
    result = Execute(machine, op, {operand, inlineAt(6), Word{}});
    return true;
  }
  if (form[0] != 'E' && form[1] == 'E' && TakesOneInline(code[5])) {
    const Word operand = Execute(machine, code[5], {inlineAt(6), Word{}, Word{}});
    result = Execute(machine, op, {inlineAt(1), operand, Word{}});
    return true;
  }
  return false;
}

// Reads the code of a direct form; every read stays inside the code.
struct DirectReader {
  const uint8_t* code;
  size_t length;
  size_t position;

  bool Word32(int32_t& word) {
    // Unlike Inline, a truncated word is refused instead of read as zero, so such code gets no
    // direct shape and stays with the interpreter.
    if (length - position < 4) return false;
    std::memcpy(&word, code + position, 4);
    position += 4;
    return true;
  }

  // An operation the direct form reads as one value, with its operand.
  bool Leaf(AnimExprLeaf& leaf) {
    if (position >= length) return false;
    // The byte is consumed even when the operation turns out not to be a leaf, so after a failure
    // the reader's position is no use and the caller must give up or start a new reader.
    const uint8_t op = code[position++];
    using Kind = AnimExprLeaf::Kind;
    switch (op) {
      case 1:
      case 2:
      case 3: {
        Word operand{};
        if (!Word32(operand.i)) return false;
        // The constant is worked out once here and stored as result bits. The random source passed
        // in is a fixed 0, so an operation that draws a random number must not join these cases.
        leaf = {Kind::kConstant,
                anim_expr_arithmetic::Apply(op, {operand, Word{}, Word{}}, [] { return 0.0f; }).i};
        return true;
      }
      case 4:
        leaf.kind = Kind::kBoolValue;
        return Word32(leaf.word);
      case 5:
      // Integer and float values share one kind, since both hand on the same 32 bits unchanged.
      // The index isn't checked here; DirectLeaf does that at each evaluation.
      case 6:
        leaf.kind = Kind::kWordValue;
        return Word32(leaf.word);
      // Only the inline form qualifies. Operation 95 takes its command id from a nested
      // expression, which a leaf has no room for.
      case 96:
        leaf.kind = Kind::kHasCommand;
        return Word32(leaf.word);
      case 101:
        leaf = {Kind::kRemainingTime, 0};
        return true;
      default:
        return false;
    }
  }

  // An operand of the form's character: inline, or a leaf.
  bool Operand(char form, AnimExprLeaf& leaf) {
    if (form != 'E') {
      leaf.kind = AnimExprLeaf::Kind::kConstant;
      return Word32(leaf.word);
    }
    // A nested operand here has to be a leaf, which limits the direct form to one operation per
    // side below the top one.
    return Leaf(leaf);
  }
};

// The arithmetic, comparisons, logic and min/max of two operands: pure
// operations that the direct form may run.
bool IsDirectOperation(uint8_t op) {
  // Every operation in these ranges has a form of exactly two letters, which DirectSide relies on
  // when it reads both. Operation 54 takes one operand and 87 takes three, so widening a range
  // needs a look at kForms.
  return (op >= 10 && op <= 53) || (op >= 79 && op <= 86);
}

// One side of the top operation: an operation over two leaves, or a leaf.
bool DirectSide(DirectReader& reader, char form, AnimExprDirect& direct, size_t side) {
  // Side 0 owns leaves 0 and 1, side 1 owns leaves 2 and 3.
  AnimExprLeaf* const leaves = &direct.leaves[2 * side];
  if (form != 'E') return reader.Operand(form, leaves[0]);
  // Peeks without consuming, so that Leaf can still read the same byte when it isn't a direct
  // operation. In that case sideOps keeps kLeafSide, a value outside the ranges of
  // IsDirectOperation.
  if (reader.position < reader.length && IsDirectOperation(reader.code[reader.position])) {
    const uint8_t op = reader.code[reader.position++];
    direct.sideOps[side] = op;
    return reader.Operand(kForms[op][0], leaves[0]) && reader.Operand(kForms[op][1], leaves[1]);
  }
  return reader.Leaf(leaves[0]);
}

// Reads a leaf's current value. Nothing from the control or context is cached in the leaf, so the
// index and null checks are repeated on each call, with the defaults Execute gives.
Word DirectLeaf(const AnimExprLeaf& leaf, const IAnimGraphControl* control,
                const AnimEvalContext* context) {
  using Kind = AnimExprLeaf::Kind;
  switch (leaf.kind) {
    case Kind::kConstant:
      // Int carries the bits through untouched, so this serves float constants as well.
      return Int(leaf.word);
    case Kind::kBoolValue:
    case Kind::kWordValue: {
      int32_t value = 0;
      if (control != nullptr && leaf.word >= 0) {
        const std::vector<int32_t>& values = control->Values();
        if (static_cast<size_t>(leaf.word) < values.size())
          value = values[static_cast<size_t>(leaf.word)];
      }
      return leaf.kind == Kind::kBoolValue ? Bool((value & 0xFF) != 0) : Int(value);
    }
    case Kind::kRemainingTime:
      return Float(context != nullptr ? context->remainingTime : 0.0f);
    case Kind::kHasCommand:
      return Bool(control != nullptr && control->FindCommand(leaf.word) != nullptr);
  }
  return Word{};
}

[[gnu::always_inline]] inline Word DirectApply(uint8_t op, Word a, Word b) {
  // The random source is a constant 0 here, which holds only while IsDirectOperation admits no
  // operation that draws a number; otherwise the result would part from the interpreter's.
  return anim_expr_arithmetic::Apply(op, {a, b, Word{}}, [] { return 0.0f; });
}

Word DirectSideValue(const AnimExprDirect& direct, size_t side, const IAnimGraphControl* control,
                     const AnimEvalContext* context) {
  const AnimExprLeaf* const leaves = &direct.leaves[2 * side];
  const Word first = DirectLeaf(leaves[0], control, context);
  // A lone leaf returns before the second one is looked at, since that was never filled in.
  if (direct.sideOps[side] == AnimExprDirect::kLeafSide) return first;
  return DirectApply(direct.sideOps[side], first, DirectLeaf(leaves[1], control, context));
}

// An expression's word as the type it was compiled for answers it.
int32_t ResultAs(Word result, AnimExprType type) {
  switch (type) {
    case AnimExprType::kInt:
    case AnimExprType::kFloat:
      // A float result travels as its bits: 1.0 comes back as 1065353216, and the caller must
      // reinterpret it, not convert it.
      return result.i;
    case AnimExprType::kBool:
      // Tests the whole word, so any nonzero bit pattern becomes exactly 1.
      return result.i != 0 ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace anim_authored_expr

// Runs the code from its first byte and returns the result word for the given type. Strings aren't
// evaluated and give -1, even when there is no code; for other types, empty or null code gives 0.
// Bytes left over after the top operation are ignored.
int32_t EvaluateExpression(const uint8_t* code, size_t length, IAnimGraphControl* control, AnimEvalContext* context,
                           AnimExprType type) {
  if (type == AnimExprType::kString) return -1;
  if (code == nullptr || length == 0) return 0;
  anim_authored_expr::Machine machine{control, context, code, length, 0, 0};
  anim_authored_expr::Word result{};
  if (!anim_authored_expr::RunShortForm(machine, result)) result = anim_authored_expr::Run(machine);
  return anim_authored_expr::ResultAs(result, type);
}

}  // namespace zrn

namespace zrn {

// Tries the whole code as a single leaf, then as one operation over two sides. "speed <= 0.1 &&
// turn > 45" takes 21 bytes: the top operation, then ten for each side. The reader starts at 1,
// stands at 11 after the first side and at 21 after the second, which equals the length, so the
// shape is accepted. Anything else returns shape kNone and needs the interpreter.
AnimExprDirect RecogniseDirectExpression(const uint8_t* code, size_t length) {
  using anim_authored_expr::DirectReader;
  AnimExprDirect direct;
  if (code == nullptr || length == 0) return direct;
  DirectReader leafReader{code, length, 0};
  // The leaf must use up the code; trailing bytes mean it isn't the whole expression.
  if (leafReader.Leaf(direct.leaves[0]) && leafReader.position == length) {
    direct.shape = AnimExprDirect::Shape::kLeaf;
    return direct;
  }
  // The failed attempt may already have written to the first leaf, so the form is reset before the
  // second try.
  direct = AnimExprDirect{};
  const uint8_t op = code[0];
  if (!anim_authored_expr::IsDirectOperation(op)) return direct;
  DirectReader reader{code, length, 1};
  const char* const form = anim_authored_expr::kForms[op];
  if (anim_authored_expr::DirectSide(reader, form[0], direct, 0) &&
      anim_authored_expr::DirectSide(reader, form[1], direct, 1) && reader.position == length) {
    direct.shape = AnimExprDirect::Shape::kOperation;
    direct.op = op;
    return direct;
  }
  // Returns a fresh object, because the sides may have been partly filled before the mismatch
  // showed.
  return AnimExprDirect{};
}

// Gives the value of a recognised expression against the current control and context, both of
// which may be null. Check the shape before calling: kNone yields a plain 0 here, not the
// interpreter's result.
int32_t EvaluateDirectExpression(const AnimExprDirect& direct, const IAnimGraphControl* control,
                                 const AnimEvalContext* context, AnimExprType type) {
  using anim_authored_expr::Word;
  if (type == AnimExprType::kString) return -1;
  Word result{};
  switch (direct.shape) {
    case AnimExprDirect::Shape::kNone:
      return 0;
    case AnimExprDirect::Shape::kLeaf:
      result = anim_authored_expr::DirectLeaf(direct.leaves[0], control, context);
      break;
    case AnimExprDirect::Shape::kOperation:
      // C++ leaves the order of these two side evaluations open. That suits leaves that only read
      // state; a leaf kind with side effects would need the sides evaluated in sequence first.
      result = anim_authored_expr::DirectApply(
          direct.op, anim_authored_expr::DirectSideValue(direct, 0, control, context),
          anim_authored_expr::DirectSideValue(direct, 1, control, context));
      break;
  }
  return anim_authored_expr::ResultAs(result, type);
}

}  // namespace zrn
