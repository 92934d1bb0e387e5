#include <array>
#include <cmath>
#include <cstring>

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

// Code nested deeper than this is not run (the compiler makes none).
constexpr int32_t kMaxDepth = 2048;

union Word {
  int32_t i;
  float f;
};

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

Word MakeInt(int32_t value) {
  Word word{};
  word.i = value;
  return word;
}
Word MakeFloat(float value) {
  Word word{};
  word.f = value;
  return word;
}
Word MakeBool(bool value) {
  return MakeInt(value ? 1 : 0);
}

int32_t WrapInt(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
int32_t DivideInt(int32_t a, int32_t b) {
  if (b == 0) return 2147483647;
  if (a == INT32_MIN && b == -1) return INT32_MIN;
  return a / b;
}
bool FloatEqualUnordered(float a, float b) {
  return a == b || std::isnan(a) || std::isnan(b);
}
int32_t NearestClamped(double x, int64_t lo, int64_t hi) {
  double rounded = std::nearbyint(x);
  if (!(rounded == rounded)) rounded = 0.0;
  int64_t value = rounded < -9.0e18 ? INT64_MIN / 2 : rounded > 9.0e18 ? INT64_MAX / 2 : static_cast<int64_t>(rounded);
  if (value < lo) value = lo;
  if (value > hi) value = hi;
  return static_cast<int32_t>(value);
}
template <typename Number>
Number ClampValue(Number x, Number lo, Number hi) {
  if (!(x > lo)) return lo;
  if (x >= hi) return hi;
  return x;
}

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
    case 0: return MakeFloat(static_cast<float>(w[0].i));
    case 1: return MakeBool(w[0].i != 0);
    case 2: return MakeInt(w[0].i);
    case 3: return MakeFloat(w[0].f);
    case 4: return MakeBool((ReadValue(machine, w[0].i) & 0xFF) != 0);
    case 5: return MakeInt(ReadValue(machine, w[0].i));
    case 6: {
      const int32_t bits = ReadValue(machine, w[0].i);
      float f;
      std::memcpy(&f, &bits, 4);
      return MakeFloat(f);
    }
    case 7: return MakeInt(WrapInt(-static_cast<int64_t>(w[0].i)));
    case 8: return MakeFloat(-w[0].f);
    case 9: return MakeBool(w[0].i == 0);
    case 10: case 11: return MakeInt(WrapInt(int64_t{w[0].i} + w[1].i));
    case 12: case 13: return MakeFloat(w[0].f + w[1].f);
    case 14: case 15: return MakeInt(WrapInt(int64_t{w[0].i} * w[1].i));
    case 16: case 17: return MakeFloat(w[0].f * w[1].f);
    case 18: case 19: case 20: return MakeInt(WrapInt(int64_t{w[0].i} - w[1].i));
    case 21: case 22: case 23: return MakeFloat(w[0].f - w[1].f);
    case 24: case 25: case 26: return MakeInt(DivideInt(w[0].i, w[1].i));
    case 27: case 28: case 29: return MakeFloat(w[0].f / w[1].f);
    case 30: case 31: case 32: return MakeBool(w[0].i < w[1].i);
    case 33: case 34: case 35: return MakeBool(w[0].f < w[1].f);
    case 36: case 37: case 38: return MakeBool(w[0].i <= w[1].i);
    case 39: case 40: case 41: return MakeBool(w[0].f <= w[1].f);
    case 42: return MakeBool(w[0].i != 0 && w[1].i != 0);
    case 43: return MakeBool(w[0].i != 0 || w[1].i != 0);
    case 44: return MakeBool((w[0].i != 0) == (w[1].i != 0));
    case 45: case 46: return MakeBool(w[0].i == w[1].i);
    case 47: case 48: return MakeBool(FloatEqualUnordered(w[0].f, w[1].f));
    case 49: return MakeBool((w[0].i != 0) != (w[1].i != 0));
    case 50: case 51: return MakeBool(w[0].i != w[1].i);
    case 52: case 53: return MakeBool(!FloatEqualUnordered(w[0].f, w[1].f));
    case 54: return MakeInt(w[0].i < 0 ? WrapInt(-static_cast<int64_t>(w[0].i)) : w[0].i);
    case 55: return MakeFloat(std::fabs(w[0].f));
    case 56: return MakeFloat(std::sin(w[0].f));
    case 57: return MakeFloat(std::cos(w[0].f));
    case 58: return MakeFloat(RandomFloat());
    case 59: case 60: {
      const int64_t top = int64_t{w[0].i} - 1 < 0 ? 0 : int64_t{w[0].i} - 1;
      return MakeInt(NearestClamped(static_cast<double>(RandomFloat()) * w[0].i - 0.5, 0, top));
    }
    case 61: case 62: return MakeFloat(RandomFloat() * w[0].f);
    case 63: case 64: case 65: case 66: {
      const int32_t lo = w[0].i;
      const int32_t hi = w[1].i;
      const double r = RandomFloat();
      const int64_t top = int64_t{hi} - 1 < lo ? lo : int64_t{hi} - 1;
      return MakeInt(NearestClamped(lo + std::nearbyint(r * (static_cast<double>(hi) - lo) - 0.5), lo, top));
    }
    case 67: case 68: case 69: case 70: {
      const float r = RandomFloat();
      return MakeFloat(w[0].f + r * (w[1].f - w[0].f));
    }
    case 71: case 72: case 73: case 74: return MakeBool(w[1].i <= w[0].i && w[0].i <= w[2].i);
    case 75: case 76: case 77: case 78: return MakeBool(w[1].f <= w[0].f && w[0].f <= w[2].f);
    case 79: case 80: return MakeInt(w[0].i < w[1].i ? w[0].i : w[1].i);
    case 81: case 82: return MakeFloat(w[0].f >= w[1].f ? w[1].f : w[0].f);
    case 83: case 84: return MakeInt(w[0].i > w[1].i ? w[0].i : w[1].i);
    case 85: case 86: return MakeFloat(w[0].f > w[1].f ? w[0].f : w[1].f);
    case 87: case 88: case 89: case 90: return MakeInt(ClampValue(w[0].i, w[1].i, w[2].i));
    case 91: case 92: case 93: case 94: return MakeFloat(ClampValue(w[0].f, w[1].f, w[2].f));
    case 95: case 96:
      return MakeBool(machine.control != nullptr && machine.control->FindCommand(w[0].i) != nullptr);
    case 97: case 98: {
      const AnimActiveCommand* const command =
          machine.control != nullptr ? machine.control->FindCommand(w[0].i) : nullptr;
      return MakeInt(command != nullptr ? command->intArgument : INT32_MIN);
    }
    case 99: case 100: {
      const AnimActiveCommand* const command =
          machine.control != nullptr ? machine.control->FindCommand(w[0].i) : nullptr;
      return MakeFloat(command != nullptr ? command->floatArgument : 0.0f);
    }
    case 101: return MakeFloat(context != nullptr ? context->remainingTime : 0.0f);
    case 102: case 103: return MakeBool(context == nullptr || w[0].f > context->remainingTime);
    case 104: {
      if (context == nullptr) return MakeFloat(0.0f);
      const float x = context->stateTime;
      return MakeFloat(x - std::floor(x));
    }
    case 105: case 106: return MakeBool(IsEventFired(machine, w[0].i));
    case 107: case 108: case 109: case 110: return MakeFloat(EventTime(machine, w[0].i, w[1].i));
    default: return Word{};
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

}  // namespace anim_authored_expr

int32_t EvaluateExpression(const uint8_t* code, size_t length, IAnimGraphControl* control, AnimEvalContext* context,
                           AnimExprType type) {
  if (type == AnimExprType::kString) return -1;
  if (code == nullptr || length == 0) return 0;
  anim_authored_expr::Machine machine{control, context, code, length, 0, 0};
  const anim_authored_expr::Word result = anim_authored_expr::Run(machine);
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
