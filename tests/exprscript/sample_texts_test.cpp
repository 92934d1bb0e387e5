// The sample data ships the texts the interpreter looks up by key: every
// core type's display name and every error message must resolve from the
// sample core bank's string table, or messages would show the bare key.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/stringtable/stringtable_set.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_type_table.h"
#include "tests/support/source_tree.h"

namespace {

std::string SampleCoreStringTable() {
  return vorn::test::ReadSourceFile("data/sample/source/core/stringtable.csv");
}

TEST(SampleTextsTest, EveryTypeNameAndErrorTextResolvesFromTheSampleStringTable) {
  const std::string text = SampleCoreStringTable();
  ASSERT_FALSE(text.empty());
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ASSERT_TRUE(TheStringtables().Load("sample_core", in, 1.0f, true, StringtableForm::Text));
  const GameTypeTable table = GameTypeTable::WithCoreTypes();
  for (int i = 0; i < table.Size(); ++i) {
    const GameTypeInfo& info = table.At(i);
    const char* const name = info.localizedName.CStr();
    if (name[0] != '@') continue;
    EXPECT_TRUE(IsLocalized(name + 1)) << name;
  }
  EXPECT_EQ(table.GetTypeName(GameAny), "Anything");
  // Every error's message is looked up under its name.
  for (int32_t code = EvalOK; code <= EvalAccess; ++code) {
    const std::string key = std::string("STR_EVAL_") + EvalErrorName(code);
    EXPECT_TRUE(IsLocalized(key.c_str())) << key;
  }
  TheStringtables().Unload("sample_core");
}

}  // namespace
