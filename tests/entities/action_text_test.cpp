// The menu text of an action built from its configured format: the string
// parameters in order, the marker of too many, and the error text for
// formats that are not plain string formats or that overflow the buffer.

#include "entities/action_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace action_text_test {
namespace {

TEST(ActionTextTest, FormatsByTable) {
  const struct {
    const char* format;
    std::vector<RString> params;
    const char* text;
  } kCases[] = {
      {"Open door", {}, "Open door"},
      {"Get in %s", {"Car"}, "Get in Car"},
      {"%s as %s", {"Car", "Driver"}, "Car as Driver"},
      {"%s: %s and %s", {"a", "b", "c"}, "a: b and c"},
      {"%s %s", {"x", "y", "z", "w"}, kActionTextTooManyParams},
      {"100%% sure", {}, "100% sure"},
      {"fewer %s", {"a", "b"}, "fewer a"},
      {"%s %s", {"only"}, kActionTextError},
      {"%d", {"1"}, kActionTextError},
      {"%n", {}, kActionTextError},
      {"%-5s", {"a"}, kActionTextError},
      {"trailing %", {}, kActionTextError},
      {"", {}, ""},
  };
  for (const auto& c : kCases) {
    EXPECT_STREQ(FormatActionText(c.format, c.params).CStr(), c.text) << c.format;
  }
  EXPECT_STREQ(FormatActionText(nullptr, {}).CStr(), "");
}

TEST(ActionTextTest, TheTextFitsTheMenuBufferOrIsTheErrorText) {
  const RString longest(std::string(kActionTextBuffer - 1 - 4, 'a').c_str());
  const std::vector<RString> params = {longest};
  EXPECT_EQ(FormatActionText("Use %s", params).GetLength(),
            static_cast<int>(kActionTextBuffer - 1));
  EXPECT_STREQ(FormatActionText("Use! %s", params).CStr(), kActionTextError);
}

}  // namespace
}  // namespace action_text_test
