#pragma once
// The modifier words written before declarations, and the flags they stand
// for. The parser only counts the words; the compiler turns them into the
// flags of variable and function records.

#include <cstdint>

namespace zrn {

struct CParserToken;

// The variable flags of the words in [first, first + count); the function
// flags of the words are ored into functionFlags. Words without an entry
// ("proto", or any other) contribute nothing.
uint32_t ModifierFlags(uint32_t& functionFlags, const CParserToken* first, uint32_t count);

// The words counted before a function's return type, and before a
// variable's type.
bool IsFunctionModifier(const char* text);
bool IsVariableModifier(const char* text);

}  // namespace zrn
