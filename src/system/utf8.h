#pragma once
// UTF-8 to and from the engine's 16-bit units. Only the 16-bit range is
// handled: four-byte sequences, overlong forms, encoded surrogates, stray or
// missing continuation bytes do not decode, and the text ends there.
// Surrogate units are encoded one by one; no pairs are formed.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zrn {

class ShortString;
class WideString;

// Decodes one sequence from at most available bytes; returns the bytes taken,
// 0 when the sequence does not decode. Never reads past available bytes.
uint32_t DecodeUtf8Unit(const unsigned char* bytes, size_t available, char16_t& unit);
// Encodes one unit into 1 to 3 bytes; returns the count.
uint32_t EncodeUtf8Unit(char16_t unit, char* bytes);

// Decodes a terminated text into at most capacity units, terminator included;
// returns the units before the terminator.
uint32_t Utf8ToWide(char16_t* buffer, const char* text, uint32_t capacity);
// The same over exactly length bytes (no terminator needed).
uint32_t Utf8ToWideN(char16_t* buffer, const char* text, size_t length, uint32_t capacity);
// Encodes units up to the terminator while each fits the budget with room
// for the terminator; returns the bytes before the terminator.
uint32_t WideToUtf8(char* buffer, const char16_t* wide, uint32_t budget);

// Empties text and appends the encoding of each unit; returns the length.
uint32_t AppendWideAsUtf8(ShortString& text, const char16_t* wide);
// Empties wide and appends each decoded unit; returns the length.
uint32_t Utf8ToWideString(WideString& wide, const char* text);

// Whether every multi-byte sequence of the text is whole (lead byte and all
// its continuation bytes present). XML readers walk a character by the length
// its lead byte announces and would run past the end of a cut one.
bool IsWholeUtf8(std::string_view text);

}  // namespace zrn
