#include "config/value_scan.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool ScanHex(const char* text, uint32_t& out) {
  if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  const char* p = text + 2;
  if (*p == 0) return false;
  uint32_t value = 0;
  for (; *p != 0; ++p) {
    const char c = *p;
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    value = value * 16u + digit;
  }
  out = value;
  return true;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;
// Up to this many digits the digits make an exact double, and multiplying
// or dividing it by an exact power of ten rounds once, correctly, as the C
// library's conversion does.
constexpr int kDirectDigits = 15;
// Longer exponents are left to the C library.
constexpr int kDirectExponentDigits = 4;

// A sign, at most kDirectDigits digits with at most one point, and an
// optional exponent: the texts read here without the C library.
struct PlainDecimal {
  uint64_t digits = 0;
  // The power of ten the digits are scaled by.
  int exponent = 0;
  bool negative = false;
  // A point or an exponent: the text is no integer.
  bool fractional = false;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// False for any other text (no digits, other characters, too many digits,
// a power of ten a double does not hold exactly).
// Inlined: it is the whole of most number scans.
[[gnu::always_inline]] inline bool ReadPlainDecimal(const char* text, PlainDecimal& out) {
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  uint64_t digits = 0;
  const char* const whole = p;
  for (; IsDigit(*p); ++p) digits = digits * 10u + static_cast<uint64_t>(*p - '0');
  int digitCount = static_cast<int>(p - whole);
  int exponent = 0;
  bool fractional = false;
  if (*p == '.') {
    fractional = true;
    const char* const fraction = ++p;
    for (; IsDigit(*p); ++p) digits = digits * 10u + static_cast<uint64_t>(*p - '0');
    exponent = -static_cast<int>(p - fraction);
    digitCount -= exponent;
  }
  // Wrapped digits are never used: too many of them fail here.
  if (digitCount == 0 || digitCount > kDirectDigits) return false;
  if (*p == 'e' || *p == 'E') {
    fractional = true;
    ++p;
    const bool negativeExponent = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    const char* const power = p;
    int value = 0;
    for (; IsDigit(*p) && p - power < kDirectExponentDigits; ++p) value = value * 10 + (*p - '0');
    if (p == power) return false;
    exponent += negativeExponent ? -value : value;
  }
  if (*p != 0 || exponent < -kLargestExactPower || exponent > kLargestExactPower) return false;
  out.digits = digits;
  out.exponent = exponent;
  out.negative = negative;
  out.fractional = fractional;
  return true;
}

// The same reading for a text of known length made of nothing but a sign,
// digits with at most one point and an exponent, which most values are: one
// pass, reading nothing past the end. False for anything else (a zero byte
// too), which ReadPlainDecimal then reads.
[[gnu::always_inline]] inline bool ReadShortDecimal(const char* text, const char* end,
                                                    PlainDecimal& out) {
  const char* p = text;
  if (p == end) return false;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const char* const first = p;
  const char* point = nullptr;
  uint64_t digits = 0;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit < 10u) {
      digits = digits * 10u + digit;
      continue;
    }
    if (*p == 'e' || *p == 'E') break;
    if (*p != '.' || point != nullptr) return false;
    point = p;
  }
  const char* const mantissaEnd = p;
  // Wrapped digits are never used: too many of them fail here.
  const auto digitCount = static_cast<int>(mantissaEnd - first) - (point != nullptr ? 1 : 0);
  if (digitCount == 0 || digitCount > kDirectDigits) return false;
  int exponent = point != nullptr ? -static_cast<int>(mantissaEnd - point - 1) : 0;
  bool fractional = point != nullptr;
  if (p != end) {
    // An exponent, as ReadPlainDecimal reads it: a sign and one to
    // kDirectExponentDigits digits that end the text.
    fractional = true;
    ++p;
    const bool negativeExponent = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    if (p == end || end - p > kDirectExponentDigits) return false;
    int value = 0;
    for (; p != end; ++p) {
      const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
      if (digit >= 10u) return false;
      value = value * 10 + static_cast<int>(digit);
    }
    exponent += negativeExponent ? -value : value;
    if (exponent < -kLargestExactPower || exponent > kLargestExactPower) return false;
  }
  out.digits = digits;
  out.exponent = exponent;
  out.negative = negative;
  out.fractional = fractional;
  return true;
}

// The double the C library's conversion gives for the text.
double PlainDecimalValue(const PlainDecimal& number) {
  const auto digits = static_cast<double>(number.digits);
  const double magnitude = number.exponent >= 0 ? digits * kExactPowersOfTen[number.exponent]
                                                : digits / kExactPowersOfTen[-number.exponent];
  return number.negative ? -magnitude : magnitude;
}

// Narrows with IEEE overflow to infinity, which a plain cast leaves undefined.
float ToFloat(double value) {
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// Whole decibels from -kDecibelSpan to kDecibelSpan, the most common form
// ("db-10"), are read from a table of the same library results rather than
// by a power taken for each value.
constexpr int kDecibelSpan = 128;

float DecibelsToFactor(double decibels) {
  return ToFloat(std::pow(10.0, decibels * 0.05));
}

float WholeDecibelsToFactor(int decibels) {
  static const auto table = [] {
    std::array<float, 2 * kDecibelSpan + 1> factors{};
    for (int d = -kDecibelSpan; d <= kDecibelSpan; ++d)
      factors[static_cast<size_t>(d + kDecibelSpan)] = DecibelsToFactor(static_cast<double>(d));
    return factors;
  }();
  return table[static_cast<size_t>(decibels + kDecibelSpan)];
}

}  // namespace

