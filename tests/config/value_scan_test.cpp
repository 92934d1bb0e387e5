// How unquoted values read as numbers: the direct reading of plain decimals
// must give exactly what the C library's conversions give.

#include "config/value_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

// The same decision made only through the C library's conversions.
ConfigNumber ThroughTheLibrary(const char* text, bool allowInt64) {
  ConfigNumber number;
  if (ScanConfigInt(text, number.i)) {
    number.kind = ConfigNumberKind::Int;
  } else if (allowInt64 && ScanConfigInt64(text, number.i64)) {
    number.kind = ConfigNumberKind::Int64;
  } else if (ScanConfigFloat(text, number.f)) {
    number.kind = ConfigNumberKind::Float;
  }
  return number;
}

void ExpectSameNumber(const ConfigNumber& got, const ConfigNumber& expected) {
  ASSERT_EQ(got.kind, expected.kind);
  switch (got.kind) {
    case ConfigNumberKind::Int:
      EXPECT_EQ(got.i, expected.i);
      break;
    case ConfigNumberKind::Int64:
      EXPECT_EQ(got.i64, expected.i64);
      break;
    case ConfigNumberKind::Float:
      // Bit for bit: the sign of zero and the last place count.
      EXPECT_EQ(std::memcmp(&got.f, &expected.f, sizeof got.f), 0) << got.f << " " << expected.f;
      break;
    case ConfigNumberKind::None:
      break;
  }
}

// Both scans, the one that finds the text's end and the one told its
// length, against the library; and the reading of the common forms alone,
// from a copy of the text with nothing after it, wherever it tells the text.
void ExpectSameAsTheLibrary(const std::string& text) {
  const std::unique_ptr<char[]> unterminated = std::make_unique<char[]>(text.size());
  std::memcpy(unterminated.get(), text.data(), text.size());
  for (const bool allowInt64 : {true, false}) {
    SCOPED_TRACE(text + (allowInt64 ? " (member)" : " (array item)"));
    const ConfigNumber expected = ThroughTheLibrary(text.c_str(), allowInt64);
    ExpectSameNumber(ScanConfigNumber(text.c_str(), allowInt64), expected);
    ExpectSameNumber(ScanConfigNumber(text.c_str(), text.size(), allowInt64), expected);
    ConfigNumber common;
    if (ScanShortConfigNumber(unterminated.get(), text.size(), allowInt64, common))
      ExpectSameNumber(common, expected);
  }
}

TEST(ValueScanTest, NumbersReadAsTheLibraryReadsThem) {
  const char* const texts[] = {
      "0",
      "-0",
      "+5",
      "007",
      "2147483647",
      "2147483648",
      "-2147483648",
      "-2147483649",
      "999999999999999",
      "9999999999999999",
      "-999999999999999",
      "123456789012345678901",
      "1.",
      ".5",
      "-.5",
      "+.5",
      "-0.0",
      "0.45",
      "80.5",
      "0.1",
      "1e3",
      "1.25e3",
      "-2.5E-3",
      "0x1F",
      "0xFFFFFFFF",
      "0x",
      "db-10",
      "db",
      "1.2.3",
      "-",
      "+",
      ".",
      "",
      "abc",
      "1a",
      "0.333333333333333",
      "0.3333333333333333",
      "123456.789012345",
      "1 2",
      " 5",
      "5 ",
      "inf",
      "nan",
      "3000000000",
      "-3000000000",
      "340282356779733661637539395458142568448",
      "1e39",
      "0.000000000000001",
      // Long or odd forms that only some conversions accept.
      "\t-12345678901234567",
      " +9999999999999999",
      " 0x10",
      "0X1f",
      "0x1g",
      "1e",
      "-db-5",
      "db+3.5",
      "00000000000000000012",
      // Exponents: read directly while the power of ten is exact.
      "1e22",
      "1e23",
      "1e-22",
      "1e-23",
      "123456789012345e22",
      "123456789012345e-22",
      "5e+0",
      "-0e5",
      "1E0003",
      "1e00003",
      "1e+",
      "1e-",
      ".e1",
      "1e1.5",
      "1e2e3",
      "3.4028235e38",
      "3.4028236e38",
      "1e-50",
  };
  for (const char* text : texts) ExpectSameAsTheLibrary(text);
}

TEST(ValueScanTest, RandomDecimalsReadAsTheLibraryReadsThem) {
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(1, 17);
  std::uniform_int_distribution<int> shape(0, 5);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const int form = shape(random);
    if (form == 0) text += '-';
    if (form == 1) text += '+';
    const int digits = length(random);
    const int point = form >= 3 ? digit(random) % (digits + 1) : -1;
    for (int i = 0; i < digits; ++i) {
      if (i == point) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    if (point == digits) text += '.';
    if (form == 5 || form == 2) {
      text += form == 5 ? "e-" : "E";
      text += std::to_string(digit(random) * 3 + digit(random));
    }
    ExpectSameAsTheLibrary(text);
    if (HasFatalFailure()) return;
  }
}

