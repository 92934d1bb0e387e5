// Natives the engine registers for a class before the scripts that declare
// them are compiled: a "proto" of the class completes the record and keeps
// its handler; nothing else may use the name, and no script calls a native
// nobody declared.
#include <gtest/gtest.h>

#include <string>

#include "src/script/vm/native_binding.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/compile_source.h"

namespace zrn {
namespace {

using test::CompiledModule;
using test::CompileInto;

struct Latch : Instance {
  using Instance::Instance;
  int32_t Open(int32_t width) { return width * 10; }
};

class LatchClass : public Class {
 public:
  LatchClass(const char* name, ScriptModule* module, uint16_t index, Class* base)
      : Class(name, module, index, base, sizeof(Latch)) {}
  Instance* ConstructInstance(void* memory) override { return new (memory) Latch(this); }
};

void LatchSum(Instance*, void** arguments, Variable* result) {
  result->value.i = *static_cast<int32_t*>(arguments[0]) + *static_cast<int32_t*>(arguments[1]);
}

struct ForwardNativesTest : ::testing::Test {
  // A module about to be compiled, whose class "Latch" the engine declared
  // with the natives "Open" (marshalled) and "Sum" (internal form).
  void Prepare() {
    module = context.CreateModule("test", &context, 1u << 20);
    latch = new LatchClass(module->CanonicalName("Latch"), module, module->NextTypeIndex(),
                           context.RootClass());
    ASSERT_TRUE(module->RegisterClass(latch, kTypeEngineDeclared));
    open = BindNativeMethod<&Latch::Open>(*module, *latch, "Open");
    sum = module->RegisterInternalMethod(*latch, "Sum", &LatchSum);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(sum, nullptr);
  }
  CompiledModule Compile(const std::string& text) {
    return CompileInto(context, *module, {{"test.c", text}});
  }
  int32_t RunResult(const CompiledModule& compiled, std::string& error) {
    error = test::RunGlobal(context, *compiled.module, "Run");
    const Variable* result = test::ResultOf(*compiled.module, "Run");
    return result != nullptr ? result->value.i : -1;
  }
  static std::string Errors(const CompiledModule& result) {
    std::string all;
    for (const std::string& error : result.errors) all += error + "\n";
    return all;
  }
  FunctionRecord* MethodOf(const Class& cls, const char* name) {
    const int32_t index = cls.FindFunctionIndex(name);
    return index >= 0 ? cls.Functions()[static_cast<size_t>(index)] : nullptr;
  }

