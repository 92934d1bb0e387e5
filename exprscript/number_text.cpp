#include "exprscript/number_text.h"

#include <cstdio>
#include <cstring>

size_t FormatScalar(double value, char* buffer, size_t size) {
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