// The scan told the length reads what the other reads up to the first zero
// byte, whatever lies in the text after it, and every one-byte text as it.
TEST(ValueScanTest, ScanOfKnownLengthStopsAtAZeroByteAsTheOtherDoes) {
  const std::string zero(1, '\0');
  const std::string texts[] = {
      "12" + zero + "34", "1.5" + zero + "x",   "-" + zero + "5",    zero,
      "7" + zero,         "db-10" + zero + "5", "db" + zero + "-10", "0x" + zero + "1F",
      "5." + zero + "5",  "." + zero + "5",     "1e" + zero + "3",   "123456789" + zero + "12"};
  for (const std::string& text : texts) {
    for (const bool allowInt64 : {true, false}) {
      SCOPED_TRACE(testing::PrintToString(text) + (allowInt64 ? " (member)" : " (array item)"));
      ExpectSameNumber(ScanConfigNumber(text.c_str(), text.size(), allowInt64),
                       ScanConfigNumber(text.c_str(), allowInt64));
    }
  }
  for (int c = 1; c < 256; ++c) ExpectSameAsTheLibrary(std::string(1, static_cast<char>(c)));
}

// The forms values are mostly written in, exponents and whole decibels too,
// are read without a zero byte after them; a text that holds one, or needs
// the library, is left to the scans above.
TEST(ValueScanTest, CommonFormsAreReadWithoutTheirEnd) {
  const char* const common[] = {"0",    "-7",     "+12",    "2.5",        "-.5",   "5.",   "1.25e3",
                                "2E-3", "-1e+22", "3e0004", "3000000000", "db-10", "db+5", "db0"};
  for (const char* text : common) {
    SCOPED_TRACE(text);
    ConfigNumber number;
    EXPECT_TRUE(ScanShortConfigNumber(text, std::strlen(text), true, number));
    ExpectSameNumber(number, ScanConfigNumber(text, true));
  }
  using std::string_literals::operator""s;
  const std::string others[] = {"1" + "\0"s + "2",
                                "1e\0"s + "3",
                                "1e23",
                                "1e-23",
                                "1e00001",
                                "1e",
                                "e5",
                                ".",
                                "0x1F",
                                "db-0.5",
                                "db1e2",
                                "1234567890123456",
                                "",
                                "x"};
  for (const std::string& text : others) {
    SCOPED_TRACE(testing::PrintToString(text));
    ConfigNumber number;
    EXPECT_FALSE(ScanShortConfigNumber(text.data(), text.size(), true, number));
  }
}

// Texts made of the characters numbers are written with, in any order.
TEST(ValueScanTest, RandomNumberLikeTextsReadAsTheLibraryReadsThem) {
  const char alphabet[] = "0123456789.-+eExXdb ";
  std::mt19937 random(20261219);
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<int> length(1, 20);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (int i = length(random); i > 0; --i) text += alphabet[pick(random)];
    ExpectSameAsTheLibrary(text);
    if (HasFatalFailure()) return;
  }
}

// Decibels: "db" and a number, which reads as 10 to the power of a
// twentieth of it, the number read as the C library reads it.
TEST(ValueScanTest, DecibelsReadTheirNumberAsTheLibraryDoes) {
  const char* const texts[] = {"db-10",
                               "db-5",
                               "db+3.5",
                               "db0",
                               "db-0",
                               "db.5",
                               "db12.",
                               "db",
                               "db-",
                               "db1e2",
                               "db 7",
                               "db-6dB",
                               "db-123456789012345",
                               "db-1234567890123456",
                               "db0.1"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const double decibels = std::strtod(text + 2, nullptr);
    const float expected = static_cast<float>(std::pow(10.0, decibels * 0.05));
    float got = 0.0f;
    ASSERT_TRUE(ScanConfigFloat(text, got));
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " " << expected;
    const ConfigNumber number = ScanConfigNumber(text, true);
    ASSERT_EQ(number.kind, ConfigNumberKind::Float);
    EXPECT_EQ(std::memcmp(&number.f, &expected, sizeof expected), 0);
    const ConfigNumber counted = ScanConfigNumber(text, std::strlen(text), false);
    ASSERT_EQ(counted.kind, ConfigNumberKind::Float);
    EXPECT_EQ(std::memcmp(&counted.f, &expected, sizeof expected), 0);
  }
}

// Whole decibels, on both sides of the range read from a table, give the
// library's power to the bit.
TEST(ValueScanTest, WholeDecibelsReadAsTheLibraryDoes) {
  for (int decibels = -300; decibels <= 300; ++decibels) {
    SCOPED_TRACE(decibels);
    const std::string text = "db" + std::to_string(decibels);
    const float expected = static_cast<float>(std::pow(10.0, decibels * 0.05));
    float got = 0.0f;
    ASSERT_TRUE(ScanConfigFloat(text.c_str(), got));
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " " << expected;
  }
}

}  // namespace
