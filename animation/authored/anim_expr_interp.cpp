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
    machine.position = machine.length;
  }
  return word;
}

using anim_expr_arithmetic::Bool;
using anim_expr_arithmetic::Float;
using anim_expr_arithmetic::Int;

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

float EventTime(const Machine& machine, int32_t animName, int32_t event) {
  AnimEvalContext* const context = machine.context;
  if (context == nullptr) return 0.0f;
  const char* const animText = AnimNameOrEmpty(animName);
  const IAnimSetTemplate* animSet = context->animSetTemplate;
  if (animSet == nullptr && context->animSet != nullptr) animSet = context->animSet->Template();
  const int32_t id = animSet != nullptr ? animSet->FindSource(animText) : -1;
  if (id == -1) {
    context->AddMessage("Expression", "GetEventTime() invalid animation name - %s", animText);
    return 0.0f;
  }
  const Animation* animation = nullptr;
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

Word Execute(Machine& machine, uint8_t op, const std::array<Word, 3>& w) {
  const AnimEvalContext* const context = machine.context;
  switch (op) {
    case 4: return Bool((ReadValue(machine, w[0].i) & 0xFF) != 0);
    case 5: return Int(ReadValue(machine, w[0].i));
    case 6: {
      const int32_t bits = ReadValue(machine, w[0].i);
      float f;
      std::memcpy(&f, &bits, 4);
      return Float(f);
    }
    case 95: case 96:
      return Bool(machine.control != nullptr && machine.control->FindCommand(w[0].i) != nullptr);
    case 97: case 98: {
      const AnimActiveCommand* const command =
          machine.control != nullptr ? machine.control->FindCommand(w[0].i) : nullptr;
      return Int(command != nullptr ? command->intArgument : INT32_MIN);
    }
    case 99: case 100: {
      const AnimActiveCommand* const command =
          machine.control != nullptr ? machine.control->FindCommand(w[0].i) : nullptr;
      return Float(command != nullptr ? command->floatArgument : 0.0f);
    }
    case 101: return Float(context != nullptr ? context->remainingTime : 0.0f);
    case 102: case 103: return Bool(context == nullptr || w[0].f > context->remainingTime);
    case 104: {
      if (context == nullptr) return Float(0.0f);
      const float x = context->stateTime;
      return Float(x - std::floor(x));
    }
    case 105: case 106: return Bool(IsEventFired(machine, w[0].i));
    case 107: case 108: case 109: case 110: return Float(EventTime(machine, w[0].i, w[1].i));
    default:
      if (anim_expr_arithmetic::IsShared(op)) return anim_expr_arithmetic::Apply(op, w, [] { return RandomFloat(); });
      return Word{};
  }
}

Word Run(Machine& machine) {
  // Whatever the code holds, nothing is read past its end.
  if (machine.position >= machine.length || machine.depth >= kMaxDepth) {
    machine.position = machine.length;
    return Word{};
  }
  const uint8_t op = machine.code[machine.position++];
  if (op >= kAnimAuthoredOpCount) {
    machine.position = machine.length;
    return Word{};
  }
  ++machine.depth;
  std::array<Word, 3> operands{};
  const char* const form = kForms[op];
  for (size_t n = 0; form[n] != '\0'; ++n) operands[n] = form[n] == 'E' ? Run(machine) : Inline(machine);
  const Word result = Execute(machine, op, operands);
  --machine.depth;
  return result;
}

// Whether the operation takes exactly one operand, inline.
bool TakesOneInline(uint8_t op) {
  return op < kAnimAuthoredOpCount && kFormLengths[op] == 1 && kForms[op][0] != 'E';
}

// The shapes most graph expressions compile to, run without the
// interpreter's walk: one operation over inline operands ("speed",
// "IsCommand(Jump)"), or a comparison or sum of one such operation and a
// constant ("speed > 2.5"). The result is the interpreter's, step for step.
bool RunShortForm(Machine& machine, Word& result) {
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
  if ((length == 1 && operands == 0) || (length == 5 && operands == 1 && form[0] != 'E') ||
      (length == 9 && operands == 2 && form[0] != 'E' && form[1] != 'E')) {
    result = Execute(machine, op, {length >= 5 ? inlineAt(1) : Word{}, length == 9 ? inlineAt(5) : Word{}, Word{}});
    return true;
  }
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

}  // namespace anim_authored_expr

int32_t EvaluateExpression(const uint8_t* code, size_t length, IAnimGraphControl* control, AnimEvalContext* context,
                           AnimExprType type) {
  if (type == AnimExprType::kString) return -1;
  if (code == nullptr || length == 0) return 0;
  anim_authored_expr::Machine machine{control, context, code, length, 0, 0};
  anim_authored_expr::Word result{};
  if (!anim_authored_expr::RunShortForm(machine, result)) result = anim_authored_expr::Run(machine);
  switch (type) {
    case AnimExprType::kInt:
    case AnimExprType::kFloat:
      return result.i;
    case AnimExprType::kBool:
      return result.i != 0 ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace zrn
