#include "exprscript/number_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Whole numbers below a million, what scripts print most, are written as
// "%g" writes them (plain digits, a minus sign) without the C library's
// general conversion. Negative zero keeps its sign only there.
bool FormatWholeNumber(double value, char* buffer, size_t size, size_t& length) {
  if (!(value > -1e6 && value < 1e6) || value == 0.0) return false;
  const int32_t whole = static_cast<int32_t>(value);
  if (static_cast<double>(whole) != value || size < 9) return false;
  char digits[8];
  int count = 0;
  uint32_t rest = static_cast<uint32_t>(whole < 0 ? -whole : whole);
  while (rest != 0) {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  length = 0;
  if (whole < 0) buffer[length++] = '-';
  while (count > 0) buffer[length++] = digits[--count];
  buffer[length] = 0;
  return true;
}

}  // namespace

size_t FormatScalar(double value, char* buffer, size_t size) {
  size_t whole = 0;
  if (FormatWholeNumber(value, buffer, size, whole)) return whole;
  const int written = std::snprintf(buffer, size, "%g", value);
  if (written <= 0) return 0;
  size_t length = static_cast<size_t>(written) < size ? static_cast<size_t>(written) : size - 1;
  char* const exponent = static_cast<char*>(std::memchr(buffer, 'e', length));
  if (exponent == nullptr || exponent + 1 >= buffer + length) return length;
  // "e+05" -> "e+005": pad the digits after the sign to three.
  char* const digits = exponent + 2;
  const size_t digitCount = static_cast<size_t>(buffer + length - digits);
  if (digitCount >= 3) return length;
  const size_t pad = 3 - digitCount;
  if (length + pad + 1 > size) return length;
  std::memmove(digits + pad, digits, digitCount + 1);
  std::memset(digits, '0', pad);
  return length + pad;
}