  ScriptContext context{CreateStaticBuffer(1 << 20, false)};
  ScriptModule* module = nullptr;
  LatchClass* latch = nullptr;
  FunctionRecord* open = nullptr;
  FunctionRecord* sum = nullptr;
};

TEST_F(ForwardNativesTest, RegisteredNativesWaitForTheirDeclaration) {
  Prepare();
  EXPECT_TRUE(IsForwardMethod(*open));
  EXPECT_TRUE(IsForwardMethod(*sum));
  EXPECT_EQ(open->paramCount, 0);
}

TEST_F(ForwardNativesTest, ProtosCompleteTheRecordsAndKeepTheirHandlers) {
  Prepare();
  const CompiledModule compiled = Compile(
      "class Latch\n{\n\tproto native int Open(int width);\n\tproto int Sum(int a, int b);\n};\n"
      "int Run()\n{\n\tLatch l = new Latch();\n\tint r = l.Open(4) + l.Sum(2, 3);\n"
      "\tdelete l;\n\treturn r;\n}\n");
  ASSERT_TRUE(compiled.ok) << Errors(compiled);
  // The records the engine holds are the ones the scripts declared.
  EXPECT_EQ(MethodOf(*latch, "Open"), open);
  EXPECT_EQ(MethodOf(*latch, "Sum"), sum);
  EXPECT_FALSE(IsForwardMethod(*open));
  EXPECT_EQ(open->paramCount, 1);
  EXPECT_EQ(sum->paramCount, 2);
  std::string error;
  EXPECT_EQ(RunResult(compiled, error), 45);
  EXPECT_EQ(error, "");
}

TEST_F(ForwardNativesTest, ADeclarationTheHandlerDoesNotFitLeavesItUnbound) {
  Prepare();
  const CompiledModule compiled = Compile(
      "class Latch\n{\n\tproto native int Open(float width);\n};\n"
      "Latch g_latch;\nint Run()\n{\n\treturn g_latch.Open(4);\n}\n");
  ASSERT_TRUE(compiled.ok) << Errors(compiled);
  EXPECT_FALSE(IsForwardMethod(*open));
  EXPECT_EQ(open->code, nullptr);
  // The run stops at the call, so the instance is the test's own.
  Instance* const instance = context.CreateClassInstance(*latch, false);
  test::GlobalOf(*compiled.module, "g_latch")->value.p = instance;
  std::string error;
  RunResult(compiled, error);
  EXPECT_NE(error.find("Function not linked"), std::string::npos) << error;
  context.DeleteInstance(instance, false);
}

TEST_F(ForwardNativesTest, OnlyOneProtoMayClaimARegisteredNative) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"class Latch\n{\n\tproto native int Open(int width);\n\tproto native int Open(int w);\n};\n",
       "Multiple declaration of function 'Open'"},
      {"class Latch\n{\n\tint Open(int width)\n\t{\n\t\treturn 1;\n\t}\n};\n",
       "Multiple declaration of function 'Open'"},
      // Nothing declares "Sum": the script has no parameters to call it by.
      {"class Latch\n{\n\tproto native int Open(int width);\n};\n"
       "int Run()\n{\n\tLatch l = new Latch();\n\treturn l.Sum(1, 2);\n}\n",
       "Sum"},
  };
  for (const Case& c : cases) {
    Prepare();
    const CompiledModule compiled = Compile(c.source);
    EXPECT_FALSE(compiled.ok) << c.source;
    EXPECT_NE(Errors(compiled).find(c.message), std::string::npos) << c.source << "\n"
                                                                   << Errors(compiled);
  }
}

// A derived script class may use the name of a base native that nobody
// declared: its method neither overrides the native nor takes its result.
TEST_F(ForwardNativesTest, ADerivedClassMethodTakesTheNameOfAnUndeclaredNative) {
  Prepare();
  const CompiledModule compiled = Compile(
      "class Latch\n{\n\tproto native int Open(int width);\n};\n"
      "class Gate : Latch\n{\n\tint Sum(int a, int b)\n\t{\n\t\treturn a * b;\n\t}\n};\n"
      "int Run()\n{\n\tGate g = new Gate();\n\tint r = g.Sum(6, 7);\n\tdelete g;\n"
      "\treturn r;\n}\n");
  ASSERT_TRUE(compiled.ok) << Errors(compiled);
  std::string error;
  EXPECT_EQ(RunResult(compiled, error), 42);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(IsForwardMethod(*sum));
}

void StringWeight(Instance*, void**, Variable* result) {
  result->value.i = 7;
}

// A call site keeps the function it resolved only while no function table
// changed: a method a module added to a value type goes with the module, and
// a site that called it then reports it unlinked, never reaching the freed
// record.
TEST_F(ForwardNativesTest, CallSitesForgetMethodsOfAnUnloadedModule) {
  CompiledModule adder = test::CompileSource(
      context, nullptr, {{"adder.c", "class string\n{\n proto native int Weight();\n}\n"}});
  ASSERT_TRUE(adder.ok) << Errors(adder);
  ASSERT_NE(
      adder.module->RegisterInternalTypeMethod(*context.StringType(), "Weight", &StringWeight),
      nullptr);
  const CompiledModule caller = test::CompileSource(
      context, nullptr,
      {{"caller.c",
        "int Run()\n{\n string s = \"abc\";\n int sum = 0;\n"
        " for (int i = 0; i < 3; i++)\n  sum += s.Weight();\n return sum;\n}\n"}});
  ASSERT_TRUE(caller.ok) << Errors(caller);
  ASSERT_NE(caller.listing.find("icall"), std::string::npos) << caller.listing;
  std::string error;
  EXPECT_EQ(RunResult(caller, error), 21);
  EXPECT_EQ(error, "");

  adder.module->ReleaseRef();
  ASSERT_FALSE(context.HasModule(adder.module));
  RunResult(caller, error);
  EXPECT_NE(error.find("Function not linked"), std::string::npos) << error;
}

}  // namespace
}  // namespace zrn
