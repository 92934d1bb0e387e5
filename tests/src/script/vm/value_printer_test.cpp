// Texts of single values and static arrays, and of instances.

#include "src/script/vm/value_printer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace zrn {
namespace {

struct PrinterFixture : ::testing::Test {
  ScriptContext context{CreateStaticBuffer(1 << 18, false)};

  Variable* Make(VarType* type, const char* name, uint16_t count = 1) {
    Variable* const variable =
        context.NewVariable(type, count > 1 ? static_cast<uint32_t>(kVarStaticArray) : 0u, count,
                            true, name != nullptr ? context.Pool().Intern(name) : nullptr);
    return variable;
  }
  std::string Text(const Variable& variable, bool typeName, bool name, size_t size = 256) {
    std::string buffer(size, '\x7f');
    ValueToText(context, variable, buffer.data(), size, typeName, name);
    return buffer.c_str();
  }
};

TEST_F(PrinterFixture, SingleValuesByKind) {
  Variable* const x = Make(context.IntType(), "x");
  x->value.i = 5;
  // Type, name, then spaces up to column 14.
  EXPECT_EQ(Text(*x, true, true), "int x = " + std::string(6, ' ') + "5");
  EXPECT_EQ(Text(*x, false, false), "5");
  Variable* const f = Make(context.FloatType(), "f");
  f->value.f = 2.5f;
  EXPECT_EQ(Text(*f, false, true), "f = 2.5");
  Variable* const s = Make(context.StringType(), "s");
  s->value.text = context.Pool().Intern("text");
  EXPECT_EQ(Text(*s, false, false), "'text'");
  Variable* const reference = Make(context.RootClass(), "r");
  EXPECT_EQ(Text(*reference, false, false), "NULL");
  // Registers print without their name.
  Variable& reg = context.Register('m', 3);
  reg.value.i = 9;
  EXPECT_EQ(Text(reg, false, true), "9");
}

TEST_F(PrinterFixture, ArraysAndVectors) {
  Variable* const numbers = Make(context.IntType(), "n", 3);
  for (int i = 0; i < 3; ++i) static_cast<int32_t*>(numbers->value.p)[i] = i + 1;
  const std::string array = Text(*numbers, false, false);
  ASSERT_EQ(array.rfind("0x", 0), 0u) << array;
  EXPECT_EQ(array.substr(18), " {1,2,3}") << array;

  Variable* const v = Make(context.VectorType(), "v");
  const float xyz[3] = {0, 1, 2};
  std::memcpy(v->value.p, xyz, sizeof xyz);
  EXPECT_EQ(Text(*v, false, false).substr(18), " {<0,1,2>}");
  v->value.p = nullptr;
  EXPECT_EQ(Text(*v, false, false).substr(18), " {null}");
}

TEST_F(PrinterFixture, TextIsCutAtAPieceThatDoesNotFit) {
  Variable* const numbers = Make(context.IntType(), "n", 3);
  for (int i = 0; i < 3; ++i) static_cast<int32_t*>(numbers->value.p)[i] = 1000 * (i + 1);
  const std::string cut = Text(*numbers, false, false, 28);
  EXPECT_LT(cut.size(), 28u);
  EXPECT_EQ(cut.substr(18), " {1000,") << cut;
}

TEST_F(PrinterFixture, InstancesByLiveness) {
  char text[64];
  InstanceToText(context, text, sizeof text, nullptr);
  EXPECT_STREQ(text, "NULL");
  Class* const cls = context.DeclareClass("Thing", nullptr, 0, 16);
  Instance* const live = context.CreateClassInstance(*cls, false);
  ASSERT_NE(live, nullptr);
  InstanceToText(context, text, sizeof text, live);
  EXPECT_EQ(std::string(text).rfind("Thing<", 0), 0u) << text;
  alignas(Instance) unsigned char fake[sizeof(Instance)] = {};
  InstanceToText(context, text, sizeof text, reinterpret_cast<Instance*>(fake));
  EXPECT_STREQ(text, "INVALID");
  context.DeleteInstance(live, false);
}

}  // namespace
}  // namespace zrn
