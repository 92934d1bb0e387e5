// The bone index variables of the engine's script context: integer
// globals named "B_" and a bone get the bone's global index, constants
// keep theirs and are named in the log, others are left alone.

#include "animation/animation_start_up.h"

#include <gtest/gtest.h>

#include <memory>

#include "animation/animation_system.h"
#include "src/script/host/quillon_script_context.h"
#include "src/script/vm/script_types.h"
#include "src/system/static_buffer.h"
#include "tests/animation/animation_test_log.h"

namespace zrn {
namespace {

TEST(AnimationStartUpTest, TheScriptContextsIntegerGlobalsGetTheirBoneIndices) {
  animation_test::LogLines log;
  QuillonScriptContext context(CreateStaticBuffer(1u << 20, false));
  QuillonScriptContext::SetGlobal(&context);
  VarType* const integer = context.FindType("int");
  VarType* const text = context.FindType("string");
  ASSERT_NE(integer, nullptr);
  const auto add = [&](VarType* type, uint32_t flags, const char* name) {
    Variable* const variable = context.NewVariable(type, flags, 1, true, context.Pool().Intern(name));
    context.Globals().push_back(variable);
    return variable;
  };
  Variable* const head = add(integer, 0, "B_Head");
  Variable* const neck = add(integer, kVarConst, "B_Neck");
  Variable* const other = add(integer, 0, "Head");
  head->value.i = neck->value.i = other->value.i = 77;
  if (text != nullptr) add(text, 0, "B_Spine");

  AnimationSystem system;
  system.SetScriptIntVariables(&ScriptContextIntVariables());
  ASSERT_TRUE(system.LoadSkeletonsFromText(
      "skeletons.xml", "<s><skeleton name='A'><bone name='spine'/><bone name='neck'/>"
                       "<bone name='head' index='9'/></skeleton></s>"));
  QuillonScriptContext::SetGlobal(nullptr);
  EXPECT_EQ(head->value.i, 9);
  EXPECT_EQ(neck->value.i, 77);
  EXPECT_EQ(other->value.i, 77);
  EXPECT_EQ(log.Count("Cannot set bone index variable 'B_Neck'"), 1u);
}

}  // namespace
}  // namespace zrn
