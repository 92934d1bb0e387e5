/*
 * Fills sets of defines from null-terminated text lists and checks their order, hash, lookup and
 * behaviour when storage runs out. Each text is split at its equals sign into a name and an
 * optional value, and both point into a text buffer outside the set. The fixture gives the sets of
 * one test the same buffer, which is what makes comparing addresses between two sets meaningful.
 */
#include "src/system/define_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/system/static_buffer.h"

namespace zrn {
namespace {

class DefineSets : public ::testing::Test {
 protected:
  std::vector<std::string> Listed(const DefineSet& set) {
    std::vector<std::string> texts;
    // A null value means the text had no equals sign, an empty one that nothing followed it, so C
    // and C= would be listed differently.
    for (const DefineEntry& entry : set.Entries())
      texts.push_back(std::string(entry.name) + (entry.value != nullptr ? "=" : "") +
                      (entry.value != nullptr ? entry.value : ""));
    return texts;
  }

  std::unique_ptr<IStaticBuffer> buffer_ = CreateStaticBuffer(1 << 16, false);
};

TEST_F(DefineSets, SortedWithoutDuplicatesAndValuelessFirst) {
  DefineSet set(*buffer_);
  const char* first[] = {"B", "A=1", "A=1", "A", nullptr};
  ASSERT_TRUE(set.AddDefines(first));
  const char* second[] = {"A=2", "=5", "C=", nullptr};
  ASSERT_TRUE(set.AddDefines(second));
  // Names are compared first, then values, with a missing value ahead of any text: A, A=1, A=2.
  // The repeated A=1 is kept once.
  EXPECT_EQ(Listed(set), (std::vector<std::string>{"=5", "A", "A=1", "A=2", "B", "C="}));
  EXPECT_EQ(set.Entries()[0].name, buffer_->EmptyText());
}

TEST_F(DefineSets, HashDoesNotDependOnTheOrderOfAdding) {
  DefineSet forward(*buffer_), backward(*buffer_), valueless(*buffer_);
  const char* texts[] = {"SKINNED", "LIGHTS=4", "FOG=1", "SHADOW", nullptr};
  const char* reversed[] = {"SHADOW", "FOG=1", "LIGHTS=4", "SKINNED", nullptr};
  forward.AddDefines(texts);
  backward.AddDefines(reversed);
  EXPECT_EQ(forward.Hash(), backward.Hash());
  EXPECT_NE(forward.Hash(), 0u);
  EXPECT_EQ(DefineSet(*buffer_).Hash(), 0u);

  DefineSet a1(*buffer_), a(*buffer_);
  const char* withValue[] = {"A=1", nullptr};
  const char* withoutValue[] = {"A", nullptr};
  a1.AddDefines(withValue);
  a.AddDefines(withoutValue);
  EXPECT_NE(a1.Hash(), a.Hash());
}

TEST_F(DefineSets, EqualTextsShareOneAddress) {
  DefineSet one(*buffer_), other(*buffer_);
  const std::string name = "QUALITY";
  // Joined at run time, so its address differs from the literal below and equal addresses can come
  // from the buffer alone.
  const std::string text = name + "=high";
  const char* texts[] = {text.c_str(), nullptr};
  const char* again[] = {"QUALITY=high", "QUALITY", nullptr};
  one.AddDefines(texts);
  other.AddDefines(again);
  ASSERT_EQ(other.Entries().size(), 2u);
  EXPECT_EQ(one.Entries()[0].name, other.Entries()[0].name);
  EXPECT_EQ(one.Entries()[0].value, other.Entries()[1].value);
  EXPECT_TRUE(buffer_->Contains(one.Entries()[0].name));
}

TEST_F(DefineSets, FindReportsTheInsertPosition) {
  DefineSet set(*buffer_);
  const char* texts[] = {"B", "D", "F", "H", nullptr};
  set.AddDefines(texts);
  // For a name that is not found, index counts the entries sorting before it: C follows B, so 1,
  // and Z follows all four, so 4.
  const struct {
    const char* name;
    bool found;
    uint32_t index;
  } cases[] = {{"A", false, 0}, {"B", true, 0}, {"C", false, 1}, {"F", true, 2},
               {"G", false, 3}, {"H", true, 3}, {"Z", false, 4}};
  for (const auto& c : cases) {
    const DefineSet::Position position = set.Find({c.name, nullptr});
    EXPECT_EQ(position.found, c.found) << c.name;
    EXPECT_EQ(position.index, c.index) << c.name;
  }
}

TEST(DefineSetBuffer, AFullBufferStopsAdding) {
  const std::unique_ptr<IStaticBuffer> tiny = CreateStaticBuffer(64, false);
  DefineSet set(*tiny);
  const std::string longName(200, 'N');
  // A fits into the 64 bytes, the 200 characters do not. Adding ends there: A stays, and B is left
  // out although it is short.
  const char* texts[] = {"A", longName.c_str(), "B", nullptr};
  EXPECT_FALSE(set.AddDefines(texts));
  ASSERT_EQ(set.Entries().size(), 1u);
  EXPECT_STREQ(set.Entries()[0].name, "A");
}

}  // namespace
}  // namespace zrn
