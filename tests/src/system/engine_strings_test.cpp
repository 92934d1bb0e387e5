/*
 * Exercises the engine's string types and text helpers: reference-counted strings that copy on
 * write, conversion between UTF-8 and 16-bit units, strings with an inline area, interned texts
 * and path building. Sharing is observed from outside, through reference counts and by comparing
 * the addresses that Chars() returns. The order of statements therefore matters in those tests,
 * since another live handle changes both the counts and whether a write has to copy. UTF-8
 * decoding runs as a parameterised test, and several others loop over local tables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/zrn/short_string.h"
#include "src/system/local_string.h"
#include "src/system/static_buffer.h"
#include "src/system/string_bank.h"
#include "src/system/text_operations.h"
#include "src/system/utf8.h"
#include "src/system/wide_string.h"

namespace zrn {
namespace {

TEST(ShortStringWrites, ChangingACopyLeavesTheOriginal) {
  // A length of -1 asks for the text to be measured up to its terminator.
  ShortString original = ShortString::FromChars("base", -1);
  ShortString copy = original;
  ASSERT_EQ(original.ReferenceCount(), 2);
  ASSERT_TRUE(copy.Append("_suffix"));
  EXPECT_STREQ(original.Chars(), "base");
  EXPECT_STREQ(copy.Chars(), "base_suffix");
  // The append gave the copy a block of its own, so the count of the old block falls from 2 back
  // to 1.
  EXPECT_EQ(original.ReferenceCount(), 1);

  // Shares the block again, this time to write through both handles in turn; neither write may
  // show in the other.
  ShortString lowered = original;
  lowered.ToLower();
  original.Assign("OTHER", -1);
  EXPECT_STREQ(lowered.Chars(), "base");
  EXPECT_STREQ(original.Chars(), "OTHER");
  DynStringToLower(original);
  EXPECT_STREQ(original.Chars(), "other");
}

TEST(ShortStringWrites, ReserveOnASharedStringMakesAPrivateCopy) {
  ShortString original = ShortString::FromChars("shared", -1);
  ShortString copy = original;
  // The shared block already has more room than the 2 requested below, so it is the sharing, not
  // the size, that makes Reserve allocate.
  ASSERT_GE(copy.Capacity(), 6u);
  ASSERT_TRUE(copy.Reserve(2));
  EXPECT_NE(copy.Chars(), original.Chars());
  EXPECT_EQ(copy.ReferenceCount(), 1);
  // The new block is sized from the 6 characters it must keep plus the growth step, not from the
  // smaller request.
  EXPECT_EQ(copy.Capacity(), 6u + ShortString::kGrowth);
  const char* const before = copy.Chars();
  ASSERT_TRUE(copy.Reserve(10));  // private and large enough: kept
  EXPECT_EQ(copy.Chars(), before);
}

TEST(ShortStringWrites, NullAndEmptyHandles) {
  // A null handle and an empty block both read as "" with length 0, and only IsNull() tells them
  // apart. Assigning nothing keeps whichever of the two states the handle was in.
  ShortString null;
  EXPECT_TRUE(null.IsNull());
  EXPECT_STREQ(null.Chars(), "");
  EXPECT_EQ(null.Length(), 0u);
  EXPECT_TRUE(null.Assign("", 0));
  EXPECT_TRUE(null.IsNull()) << "an empty assign keeps a null handle null";
  EXPECT_TRUE(ShortString::FromChars(nullptr, -1).IsNull());

  ShortString text = ShortString::FromChars("abc", -1);
  EXPECT_TRUE(text.Assign(nullptr, 0));
  EXPECT_FALSE(text.IsNull()) << "an empty assign keeps the block";
  EXPECT_EQ(text.Length(), 0u);
}

TEST(ShortStringWrites, AppendingItsOwnCharactersIsSafe) {
  ShortString text = ShortString::FromChars("abcdefgh", -1);  // full: append reallocates
  // The source lies inside the block that the append replaces, so the old characters must remain
  // readable until they have been copied.
  ASSERT_TRUE(text.Append(text.Chars(), -1));
  EXPECT_STREQ(text.Chars(), "abcdefghabcdefgh");
  // Here the source starts in the middle of the string's own text: position 8 is the second
  // "abcdefgh", and 4 characters of it are kept.
  ASSERT_TRUE(text.Assign(text.Chars() + 8, 4));
  EXPECT_STREQ(text.Chars(), "abcd");
}

TEST(ShortStringWrites, LengthLimitRefusesWithoutWrapping) {
  // One below the limit, so that appending "y" lands exactly on it and appending "z" is the first
  // to be refused. A refused write leaves the length and the last character as they were.
  const std::string almost(ShortString::kMaxLength - 1, 'x');
  ShortString text = ShortString::FromChars(almost.c_str(), -1);
  ASSERT_TRUE(text.Append("y"));
  EXPECT_EQ(text.Length(), ShortString::kMaxLength);
  EXPECT_FALSE(text.Append("z"));
  EXPECT_EQ(text.Length(), ShortString::kMaxLength);
  EXPECT_EQ(text.Chars()[ShortString::kMaxLength - 1], 'y');

  ShortString small = ShortString::FromChars("keep", -1);
  const std::string tooLong(ShortString::kMaxLength + 1, 'q');
  EXPECT_FALSE(small.Assign(tooLong.c_str(), -1));
  EXPECT_FALSE(small.Append(tooLong.c_str(), -1));
  EXPECT_STREQ(small.Chars(), "keep");
}

TEST(WideStrings, CopyOnWriteAndLength) {
  WideString original;
  ASSERT_TRUE(original.Set(u"wide", -1));
  WideString copy = original;
  ASSERT_TRUE(copy.Append(u"r", -1));
  EXPECT_EQ(std::u16string(original.Units()), u"wide");
  EXPECT_EQ(std::u16string(copy.Units()), u"wider");
  EXPECT_EQ(WideStrLen(copy.Units()), 5u);
  EXPECT_EQ(WideStrLen(nullptr), 0u);

  char16_t buffer[6] = u"ab";
  // The capacity of 6 units includes the terminator. "ab" has 2 of the 5 usable units, so "cde" is
  // taken, "fg" is dropped, and the new total length of 5 is returned.
  EXPECT_EQ(WideStrAppend(buffer, 6, u"cdefg"), 5u);
  EXPECT_EQ(std::u16string(buffer), u"abcde");
  char16_t widened[4];
  // Bytes are widened one to one, not decoded as UTF-8: the single byte E9 becomes U+00E9. The
  // target has exactly the four units needed for three characters and the terminator.
  WidenBytes(widened, "a\xE9z");
  EXPECT_EQ(std::u16string(widened), std::u16string({u'a', u'\u00E9', u'z'}));
}

struct Utf8Case {
  // Becomes part of the generated test name, so it must be unique and use only characters that
  // gtest accepts there.
  const char* name;
  std::string bytes;
  std::u16string units;  // what decodes before the text ends
};

class Utf8Decoding : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, DecodesUpToTheFirstBadSequence) {
  const Utf8Case& c = GetParam();
  // One unit per byte plus the terminator is enough, because UTF-8 never decodes to more 16-bit
  // units than it has bytes. The '#' filler would expose a missing terminator.
  std::vector<char16_t> buffer(c.bytes.size() + 1, u'#');
  EXPECT_EQ(Utf8ToWide(buffer.data(), c.bytes.c_str(), static_cast<uint32_t>(buffer.size())),
            c.units.size());
  EXPECT_EQ(std::u16string(buffer.data()), c.units);
  WideString wide;
  EXPECT_EQ(Utf8ToWideString(wide, c.bytes.c_str()), c.units.size());
  EXPECT_EQ(std::u16string(wide.Units()), c.units);
  // Over an exact length with no terminator behind it, nothing past the end
  // is read (the sanitizer sees the heap copy's end).
  const std::vector<char> exact(c.bytes.begin(), c.bytes.end());
  std::vector<char16_t> bounded(c.bytes.size() + 1);
  EXPECT_EQ(Utf8ToWideN(bounded.data(), exact.data(), exact.size(),
                        static_cast<uint32_t>(bounded.size())),
            c.units.size());
}

// Some literals are split because a hex escape takes in every hex digit that follows, so a "5",
// "B" or "b" right behind it would become part of the escape. Overlong forms are refused although
// their bits give a plain character: C1 81 yields (1 << 6) | 1 = 0x41, which is 'A'. A four-byte
// sequence also ends the decoding and yields no surrogate pair.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Decoding,
                         ::testing::Values(Utf8Case{"Ascii", "Vorn 1", u"Vorn 1"},
                                           Utf8Case{"TwoByte", "caf\xC3\xA9", u"caf\u00E9"},
                                           Utf8Case{"ThreeByte",
                                                    "\xE2\x82\xAC"
                                                    "5",
                                                    u"\u20AC5"},
                                           Utf8Case{"Overlong",
                                                    "A\xC1\x81"
                                                    "B",
                                                    u"A"},
                                           Utf8Case{"OverlongThreeByte", "x\xE0\x81\x81", u"x"},
                                           Utf8Case{"FourByte",
                                                    "a\xF0\x9F\x98\x80"
                                                    "b",
                                                    u"a"},
                                           Utf8Case{"Surrogate", "s\xED\xA0\x80t", u"s"},
                                           Utf8Case{"CutTwoByte", "ab\xC3", u"ab"},
                                           Utf8Case{"CutThreeByte", "ab\xE2\x82", u"ab"},
                                           Utf8Case{"StrayContinuation",
                                                    "a\x80"
                                                    "b",
                                                    u"a"},
                                           Utf8Case{"Empty", "", u""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Encoding, UnitsRoundTripAndTheBudgetIsKept) {
  const std::u16string text = {u'A', u'\u00E9', u'\u20AC', char16_t{0xD800}};
  char buffer[16];
  EXPECT_EQ(WideToUtf8(buffer, text.c_str(), sizeof buffer), 9u);
  EXPECT_EQ(std::string(buffer), "A\xC3\xA9\xE2\x82\xAC\xED\xA0\x80");
  // A unit that does not fit with the terminator is left out whole.
  EXPECT_EQ(WideToUtf8(buffer, text.c_str(), 5), 3u);
  // 'A' takes one byte and U+00E9 two. The next unit needs three more and the terminator one, 7 in
  // total, which is over the 5 available.
  EXPECT_EQ(std::string(buffer), "A\xC3\xA9");
  EXPECT_EQ(WideToUtf8(buffer, text.c_str(), 1), 0u);
  EXPECT_EQ(buffer[0], 0);

  WideString wide;
  ASSERT_TRUE(wide.SetFromUtf8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"));
  EXPECT_EQ(std::u16string(wide.Units()), u"\u00E9t\u00E9 \u20AC");
  ShortString back;
  ASSERT_TRUE(wide.ToUtf8(back));
  EXPECT_STREQ(back.Chars(), "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
  ShortString appended = ShortString::FromChars("old", -1);
  // The former "old" does not survive: the target ends up equal to the converted text alone, whose
  // length is 2 + 1 + 2 + 1 + 3 = 9 bytes.
  EXPECT_EQ(AppendWideAsUtf8(appended, wide.Units()), 9u);
  EXPECT_STREQ(appended.Chars(), back.Chars());
}

TEST(LocalString32, InlineUpTo32CharactersThenHeap) {
  // Exactly the largest text that stays inline; the terminator is not counted in the 32, and one
  // more character moves the text to the heap.
  const std::string thirtyTwo(32, 'a');
  LocalString32 local;
  ASSERT_TRUE(local.Assign(thirtyTwo.c_str()));
  EXPECT_TRUE(local.UsesInlineArea());
  EXPECT_EQ(local.Chars(), thirtyTwo);
  ASSERT_TRUE(local.Append("b"));
  EXPECT_FALSE(local.UsesInlineArea());
  EXPECT_EQ(local.Chars(), thirtyTwo + "b");
  EXPECT_EQ(local.Length(), 33u);

  LocalString32 direct;
  ASSERT_TRUE(direct.Assign((thirtyTwo + "c").c_str()));
  EXPECT_FALSE(direct.UsesInlineArea());
  // The way back: a short text assigned to a string on the heap returns to the inline area.
  ASSERT_TRUE(direct.Assign("short"));
  EXPECT_TRUE(direct.UsesInlineArea());
  EXPECT_STREQ(direct.Chars(), "short");
}

TEST(StringBank, EqualNamesShareOneBlock) {
  StringBankBase bank;
  const std::string name = "element";
  ShortString first = bank.Intern(name.c_str());
  EXPECT_EQ(first.ReferenceCount(), 2);  // the bank's and ours
  // This text comes from a literal, while the first came from a std::string, so the two can only
  // meet by contents and not by address.
  ShortString second = bank.Intern("element");
  EXPECT_EQ(second.Chars(), first.Chars());
  EXPECT_EQ(first.ReferenceCount(), 3);
  EXPECT_EQ(bank.Count(), 1u);
  EXPECT_TRUE(bank.Intern("").IsNull());
  EXPECT_TRUE(bank.Intern(nullptr).IsNull());
  // Find does not add what it misses; an unknown name gives a null handle.
  EXPECT_TRUE(bank.Find("attribute").IsNull());
  EXPECT_EQ(bank.Find("element").Chars(), first.Chars());
}

TEST(TextOperations, IntToTextIsInterned) {
  const auto buffer = CreateStaticBuffer(4096, false);
  struct Case {
    int32_t value;
    const char* text;
  };
  // INT32_MIN has a row because its positive counterpart does not fit in an int32_t, so negating
  // it first would overflow.
  const Case cases[] = {
      {-45, "-45"}, {2147483647, "2147483647"}, {0, "0"}, {INT32_MIN, "-2147483648"}};
  for (const Case& c : cases) {
    const char* const text = IntToText(c.value, *buffer);
    EXPECT_STREQ(text, c.text);
    EXPECT_TRUE(buffer->Contains(text));
    // Converting the same value again must return the same address, not merely an equal text.
    EXPECT_EQ(IntToText(c.value, *buffer), text);
  }
}

TEST(TextOperations, UpperCaseAndPackedNames) {
  char text[] = "abc-xyz_\xE9";
  AsciiToUpper(text);
  EXPECT_STREQ(text, "ABC-XYZ_\xE9");

  const char packed[] = "body\0wheel_l\0\0tail";  // the last name runs off the block
  // Leaves out the terminator that the compiler adds to the literal; otherwise "tail" would count
  // as a finished name. Inside the length, zeros follow "body", "wheel_l" and the empty name
  // between the two adjacent zeros, which makes 3.
  const uint32_t length = sizeof packed - 1;
  EXPECT_EQ(CountZeroBytes(packed, length), 3u);
  const char* names[5] = {};
  EXPECT_EQ(SplitPackedNames(names, packed, length, 5), 3u);
  EXPECT_STREQ(names[0], "body");
  EXPECT_STREQ(names[1], "wheel_l");
  EXPECT_STREQ(names[2], "");
  // The unfinished "tail" is not stored, so this slot keeps the null it started with.
  EXPECT_EQ(names[3], nullptr);
  EXPECT_EQ(SplitPackedNames(names, packed, length, 1), 1u);
}

TEST(LocalStringPaths, SetExtensionReplacesAfterTheLastDotAnywhere) {
  struct Case {
    const char* path;
    const char* result;
  };
  // The text is cut at its last dot, then a dot and the new extension are added. Without a dot
  // nothing is cut, so an empty path becomes ".emat".
  const Case cases[] = {
      {"particles/smoke.ptc", "particles/smoke.emat"},
      {"particles/smoke", "particles/smoke.emat"},
      {"fx.v2/smoke", "fx.emat"},  // the only dot is in a directory name
      {"smoke.", "smoke.emat"},
      {"", ".emat"},
  };
  for (const Case& c : cases) {
    LocalString path(c.path);
    path.SetExtension("emat");
    EXPECT_STREQ(path.Chars(), c.result) << c.path;
  }
}

TEST(LocalStringPaths, JoinPathAddsOneSlashWhereNeeded) {
  struct Case {
    const char* directory;
    const char* name;
    const char* result;
  };
  // A directory ending in "/", "\" or ":" gets no further slash, and an empty directory or name
  // adds none either. Null counts as empty.
  const Case cases[] = {
      {"data", "smoke.ptc", "data/smoke.ptc"},   {"data/", "smoke.ptc", "data/smoke.ptc"},
      {"data\\", "smoke.ptc", "data\\smoke.ptc"}, {"C:", "smoke.ptc", "C:smoke.ptc"},
      {"", "smoke.ptc", "smoke.ptc"},            {"data", "", "data"},
      {"data", nullptr, "data"},                 {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    // Starts with contents so that a join which appended to them would be noticed.
    LocalString buffer("old text");
    EXPECT_STREQ(JoinPath(buffer, c.directory, c.name), c.result);
  }
}

TEST(LocalStringCase, ToLowerLowersEveryCharacterInPlace) {
  LocalString text("World/PS_Generic[2]");
  text.ToLower();
  EXPECT_STREQ(text.Chars(), "world/ps_generic[2]");
  LocalString empty;
  empty.ToLower();
  EXPECT_TRUE(empty.Empty());
}

TEST(LocalStringFormat, FormatTwoWritesBothTextsWithinTheRoom) {
  struct Case {
    uint32_t room;
    const char* first;
    const char* second;
    const char* expected;
  };
  // The room counts characters without the terminator: 10 leaves "Def" and the first 7 of
  // "MatSimplePix". A null text is written as nothing.
  const Case cases[] = {
      {255, "MatSimplePix", "SBM_ALPHA_BLEND", "DefMatSimplePix_SBM_ALPHA_BLEND"},
      {10, "MatSimplePix", "SBM_ALPHA_BLEND", "DefMatSimp"},  // cut, never spilled
      {0, "A", "B", ""},
      {255, nullptr, "B", "Def_B"},
  };
  // One string serves the whole table, so every call must replace what the row before left behind.
  LocalString text("previous contents");
  for (const Case& c : cases) {
    EXPECT_STREQ(text.FormatTwo(c.room, "Def%s_%s", c.first, c.second), c.expected) << c.room;
    EXPECT_EQ(text.Length(), std::strlen(c.expected));
  }
  // The first and third %s of the format's %s and %d marks take "a" and "b"; %d is copied as it
  // stands, %% becomes one percent sign, and the last %s stays as text.
  EXPECT_STREQ(text.FormatTwo(64, "%s %d%% %s %s", "a", "b"), "a %d% b %s")
      << "only the first two %s take a text; nothing reads past them";
}

}  // namespace
}  // namespace zrn
