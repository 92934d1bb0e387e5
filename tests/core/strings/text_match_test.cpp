#include "core/strings/text_match.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(WildcardMatchTest, MatchesPatternsOfFileNames) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  };
  for (const Case c :
       {Case{"Data\\Model.p3d", "data\\*.P3D", true}, Case{"abc", "a?", false}, Case{"", "*", true},
        Case{"", "", true}, Case{"", "?", false}, Case{"abc", "", false}, Case{"abc", "a*c", true},
        Case{"ac", "a*c", true}, Case{"abcbc", "a*bc", true}, Case{"abcbd", "a*bc", false},
        Case{"abc", "***", true}, Case{"ABC", "a?c", true},
        Case{"a[b]", "a[b]", true},  // no character classes
        Case{"a\\b", "a\\b", true},  // no escapes
        Case{nullptr, "*", true}, Case{"x", nullptr, false}}) {
    EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.matches)
        << (c.text ? c.text : "(null)") << " ~ " << (c.pattern ? c.pattern : "(null)");
  }
}

// Texts and patterns from a small alphabet, so that stars and question marks
// meet many near-misses; fnmatch with case folding and without escapes is
// the reference.
TEST(WildcardMatchTest, AgreesWithFnmatchOnGeneratedPatterns) {
  std::mt19937 random(77);
  const std::string textChars = "abAB.\\/";
  const std::string patternChars = "abAB.\\/?**";
  const auto make = [&random](const std::string& alphabet, int maxLength) {
    std::string out(random() % (maxLength + 1), ' ');
    for (char& c : out) c = alphabet[random() % alphabet.size()];
    return out;
  };
  int matches = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string text = make(textChars, 10);
    const std::string pattern = make(patternChars, 7);
    const bool expected = fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
    ASSERT_EQ(WildcardMatch(text.c_str(), pattern.c_str()), expected) << text << " ~ " << pattern;
    matches += expected ? 1 : 0;
  }
  EXPECT_GT(matches, 1000);  // the generator must exercise both answers
}

TEST(WildcardMatchTest, ManyStarsDoNotBacktrackWithoutEnd) {
  // Each star could take any share of the text; a recursive matcher tries
  // them all before failing.
  const std::string text(4000, 'a');
  std::string pattern;
  for (int i = 0; i < 30; ++i) pattern += "*a";
  EXPECT_FALSE(WildcardMatch(text.c_str(), (pattern + "b").c_str()));
  EXPECT_TRUE(WildcardMatch(text.c_str(), (pattern + "*").c_str()));
}

TEST(HasDrivePrefixTest, FindsAColonBeforeTheFirstBackslash) {
  struct Case {
    const char* path;
    bool drive;
  };
  for (const Case c : {Case{"C:\\x", true}, Case{"a\\b:c", false}, Case{"C:", true},
                       Case{"data\\file", false}, Case{"", false}, Case{"\\\\server:share", false},
                       Case{"d:/x/y", true}, Case{nullptr, false}}) {
    EXPECT_EQ(HasDrivePrefix(c.path), c.drive) << (c.path ? c.path : "(null)");
  }
}

}  // namespace
