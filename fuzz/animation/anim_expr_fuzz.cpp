// Compiles arbitrary text as a graph expression against a fixed set of
// controls and runs what compiles against a control state and an
// evaluation context. Code of a shape tested directly, compiled or the
// input's own bytes, must give the interpreter's result.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "animation/anim_core.h"
#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_expression.h"
#include "animation/authored/anim_graph_controls.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_log.h"

namespace anim_expr_fuzz {

namespace {

void DropLine(uint32_t, uint32_t, const char*) {}

// Both ways of running the code, which must agree where it has a direct shape.
void RunBothWays(const uint8_t* code, size_t length, zrn::IAnimGraphControl* control,
                 zrn::AnimEvalContext* context, zrn::AnimExprType type) {
  const int32_t interpreted = zrn::EvaluateExpression(code, length, control, context, type);
  const zrn::AnimExprDirect direct = zrn::RecogniseDirectExpression(code, length);
  if (direct.shape == zrn::AnimExprDirect::Shape::kNone) return;
  if (zrn::EvaluateDirectExpression(direct, control, context, type) != interpreted) std::abort();
}

struct Fixed {
  Fixed() {
    zrn::SetEngineLogSink(&DropLine);
    const char* const text =
        "$Commands {\n Jump 3\n Crouch -1\n}\n$Vars {\n #Var speed float 1.5 0 10 \"\"\n"
        " #Var x int 2 -5 5 \"\"\n #Var mood string \"calm\" \"\"\n #Var armed bool 1 \"\"\n}\n"
        "$Expressions {\n #Expr Fast \"speed > 2\"\n}\n";
    zrn::SAnimLoadInfo info(std::string_view(text), zrn::IAnimAllocatorGlobal::Instance(), 3);
    controls.ReadControls(info);
  }
  zrn::AnimCore core{nullptr, 0};
  zrn::AnimGraphControls controls;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(anim_expr_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static Fixed fixed;
  const std::string text(reinterpret_cast<const char*>(data), size);
  zrn::IAnimGraphControl control(fixed.controls, zrn::IAnimAllocatorGlobal::Instance());
  control.IssueCommand(3, 1, 0.5f);
  zrn::AnimEvalContext context;
  context.control = &control;
  context.remainingTime = 0.25f;
  if (size > 0)
    RunBothWays(data, size, &control, &context, static_cast<zrn::AnimExprType>(data[0] & 3));
  zrn::AnimExprCompileResult result;
  if (!zrn::CompileExpression(text.c_str(), fixed.controls, result)) return 0;
  RunBothWays(result.code.data(), result.code.size(), &control, &context, result.type);
  RunBothWays(result.code.data(), result.code.size(), nullptr, nullptr, result.type);
  return 0;
}

}  // namespace anim_expr_fuzz
