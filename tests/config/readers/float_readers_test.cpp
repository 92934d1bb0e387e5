#include "config/readers/float_readers.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "tests/config/config_text.h"

namespace float_readers_test {
namespace {

using vorn::test::ParseConfigText;
using vorn::test::ParseMessages;
using vorn::test::ScriptedEvaluators;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kDefault = 10.0f;

// config.cpp/CfgAnimals/Wolf holds the member under test as "range"; a NaN
// or an infinity cannot be written as text, so those are set as numbers.
class FloatReadersTest : public ::testing::Test {
 protected:
  FloatReadersTest() {
    evaluators_.Log().numbers["3 * 4"] = 12.0f;
    evaluators_.Log().numbers["0 / 0"] = kNaN;
  }
  // A file of its own for each tree.
  ParamClass& Wolf(const std::string& member) {
    ParamFile& file = *files_.emplace_back(std::make_unique<ParamFile>("config.cpp"));
    EXPECT_EQ(ParseConfigText(file, "class CfgAnimals { class Wolf { " + member + " }; };"), LSOK);
    ParamEntry* const wolf = file.FindClassByPath("CfgAnimals/Wolf").GetPointer();
    EXPECT_NE(wolf, nullptr);
    return *wolf->GetClassInterface();
  }

  ScriptedEvaluators evaluators_;
  std::vector<std::unique_ptr<ParamFile>> files_;
};

TEST_F(FloatReadersTest, ANumberIsReadAndAnythingElseGivesTheDefaultWithOneLineNamingClassAndKey) {
  struct Case {
    const char* what;
    std::string member;  // config text; empty to set `number` instead
    float number;
    float expected;
    const char* line;  // the one report line, or none
  };
  const std::string noNumber = "config.cpp/CfgAnimals/Wolf.range is no number, 10 is used";
  const Case cases[] = {
      {"a float", "range = 2.5;", 0, 2.5f, nullptr},
      {"an integer", "range = 7;", 0, 7.0f, nullptr},
      {"a negative number", "range = -0.5;", 0, -0.5f, nullptr},
      {"a quoted number", "range = \"2.5\";", 0, 2.5f, nullptr},
      {"an expression", "range = @\"3 * 4\";", 0, 12.0f, nullptr},
      {"absent", "other = 3;", 0, kDefault, nullptr},
      {"a NaN", "", kNaN, kDefault, "config.cpp/CfgAnimals/Wolf.range = nan is no finite number, 10 is used"},
      {"an infinity", "", kInf, kDefault, "config.cpp/CfgAnimals/Wolf.range = inf is no finite number, 10 is used"},
      {"a negative infinity", "", -kInf, kDefault,
       "config.cpp/CfgAnimals/Wolf.range = -inf is no finite number, 10 is used"},
      {"an expression giving a NaN", "range = @\"0 / 0\";", 0, kDefault,
       "config.cpp/CfgAnimals/Wolf.range = nan is no finite number, 10 is used"},
      {"a word", "range = \"far\";", 0, kDefault, noNumber.c_str()},
      {"a number with a unit", "range = \"12m\";", 0, kDefault, noNumber.c_str()},
      {"an array", "range[] = {1, 2};", 0, kDefault, noNumber.c_str()},
      {"a class", "class range {};", 0, kDefault, noNumber.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParamClass& wolf = Wolf(c.member.empty() ? "other = 0;" : c.member);
    if (c.member.empty()) wolf.AddFloat("range", c.number);
    const ParseMessages messages;
    EXPECT_EQ(FloatOr(wolf, "range", kDefault), c.expected);
    const std::vector<std::string> expectedLines = c.line != nullptr ? std::vector<std::string>{c.line}
                                                                     : std::vector<std::string>{};
    EXPECT_EQ(messages.Lines(), expectedLines);
    EXPECT_TRUE(messages.Errors().empty());
  }
}

TEST_F(FloatReadersTest, AnInheritedValueIsReadLikeTheClassesOwn) {
  ParamFile file("config.cpp");
  ASSERT_EQ(ParseConfigText(file, "class Animal { range = 4; }; class Wolf : Animal {};"), LSOK);
  EXPECT_EQ(FloatOr(*file.FindEntry("Wolf"), "range", kDefault), 4.0f);
}

TEST_F(FloatReadersTest, ALookupsPairReadsItsClassAndANullPairGivesTheDefaultSilently) {
  ParamClass& wolf = Wolf("range = 2.5;");
  ParamFile& file = *files_.back();
  const ParseMessages messages;
  EXPECT_EQ(FloatOr(file.FindEntry("CfgAnimals").GetEntry("Wolf"), "range", kDefault), 2.5f);
  wolf.AddFloat("speed", kNaN);
  EXPECT_EQ(FloatOr(file.FindEntry("CfgAnimals").GetEntry("Wolf"), "speed", kDefault), kDefault);
  EXPECT_EQ(FloatOr(file.FindEntry("CfgBirds"), "range", kDefault), kDefault);
  EXPECT_EQ(messages.Lines(),
            std::vector<std::string>{"config.cpp/CfgAnimals/Wolf.speed = nan is no finite number, 10 is used"});
}

TEST_F(FloatReadersTest, ABoundedReadClampsANumberAndKeepsTheDefaultForANaN) {
  struct Case {
    const char* what;
    float number;
    float expected;
  };
  const Case cases[] = {
      {"inside", 30.0f, 30.0f}, {"below", -5.0f, 0.0f}, {"above", 1.0e9f, 3600.0f}, {"a NaN", kNaN, kDefault}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParamClass& wolf = Wolf("other = 0;");
    wolf.AddFloat("range", c.number);
    const ParseMessages messages;
    EXPECT_EQ(FloatOr(wolf, "range", kDefault, 0.0f, 3600.0f), c.expected);
  }
  EXPECT_EQ(FloatOr(Wolf("other = 0;"), "range", kDefault, 0.0f, 3600.0f), kDefault) << "absent";
}

// A value with a meaning, read within its bounds: everything outside them
// takes the default with one line naming the key, the value as written and
// what is used.
TEST_F(FloatReadersTest, AValueWithinItsBoundsIsReadAndAnyOtherGivesTheDefaultWithItsLine) {
  struct Case {
    const char* what;
    std::string member;  // config text; empty to set `number` instead
    float number;
    float expectedFloat;
    int32_t expectedInt;
    const char* written;  // the value in the line, none when read
    const char* why;
  };
  const Case cases[] = {
      {"a finite number", "count = 30;", 0, 30.0f, 30, nullptr, nullptr},
      {"a fraction", "count = 2.75;", 0, 2.75f, 2, nullptr, nullptr},
      {"a quoted number", "count = \"12\";", 0, 12.0f, 12, nullptr, nullptr},
      {"the upper bound", "count = 1000;", 0, 1000.0f, 1000, nullptr, nullptr},
      {"negative", "count = -30;", 0, 5.0f, 5, "-30", "is out of bounds"},
      {"the lowest 32-bit integer", "count = -2147483648;", 0, 5.0f, 5, "-2147483648",
       "is out of bounds"},
      {"beyond 32 bits", "count = 99999999999;", 0, 5.0f, 5, "99999999999", "is out of bounds"},
      {"above the cap", "count = 1000000000;", 0, 5.0f, 5, "1000000000", "is out of bounds"},
      {"a quoted NaN", "count = \"nan\";", 0, 5.0f, 5, "nan", "is no finite number"},
      {"an overflowing literal", "count = \"1e999\";", 0, 5.0f, 5, "1e999", "is no finite number"},
      {"a NaN", "", kNaN, 5.0f, 5, "nan", "is no finite number"},
      {"an infinity", "", kInf, 5.0f, 5, "inf", "is no finite number"},
      {"a negative infinity", "", -kInf, 5.0f, 5, "-inf", "is no finite number"},
      {"a word", "count = \"many\";", 0, 5.0f, 5, "many", "is no number"},
      {"an array", "count[] = {1};", 0, 5.0f, 5, "{...}", "is no number"},
      {"absent", "other = 1;", 0, 5.0f, 5, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParamClass& wolf = Wolf(c.member.empty() ? "other = 0;" : c.member);
    if (c.member.empty()) wolf.AddFloat("count", c.number);
    std::vector<std::string> expectedLines;
    if (c.written != nullptr) {
      expectedLines.push_back(std::string("config.cpp/CfgAnimals/Wolf.count = ") + c.written + " " +
                              c.why + " (0 to 1000), 5 is used");
    }
    {
      const ParseMessages messages;
      EXPECT_EQ(FloatWithin(wolf, "count", 5.0f, 0.0f, 1000.0f), c.expectedFloat);
      EXPECT_EQ(messages.Lines(), expectedLines);
    }
    const ParseMessages messages;
    EXPECT_EQ(IntWithin(wolf, "count", 5, 0, 1000), c.expectedInt);
    EXPECT_EQ(messages.Lines(), expectedLines);
  }
}

}  // namespace
}  // namespace float_readers_test
