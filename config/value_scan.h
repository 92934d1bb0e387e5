#pragma once
// Recognition of numbers in configuration texts and the roundings used when
// values of one kind are read as another. Except for the decibel form the
// whole text must be the number.

#include <cstddef>
#include <cstdint>

// Decimal with an optional sign inside the 32-bit range, or "0x"/"0X" and
// hexadecimal digits taken as an unsigned 32-bit number (wrapping).
bool ScanConfigInt(const char* text, int32_t& out);
// Decimal as the C library's 64-bit conversion, or the hexadecimal form above
// taken as a signed 32-bit value and widened.
bool ScanConfigInt64(const char* text, int64_t& out);
// The C library's strtod, or a text beginning with "db": 10 to the power of
// 0.05 times the number that follows, so that decibels become a factor.
bool ScanConfigFloat(const char* text, float& out);

// What an unquoted configuration value reads as, tried in this order: a
// 32-bit integer (ScanConfigInt), a 64-bit one (ScanConfigInt64, when
// allowed), a float (ScanConfigFloat), or none of them (a text). Plain
// decimals are read directly, with the same results.
enum class ConfigNumberKind { None, Int, Int64, Float };
struct ConfigNumber {
  ConfigNumberKind kind = ConfigNumberKind::None;
  int32_t i = 0;
  int64_t i64 = 0;
  float f = 0.0f;
};
ConfigNumber ScanConfigNumber(const char* text, bool allowInt64);
// The same for a text of length characters followed by a zero byte: the
// common forms are read in one pass over the known length, a single digit,
// the most common value of all, without a call.
ConfigNumber ScanConfigNumberOfLength(const char* text, size_t length, bool allowInt64);
// The common forms alone, read from the length characters at text, which
// need not be followed by a zero byte: true with out set as the scans above
// set it; false for a text that only they can tell (no byte past the length
// is read). A single digit, as often written as all other numbers
// together, is read without a call.
bool ScanCommonConfigNumber(const char* text, size_t length, bool allowInt64, ConfigNumber& out);
inline bool ScanShortConfigNumber(const char* text, size_t length, bool allowInt64,
                                  ConfigNumber& out) {
  if (length == 1) {
    const unsigned digit = static_cast<unsigned char>(text[0]) - unsigned{'0'};
    if (digit < 10u) {
      out = ConfigNumber();
      out.kind = ConfigNumberKind::Int;
      out.i = static_cast<int32_t>(digit);
      return true;
    }
  }
  return ScanCommonConfigNumber(text, length, allowInt64, out);
}
inline ConfigNumber ScanConfigNumber(const char* text, size_t length, bool allowInt64) {
  if (length == 1) {
    const unsigned digit = static_cast<unsigned char>(text[0]) - unsigned{'0'};
    if (digit < 10u) {
      ConfigNumber number;
      number.kind = ConfigNumberKind::Int;
      number.i = static_cast<int32_t>(digit);
      return number;
    }
  }
  return ScanConfigNumberOfLength(text, length, allowInt64);
}

// Nearest integer, halves to even, as the processor converts by default; a
// value outside the 32-bit range (or not a number) gives INT32_MIN as the
// processor does.
int32_t RoundToInt32(float value);
// floor(value + 0.5) as a 64-bit integer; INT64_MIN outside its range.
int64_t FloorHalfUpToInt64(float value);
