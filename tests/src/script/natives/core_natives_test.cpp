/*
 * Checks the script natives for maths, random numbers, date and time, array copying and setting a
 * variable from text. The random tests share the C library's generator with the natives: they seed
 * it with std::srand and compare a native's result with the draw the same seed gives. The clock
 * test swaps in a fixed time source, which is process-wide state and has to be put back before the
 * test ends. The SetVar tests run on a real ScriptContext, because text values need its heap and
 * its string pool.
 */
#include "src/script/natives/core_natives.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace zrn::core_natives {
namespace {

TEST(CoreMath, RandomIntDrawsOnlyForAPositiveRangeAndStaysBelowMax) {
  std::srand(11);
  // The first value of seed 11 is noted and the generator reseeded, so the later rand() matches it
  // only if both RandomInt calls left the generator alone.
  const int first = std::rand();
  std::srand(11);
  EXPECT_EQ(RandomInt(5, 5), 5);
  EXPECT_EQ(RandomInt(5, 3), 5);
  // Neither call drew: the generator still gives its first value.
  EXPECT_EQ(std::rand(), first);

  // (0, 2) follows rand(): 1 from 16384 up, 0 below.
  for (unsigned seed = 1; seed < 200; ++seed) {
    std::srand(seed);
    const int drawn = DrawRandom();
    std::srand(seed);
    EXPECT_EQ(RandomInt(0, 2), drawn >= 16384 ? 1 : 0) << drawn;
    // Reseeding before each call hands RandomInt the very draw that DrawRandom returned above, so
    // the expected result can be worked out from drawn.
    std::srand(seed);
    EXPECT_EQ(RandomInt(0, 1), 0);
    std::srand(seed);
    // The span INT_MAX - INT_MIN is 4294967295, too large for a 32-bit int, so this pair shows
    // that a range wider than int still ends below max.
    const int wide = RandomInt(INT_MIN, INT_MAX);
    EXPECT_LT(wide, INT_MAX);
  }
}

TEST(CoreMath, RandomFloatNeverReachesMaxAndRandomizeRepeats) {
  std::srand(3);
  for (int n = 0; n < 20000; ++n) {
    const float value = RandomFloat(0.0f, 1.0f);
    EXPECT_GE(value, 0.0f);
    EXPECT_LT(value, 1.0f);
  }
  // The top draw stops 0.00001 short of max.
  EXPECT_EQ(RandomFloatOfDraw(kRandomMax, 0.0f, 1.0f), 0.99999f);
  // A draw of 0 gives min itself, so the lower bound is included while the upper one is not.
  EXPECT_EQ(RandomFloatOfDraw(0, -2.0f, 5.0f), -2.0f);
  EXPECT_EQ(Randomize(7), 7);
  // Elements of a braced list are evaluated left to right, so both vectors hold their three draws
  // in the order they were made. As function arguments the order would be unspecified.
  const std::vector<int> draws = {RandomInt(0, 1000), RandomInt(0, 1000), RandomInt(0, 1000)};
  Randomize(7);
  EXPECT_EQ(draws, (std::vector<int>{RandomInt(0, 1000), RandomInt(0, 1000), RandomInt(0, 1000)}));
  // For -1 Randomize picks a seed itself and returns the one it used. Seeding std::srand with that
  // value must then repeat the draw that followed.
  const int used = Randomize(-1);
  EXPECT_NE(used, -1);
  const int again = DrawRandom();
  std::srand(static_cast<unsigned>(used));
  EXPECT_EQ(DrawRandom(), again);
}

TEST(CoreMath, RowsGiveTheDocumentedValues) {
  struct Case {
    const char* name;
    float got;
    float want;
  };
  const float nan = std::nanf("");
  // Acos and Asin clamp their input to -1..1: 1.5 counts as 1 and gives 0, -7 counts as -1 and
  // gives -pi/2, and NaN gives pi, the result for -1. 3e10 lies beyond INT_MAX, so rounding by way
  // of an int would fail its rows. For -1e30 no exact angle is pinned: the row turns a finite
  // result into 0 and anything else into 1.
  const Case cases[] = {
      {"NormalizeAngle(-30)", NormalizeAngle(-30.0f), 330.0f},
      {"NormalizeAngle(720)", NormalizeAngle(720.0f), 0.0f},
      {"NormalizeAngle(359.5)", NormalizeAngle(359.5f), 359.5f},
      {"NormalizeAngle(-1e30)", std::isfinite(NormalizeAngle(-1e30f)) ? 0.0f : 1.0f, 0.0f},
      {"Floor(-2.5)", Floor(-2.5f), -3.0f},
      {"Ceil(-2.5)", Ceil(-2.5f), -2.0f},
      {"Floor(3)", Floor(3.0f), 3.0f},
      {"Floor(3e10)", Floor(3e10f), 3e10f},
      {"Ceil(3e10)", Ceil(3e10f), 3e10f},
      {"Ceil(2.25)", Ceil(2.25f), 3.0f},
      {"Acos(1.5)", Acos(1.5f), 0.0f},
      {"Asin(-7)", Asin(-7.0f), -std::numbers::pi_v<float> / 2},
      {"Acos(NaN)", Acos(nan), std::numbers::pi_v<float>},
      {"AbsFloat(-0.0)", AbsFloat(-0.0f), 0.0f},
  };
  for (const Case& each : cases) EXPECT_FLOAT_EQ(each.got, each.want) << each.name;
  // EXPECT_FLOAT_EQ takes -0.0 and 0.0 as equal, so the sign needs a check of its own.
  // std::ceil(-0.5f) alone would give -0.0.
  EXPECT_FALSE(std::signbit(Ceil(-0.5f)));
  EXPECT_FALSE(std::signbit(AbsFloat(-0.0f)));
  EXPECT_TRUE(std::isnan(Floor(nan)));
  EXPECT_TRUE(std::isinf(NormalizeAngle(INFINITY)));
  // The positive counterpart of INT_MIN does not fit in an int, so the value comes back unchanged.
  EXPECT_EQ(AbsInt(INT_MIN), INT_MIN);
  EXPECT_EQ(AbsInt(-5), 5);
}

// Gives 12:34:56 UTC on 15 December 2026. tm_year counts from 1900 and tm_mon from 0, so 11 is
// December. timegm reads the parts as UTC, which keeps the result independent of the machine's
// time zone.
std::time_t FixedDay() {
  std::tm parts{};
  parts.tm_year = 2026 - 1900;
  parts.tm_mon = 11;
  parts.tm_mday = 15;
  parts.tm_hour = 12;
  parts.tm_min = 34;
  parts.tm_sec = 56;
  return timegm(&parts);
}

TEST(CoreGlobals, DateAndTimeReadTheInjectedClock) {
  SetTimeSource(&FixedDay);
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  GetYearMonthDay(&year, &month, &day, true);
  GetHourMinuteSecond(&hour, &minute, &second, true);
  EXPECT_EQ(std::vector<int32_t>({year, month, day, hour, minute, second}),
            std::vector<int32_t>({2026, 12, 15, 12, 34, 56}));
  // Local time is at most a day away from noon UTC.
  GetYearMonthDay(&year, &month, &day, false);
  // With the day in mid-month, a shift of one day either way cannot change the month or the year.
  EXPECT_EQ(year, 2026);
  EXPECT_EQ(month, 12);
  EXPECT_NEAR(day, 15, 1);
  // Later tests in the process would otherwise still see the fixed day. The checks above are
  // EXPECT and not ASSERT, so a failing one does not skip this reset.
  SetTimeSource(nullptr);
}

TEST(CoreGlobals, ArrayUnitsAreReversedAndCopiedWithinBothArrays) {
  uint32_t odd[5] = {1, 2, 3, 4, 5};
  ReverseUnits(odd, 5);
  EXPECT_EQ(std::vector<uint32_t>(odd, odd + 5), (std::vector<uint32_t>{5, 4, 3, 2, 1}));
  uint32_t even[4] = {1, 2, 3, 4};
  ReverseUnits(even, 4);
  EXPECT_EQ(std::vector<uint32_t>(even, even + 4), (std::vector<uint32_t>{4, 3, 2, 1}));

  const uint32_t three[3] = {7, 8, 9};
  uint32_t five[5] = {1, 1, 1, 1, 1};
  // The shorter array sets the count: three units are copied and the last two of five keep their
  // 1. In the call below, two has room for 7 and 8 and the 9 is dropped.
  CopyUnits(five, 5, three, 3);
  EXPECT_EQ(std::vector<uint32_t>(five, five + 5), (std::vector<uint32_t>{7, 8, 9, 1, 1}));
  uint32_t two[2] = {0, 0};
  CopyUnits(two, 2, three, 3);
  EXPECT_EQ(std::vector<uint32_t>(two, two + 2), (std::vector<uint32_t>{7, 8}));
}

struct SetVarFixture : ::testing::Test {
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};

