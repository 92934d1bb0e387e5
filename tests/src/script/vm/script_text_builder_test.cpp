#include "src/script/vm/script_text_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace zrn {
namespace {

TEST(ScriptTextBuilder, GrowsInTheInnerBufferByAtLeastEight) {
  ScriptTextBuilder builder;
  EXPECT_STREQ(builder.Text(), "");
  ASSERT_TRUE(builder.Append("ab"));
  EXPECT_TRUE(builder.InInnerBuffer());
  EXPECT_EQ(builder.Capacity(), 8u);  // max(3, 0 + 8)
  ASSERT_TRUE(builder.Append("cdefghij"));
  EXPECT_EQ(builder.Capacity(), 11u);  // max(11, 2 + 8)
  EXPECT_STREQ(builder.Text(), "abcdefghij");
  EXPECT_EQ(builder.Length(), 10u);
}

TEST(ScriptTextBuilder, AppendFormatWritesAtMostTheReserve) {
  ScriptTextBuilder builder;
  ASSERT_TRUE(builder.AppendFormat(64, "%s(%d)", "trace.c", 12));
  ASSERT_TRUE(builder.AppendFormat(32, " at 0x%llx", 0xABCDEFull));
  EXPECT_STREQ(builder.Text(), "trace.c(12) at 0xabcdef");
  // A longer result is cut at the reserve instead of running past it.
  ASSERT_TRUE(builder.AppendFormat(4, " %s", "function"));
  EXPECT_STREQ(builder.Text(), "trace.c(12) at 0xabcdef fun");
  EXPECT_FALSE(builder.AppendFormat(ScriptTextBuilder::kMaxCapacity, "%d", 1));
  EXPECT_STREQ(builder.Text(), "trace.c(12) at 0xabcdef fun");
}

TEST(ScriptTextBuilder, SharedTextIsCopiedBeforeWritingAndStaysValid) {
  ScriptTextBuilder builder;
  builder.Append("error: ");
  const char* shared = builder.Share();
  ASSERT_TRUE(builder.Append("details"));
  EXPECT_STREQ(shared, "error: ");
  EXPECT_STREQ(builder.Text(), "error: details");
  // The inner buffer still holds the shared text, so the copy went to the heap.
  EXPECT_FALSE(builder.InInnerBuffer());
  builder.Release(shared);
  // With the inner buffer free again, the next move returns there.
  const char* again = builder.Share();
  builder.Append("!");
  EXPECT_TRUE(builder.InInnerBuffer());
  builder.Release(again);
}

TEST(ScriptTextBuilder, LargeTextsUseTheHeapAndOversizeIsRefused) {
  ScriptTextBuilder builder;
  const std::string large(5000, 'x');
  ASSERT_TRUE(builder.Append(large.c_str()));
  EXPECT_FALSE(builder.InInnerBuffer());
  const std::string huge(70000, 'y');
  EXPECT_FALSE(builder.Append(huge.c_str()));
  EXPECT_EQ(builder.Length(), 5000u);
}

}  // namespace
}  // namespace zrn
