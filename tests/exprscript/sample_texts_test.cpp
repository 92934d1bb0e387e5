// The sample data ships the texts the interpreter looks up by key: every
// core type's display name must resolve from the sample core bank's string
// table, or messages would show the bare key.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/stringtable/stringtable_set.h"
#include "exprscript/game_type_table.h"

namespace {

std::string SampleCoreStringTable() {
  const char* const root = std::getenv("VORN_SOURCE_DIR");
  std::ifstream in(std::filesystem::path(root != nullptr ? root : ".") /
                       "data/sample/source/core/stringtable.csv",
                   std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(SampleTextsTest, EveryCoreTypeNameResolvesFromTheSampleStringTable) {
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
  TheStringtables().Unload("sample_core");
}

}  // namespace