  // Builds the record SetVar consults for type, flags and module. The value is left for each test
  // to fill in before the call.
  Variable Record(VarType* type) {
    Variable variable;
    variable.type = type->TypeWord();
    variable.module = &context;
    return variable;
  }
};

TEST_F(SetVarFixture, NumbersTakeOnlyPlainDecimalsAndLongTextsAreRefused) {
  struct Case {
    bool real;
    const char* text;
    bool parsed;
    float value;
  };
  // Leading blanks and a sign are accepted, while exponents, hex and trailing letters are refused.
  // Empty text differs by type: an int refuses it, a float takes it as 0.
  const Case cases[] = {
      {false, "12", true, 12},       {false, " -7", true, -7}, {false, "1e5", false, 0},
      {false, "0x10", false, 0},     {false, "", false, 0},    {false, "12abc", false, 0},
      {true, "-0.25", true, -0.25f}, {true, "1e5", false, 0},  {true, "", true, 0},
  };
  for (const Case& each : cases) {
    Variable variable = Record(each.real ? context.FloatType() : context.IntType());
    variable.value.raw = 0;
    EXPECT_EQ(SetVar(context, &variable.value, variable, each.text), each.parsed) << each.text;
    const float stored = each.real ? variable.value.f : static_cast<float>(variable.value.i);
    if (each.parsed) {
      EXPECT_EQ(stored, each.value) << each.text;
    }
  }

  Variable text = Record(context.StringType());
  text.value.text = context.EmptyString();
  // The limit is inclusive: kSetVarLongestText characters fit and one more is refused. The two
  // fill letters tell which text the variable holds afterwards.
  const std::string longest(kSetVarLongestText, 'x');
  EXPECT_TRUE(SetVar(context, &text.value, text, longest.c_str()));
  EXPECT_EQ(std::strlen(text.value.text), longest.size());
  const std::string tooLong(kSetVarLongestText + 1, 'y');
  EXPECT_FALSE(SetVar(context, &text.value, text, tooLong.c_str()));
  EXPECT_EQ(text.value.text[0], 'x') << "a refused text changes nothing";
  context.FreeString(text.value.text);
}

// A text set again and again is the variable's own: the module's pool,
// which lives as long as the module, does not grow with each call.
TEST_F(SetVarFixture, StringsAreOwnedByTheVariableNotKeptInThePool) {
  Variable text = Record(context.StringType());
  text.value.text = context.EmptyString();
  const uint32_t used = context.Pool().Used();
  for (int n = 0; n < 1000; ++n) {
    const std::string value = "value " + std::to_string(n);
    ASSERT_TRUE(SetVar(context, &text.value, text, value.c_str()));
    EXPECT_STREQ(text.value.text, value.c_str());
  }
  EXPECT_EQ(context.Pool().Used(), used);
  EXPECT_TRUE(context.IsHeapText(text.value.text));
  context.FreeString(text.value.text);

  Variable constant = Record(context.IntType());
  constant.flags = kVarConst;
  constant.value.i = 4;
  // kVarConst makes SetVar refuse even a text that would parse for the type, and the 4 stays.
  EXPECT_FALSE(SetVar(context, &constant.value, constant, "5")) << "a constant stays";
  EXPECT_EQ(constant.value.i, 4);
}

}  // namespace
}  // namespace zrn::core_natives
