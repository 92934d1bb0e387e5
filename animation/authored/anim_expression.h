#pragma once
// The expression language of authored graphs: a text such as
// "speed > 2.5 && !IsCommand(Jump)" is tokenised, parsed with operator
// priorities, resolved against the graph's controls, folded and emitted as
// prefix byte code; the interpreter runs that code against a control
// state and an evaluation context. Operations 0 to 94 are those of the
// compiled graphs' bytecode; 95 to 104 read commands and node times, 105
// to 110 animation events.

#include <cstdint>
#include <string>
#include <vector>

#include "animation/authored/anim_expr_direct.h"
#include "animation/authored/anim_field_holders.h"

namespace zrn {

class AnimGraphControls;
class IAnimGraphControl;
struct AnimEvalContext;

inline constexpr uint8_t kAnimAuthoredOpCount = 111;
// Deeper nesting fails to compile instead of exhausting the stack.
inline constexpr int32_t kAnimExprMaxNesting = 256;

struct AnimExprCompileResult {
  std::vector<uint8_t> code;
  AnimExprType type = AnimExprType::kInt;
  // Empty on success.
  std::string error;
};

// False with the message in result.error.
bool CompileExpression(const char* source, const AnimGraphControls& controls, AnimExprCompileResult& result);

// The first operation's value by type: int, float bits, -1 for string
// (not run), a bool as 0 or 1; 0 for other types and empty code.
int32_t EvaluateExpression(const uint8_t* code, size_t length, IAnimGraphControl* control,
                           AnimEvalContext* context, AnimExprType type);

// The direct form of the code, kNone for any other code.
AnimExprDirect RecogniseDirectExpression(const uint8_t* code, size_t length);
// EvaluateExpression of the code the form was recognised in.
int32_t EvaluateDirectExpression(const AnimExprDirect& direct, const IAnimGraphControl* control,
                                 const AnimEvalContext* context, AnimExprType type);

}  // namespace zrn
