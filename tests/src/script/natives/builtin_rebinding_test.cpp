// Methods bound more than once: "Class" "ToString" is bound with the class
// methods and again with the value-type methods, and array "Get" is bound
// twice; the last binding must be the one in force and nothing may be
// duplicated or cut.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/script/natives/builtin_methods.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/compile_source.h"

namespace zrn::test {
namespace {

struct Rebinding : ::testing::Test {
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};
};

TEST_F(Rebinding, ClassToStringInForceGivesALongTextWhole) {
  // The printed text names the class; a name this long only survives whole
  // when the text is not cut to a short result area. Both bindings of
  // "ToString" resolve to the handler checked here.
  ScriptModule* module = context.CreateModule("Long", nullptr, 1 << 16);
  const std::string name(90, 'Q');
  auto* cls = new Class(module->Pool().Intern(name.c_str()), module, module->NextTypeIndex(),
                        context.RootClass(), 16);
  module->AddType(cls);
  Instance* item = context.CreateClassInstance(*cls, false);
  ASSERT_NE(item, nullptr);

  RegisterClassMethods(context);
  RegisterBuiltinTypeMethods(context);
  const builtin_methods::Handler toString = builtin_methods::Find("Class", "ToString");
  ASSERT_NE(toString, nullptr);
  Variable result;
  toString(item, nullptr, &result);
  ASSERT_NE(result.value.text, nullptr);
  const std::string printed = result.value.text;
  context.FreeString(result.value.text);
  EXPECT_GT(printed.size(), 64u);
  EXPECT_NE(printed.find(name), std::string::npos) << printed;
  context.DeleteInstance(item, false);
  module->ReleaseRef();
}

TEST_F(Rebinding, ArrayGetBoundTwiceIsOneWorkingMethod) {
  const CompiledModule compiled =
      CompileSource(context, nullptr,
                    {{"get.c",
                      "int main()\n{\n\tautoptr array<int> a = {4, 5, 6};\n"
                      "\treturn a.Get(0) * 100 + a.Get(2) * 10 + a[1];\n}\n"}},
                    true);
  ASSERT_TRUE(compiled.ok) << (compiled.errors.empty() ? "" : compiled.errors.front());
  RegisterBuiltinTypeMethods(context);
  EXPECT_EQ(RunGlobal(context, *compiled.module, "main"), "");
  const Variable* result = ResultOf(*compiled.module, "main");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->value.i, 465);

  // One "Get" on the generic array and one on the instantiation the script
  // used: the second binding added no record of its own.
  for (const VarType* type :
       {static_cast<const VarType*>(context.ArrayTemplate()),
        static_cast<const VarType*>(context.FindClass("array<int>", false))}) {
    ASSERT_NE(type, nullptr);
    int gets = 0;
    for (const FunctionRecord* function : type->Functions()) {
      gets += std::strcmp(function->name, "Get") == 0 ? 1 : 0;
    }
    EXPECT_EQ(gets, 1) << type->Name();
  }
}

}  // namespace
}  // namespace zrn::test
