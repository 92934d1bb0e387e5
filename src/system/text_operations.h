#pragma once
// Small text operations of the engine: integer to interned text, ASCII upper
// case, and blocks of zero-terminated names packed one after the other.

#include <cstdint>

namespace zrn {

class StaticTextStore;

// The decimal text of value, interned in store.
const char* IntToText(int32_t value, StaticTextStore& store);
// Letters a-z become A-Z in place; other bytes stay.
void AsciiToUpper(char* text);
// The number of zero bytes in the first length bytes of data.
uint32_t CountZeroBytes(const char* data, uint32_t length);
// Points names[0..count) at consecutive names of a packed block of length
// bytes; a name not terminated inside the block is not taken. Returns the
// number of names split.
uint32_t SplitPackedNames(const char** names, const char* data, uint32_t length, uint32_t count);

}  // namespace zrn