bool ScanConfigInt(const char* text, int32_t& out) {
  if (text == nullptr || *text == 0) return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (end != text && *end == 0) {
    if (errno == ERANGE || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    out = static_cast<int32_t>(value);
    return true;
  }
  uint32_t hex = 0;
  if (!ScanHex(text, hex)) return false;
  out = static_cast<int32_t>(hex);
  return true;
}

bool ScanConfigInt64(const char* text, int64_t& out) {
  if (text == nullptr || *text == 0) return false;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (end != text && *end == 0) {
    out = static_cast<int64_t>(value);
    return true;
  }
  uint32_t hex = 0;
  if (!ScanHex(text, hex)) return false;
  out = static_cast<int32_t>(hex);
  return true;
}

bool ScanConfigFloat(const char* text, float& out) {
  if (text == nullptr || *text == 0) return false;
  // No number starts with "db", so the conversion would stop at once.
  if (text[0] == 'd' && text[1] == 'b') {
    PlainDecimal plain;
    if (!ReadPlainDecimal(text + 2, plain)) {
      out = DecibelsToFactor(std::strtod(text + 2, nullptr));
      return true;
    }
    // A signed zero gives the same power either way.
    if (!plain.fractional && plain.digits <= static_cast<uint64_t>(kDecibelSpan)) {
      const int whole = static_cast<int>(plain.digits);
      out = WholeDecibelsToFactor(plain.negative ? -whole : whole);
      return true;
    }
    out = DecibelsToFactor(PlainDecimalValue(plain));
    return true;
  }
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end != text && *end == 0) {
    out = ToFloat(value);
    return true;
  }
  return false;
}

namespace {

// Whether the integer scans can accept the text: the C library's base-10
// conversion takes nothing but leading white space, a sign and digits, and
// the hexadecimal form starts with "0x". Other texts skip both scans.
bool MayBeInteger(const char* text) {
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return true;
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  return *p == 0;
}

ConfigNumber ScanConfigNumberSlowly(const char* text, bool allowInt64) {
  ConfigNumber number;
  if (!MayBeInteger(text)) {
    if (ScanConfigFloat(text, number.f)) number.kind = ConfigNumberKind::Float;
    return number;
  }
  if (ScanConfigInt(text, number.i)) {
    number.kind = ConfigNumberKind::Int;
  } else if (allowInt64 && ScanConfigInt64(text, number.i64)) {
    number.kind = ConfigNumberKind::Int64;
  } else if (ScanConfigFloat(text, number.f)) {
    number.kind = ConfigNumberKind::Float;
  }
  return number;
}

}  // namespace

namespace {

// What a plain decimal reads as. Inlined: it is the rest of most scans.
[[gnu::always_inline]] inline ConfigNumber PlainDecimalNumber(const PlainDecimal& plain,
                                                              bool allowInt64) {
  ConfigNumber number;
  if (!plain.fractional) {
    const int64_t value =
        plain.negative ? -static_cast<int64_t>(plain.digits) : static_cast<int64_t>(plain.digits);
    if (value >= std::numeric_limits<int32_t>::min() &&
        value <= std::numeric_limits<int32_t>::max()) {
      number.kind = ConfigNumberKind::Int;
      number.i = static_cast<int32_t>(value);
    } else if (allowInt64) {
      number.kind = ConfigNumberKind::Int64;
      number.i64 = value;
    } else {
      number.kind = ConfigNumberKind::Float;
      number.f = ToFloat(static_cast<double>(value));
    }
    return number;
  }
  number.kind = ConfigNumberKind::Float;
  number.f = ToFloat(PlainDecimalValue(plain));
  return number;
}

}  // namespace

ConfigNumber ScanConfigNumber(const char* text, bool allowInt64) {
  if (text == nullptr) return ConfigNumber();
  PlainDecimal plain;
  if (!ReadPlainDecimal(text, plain)) return ScanConfigNumberSlowly(text, allowInt64);
  return PlainDecimalNumber(plain, allowInt64);
}

bool ScanCommonConfigNumber(const char* text, size_t length, bool allowInt64, ConfigNumber& out) {
  PlainDecimal plain;
  const char* const end = text + length;
  if (ReadShortDecimal(text, end, plain)) {
    out = PlainDecimalNumber(plain, allowInt64);
    return true;
  }
  // Whole decibels ("db-10"), as ScanConfigFloat reads them.
  if (length > 2 && text[0] == 'd' && text[1] == 'b' && ReadShortDecimal(text + 2, end, plain) &&
      !plain.fractional && plain.digits <= static_cast<uint64_t>(kDecibelSpan)) {
    out = ConfigNumber();
    out.kind = ConfigNumberKind::Float;
    const int whole = static_cast<int>(plain.digits);
    out.f = WholeDecibelsToFactor(plain.negative ? -whole : whole);
    return true;
  }
  return false;
}

ConfigNumber ScanConfigNumberOfLength(const char* text, size_t length, bool allowInt64) {
  ConfigNumber number;
  if (ScanCommonConfigNumber(text, length, allowInt64, number)) return number;
  return ScanConfigNumber(text, allowInt64);
}

int32_t RoundToInt32(float value) {
  if (!(value >= -2147483648.0f && value < 2147483648.0f))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::lrint(value));
}

int64_t FloorHalfUpToInt64(float value) {
  const double rounded = std::floor(static_cast<double>(value) + 0.5);
  if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
    return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(rounded);
}
