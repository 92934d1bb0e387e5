/*
 * Checks a counted string handle: null, shortened and empty construction, sharing between copies,
 * replacement by assignment, and the ceiling of its reference count. Copies share one block, so
 * the tests compare character pointers to show sharing and counts to show releases.
 */
#include "core/zrn/short_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using zrn::ShortString;

TEST(ShortString, FromCharsCases) {
  struct Case {
    const char* chars;
    // A negative count means up to the terminating zero, and 0 gives an empty string that is still
    // not null.
    int n;
    bool null;
    std::string text;
  };
  const Case cases[] = {
      {nullptr, 5, true, ""},
      {nullptr, -1, true, ""},
      {"abc", -1, false, "abc"},
      {"abcdef", 2, false, "ab"},
      {"abc", 0, false, ""},
  };
  for (const Case& c : cases) {
    const ShortString handle = ShortString::FromChars(c.chars, c.n);
    EXPECT_EQ(handle.IsNull(), c.null) << c.text;
    EXPECT_EQ(handle.Length(), c.text.size()) << c.text;
    // Runs for null handles too, so Chars() has to give them an empty string and not a null
    // pointer.
    EXPECT_STREQ(handle.Chars(), c.text.c_str());
    EXPECT_EQ(handle.ReferenceCount(), c.null ? 0 : 1);
  }
}

TEST(ShortString, CopiesShareAndTheLastReleaseFrees) {
  ShortString original = ShortString::FromChars("zombie", -1);
  {
    const ShortString copy = original;
    EXPECT_EQ(copy.Chars(), original.Chars());
    EXPECT_EQ(original.ReferenceCount(), 2);
  }
  EXPECT_EQ(original.ReferenceCount(), 1);

  ShortString assigned;
  assigned = original;
  original = nullptr;
  EXPECT_TRUE(original.IsNull());
  EXPECT_EQ(assigned.ReferenceCount(), 1);
  EXPECT_STREQ(assigned.Chars(), "zombie") << "still alive through the other handle";

  // The count is 1 here, so releasing the old block before taking the new one would free the text
  // being assigned.
  assigned = assigned;  // self-assignment keeps it
  EXPECT_STREQ(assigned.Chars(), "zombie");
}

TEST(ShortString, AssigningACStringStoresACopy) {
  char buffer[] = "wolf";
  ShortString handle;
  handle = buffer;
  buffer[0] = 'g';
  EXPECT_STREQ(handle.Chars(), "wolf");
  EXPECT_NE(handle.Chars(), buffer);
  const ShortString shared = handle;
  // Assignment gives this handle a block of its own and drops its share of the old one, which the
  // other handle keeps with a count of 1.
  handle = "bear";
  EXPECT_STREQ(shared.Chars(), "wolf");
  EXPECT_EQ(shared.ReferenceCount(), 1);
}

TEST(ShortString, CountSaturatesInsteadOfWrapping) {
  ShortString original = ShortString::FromChars("shared", -1);
#if defined(__SANITIZE_ADDRESS__)
  // A saturated string is deliberately never freed.
  __lsan_ignore_object(original.Chars() - 4);
#endif
  // Together with the original, this asks for 11 references more than the count can hold.
  std::vector<ShortString> copies(ShortString::kSaturatedCount + 10, original);
  EXPECT_EQ(original.ReferenceCount(), ShortString::kSaturatedCount);
  copies.clear();
  // With a wrapping count the block would have been freed above while
  // `original` still uses it; the sanitizer would catch the read.
  EXPECT_STREQ(original.Chars(), "shared");
  // Releases do not lower a count that has reached the ceiling, since the true number of handles
  // is no longer known.
  EXPECT_EQ(original.ReferenceCount(), ShortString::kSaturatedCount);
}

TEST(ShortString, TextsLongerThanTheLengthFieldKeepTheirLength) {
  const std::string longText(70000, 'x');
  const ShortString handle = ShortString::FromChars(longText.c_str(), -1);
  EXPECT_EQ(handle.Length(), longText.size());
}

}  // namespace
