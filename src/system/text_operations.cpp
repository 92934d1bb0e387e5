/*
 * Converts integers to interned text, upper-cases ASCII in place and works on blocks of packed
 * names. CountZeroBytes gives the number of names in a fully terminated block, which is the array
 * size SplitPackedNames needs to take them all.
 */
#include "src/system/text_operations.h"

#include <cstring>

#include "core/strings/static_buffer_copy.h"
#include "src/system/local_string.h"

namespace zrn {

const char* IntToText(int32_t value, StaticTextStore& store) {
  // Digits of the magnitude, taken in 64 bits so that INT32_MIN negates.
  char digits[12];
  int count = 0;
  uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(int64_t{value})
                                 : static_cast<uint64_t>(value);
  // Digits come out last first, so 205 is stored as 5, 0, 2 and appended backwards below. Testing
  // at the end gives 0 its one digit.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  LocalString32 text;
  if (value < 0) text.Append("-", 1);
  while (count > 0) text.Append(&digits[--count], 1);
  return StaticBufferStringCopy(text.Chars(), store);
}

void AsciiToUpper(char* text) {
  for (; text != nullptr && *text != 0; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
  }
}

uint32_t CountZeroBytes(const char* data, uint32_t length) {
  uint32_t zeros = 0;
  for (uint32_t i = 0; i < length; ++i) zeros += data[i] == 0 ? 1 : 0;
  return zeros;
}

uint32_t SplitPackedNames(const char** names, const char* data, uint32_t length, uint32_t count) {
  uint32_t split = 0;
  uint32_t position = 0;
  while (split < count && position < length) {
    const void* const end = std::memchr(data + position, 0, length - position);
    if (end == nullptr) break;
    // The names point into data and live only as long as it does. For "ab", zero, "c", zero, they
    // start at 0 and 3; two zeros in a row give an empty name.
    names[split++] = data + position;
    position = static_cast<uint32_t>(static_cast<const char*>(end) - data) + 1;
  }
  return split;
}

}  // namespace zrn
