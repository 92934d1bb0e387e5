/*
 * Checks the plain C string helpers and the copy into a static text buffer. The comparison table
 * gives each pair two expected signs, one for the exact and one for the case-folding function, so
 * that a pair can order differently under each. FakeStaticBuffer stands in for the real store and
 * counts its stores, which shows when StaticBufferStringCopy reuses a text and when it adds one.
 */
#include "core/strings/c_string.h"

#include <gtest/gtest.h>

#include "core/strings/static_buffer_copy.h"

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

struct CompareCase {
  const char* a;
  const char* b;
  int exact;     // sign of StrCmp
  int folded;    // sign of StrICmp
};

TEST(CStringTest, ComparisonsTreatBytesAsUnsignedAndFoldOnlyAtoZ) {
  const CompareCase cases[] = {
      {"abc", "abc", 0, 0},
      {"ABC", "abc", -1, 0},
      {"abc", "abd", -1, -1},
      {"ab", "abc", -1, -1},
      {"", "", 0, 0},
      {"\xE9", "a", 1, 1},          // 233 is above 'a', not negative
      {"\xC9", "\xE9", -1, -1},     // bytes above 127 are not folded
      {"[", "a", -1, -1},           // '[' (91) is above 'Z' but below 'a'
      {"Z", "[", -1, 1},            // folding moves 'Z' past '['
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    // StrCmp is compared without Sign, so it has to return exactly -1, 0 or 1; StrICmp may return
    // any difference.
    EXPECT_EQ(StrCmp(c.a, c.b), c.exact);
    EXPECT_EQ(Sign(StrICmp(c.a, c.b)), c.folded);
  }
  EXPECT_EQ(StrICmp("a", "c"), 'a' - 'c');  // the difference of the folded bytes
}

TEST(CStringTest, LimitedComparisonStopsAfterNCharacters) {
  EXPECT_EQ(StrNICmp("CfgVehicles", "cfgvehiclesX", 11), 0);
  // The first 11 characters match apart from case; the twelfth compares the terminator with 'X'.
  EXPECT_NE(StrNICmp("CfgVehicles", "cfgvehiclesX", 12), 0);
  EXPECT_EQ(StrNICmp("a", "b", 0), 0);
  // The limit exceeds both texts, so the comparison has to end at their terminators.
  EXPECT_EQ(StrNICmp("ab", "AB", 10), 0);
}

TEST(CStringTest, LowerSearchAndCopy) {
  char text[32] = "Mixed \xC4 CASE";
  EXPECT_EQ(StrLwr(text), text);
  EXPECT_STREQ(text, "mixed \xC4 case");
  EXPECT_EQ(StrChr(text, 'e'), text + 3);
  // StrChr finds the terminator when asked for 0, whereas StrRChr gives null for it, unlike the
  // standard strrchr.
  EXPECT_EQ(StrChr(text, 0), text + StrLen(text));
  EXPECT_EQ(StrRChr(text, 'e'), text + 11);
  EXPECT_EQ(StrRChr(text, 'q'), nullptr);
  EXPECT_EQ(StrRChr(text, 0), nullptr);
  char joined[16];
  // Both functions return their destination, so the copy fills joined before the append reads it.
  EXPECT_STREQ(StrCat(StrCpy(joined, "ab"), "cd"), "abcd");
}

class FakeStaticBuffer : public zrn::StaticTextStore {
 public:
  bool Contains(const char* text) const override { return text >= area_ && text < area_ + used_; }
  bool IsLocked() const override { return locked; }
  const char* Intern(const char* text) override {
    // The address is taken before used_ moves past the text and its terminator.
    const char* const copy = area_ + used_;
    StrCpy(area_ + used_, text);
    used_ += StrLen(text) + 1;
    ++stores;
    return copy;
  }
  const char* EmptyText() const override { return ""; }

  bool locked = false;
  int stores = 0;

 private:
  char area_[256] = {};
  size_t used_ = 0;
};

TEST(StaticBufferStringCopyTest, StoresOnlyWhatTheBufferDoesNotHold) {
  FakeStaticBuffer buffer;
  EXPECT_EQ(StaticBufferStringCopy(nullptr, buffer), nullptr);
  const char* const stored = StaticBufferStringCopy("name", buffer);
  EXPECT_STREQ(stored, "name");
  EXPECT_TRUE(buffer.Contains(stored));
  EXPECT_EQ(StaticBufferStringCopy(stored, buffer), stored);
  EXPECT_EQ(buffer.stores, 1);
  EXPECT_EQ(StaticBufferStringCopy("", buffer), buffer.EmptyText());
  EXPECT_EQ(buffer.stores, 1);

  // While the buffer is locked, even a text it already holds is stored again.
  buffer.locked = true;
  StaticBufferStringCopy(stored, buffer);
  EXPECT_EQ(buffer.stores, 2);
}

}  // namespace
