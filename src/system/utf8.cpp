/*
 * Converts text between UTF-8 bytes and 16-bit units, one sequence at a time. The decoder and
 * encoder keep no state; the buffer and string converters loop over them and stop at the first
 * sequence that does not decode or the first unit that finds no room, so the caller keeps the part
 * converted so far. IsWholeUtf8 stands apart: it checks the form of the sequences without decoding
 * them, and so accepts four-byte ones that the decoder refuses.
 */
#include "src/system/utf8.h"

#include <cstring>

#include "core/zrn/short_string.h"
#include "src/system/wide_string.h"

namespace zrn {
namespace {

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

// The unit is written only on success; a return of 0 leaves it as it was.
uint32_t DecodeUtf8Unit(const unsigned char* bytes, size_t available, char16_t& unit) {
  if (available == 0) return 0;
  const unsigned char lead = bytes[0];
  if (lead < 0x80) {
    unit = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    if (available < 2 || !IsContinuation(bytes[1])) return 0;
    const uint32_t value = (uint32_t{lead & 0x1Fu} << 6) | (bytes[1] & 0x3Fu);
    // Refuses values that fit in one byte: C1 BF would give 0x7F, while C2 80 gives 0x80 and
    // passes.
    if (value < 0x80) return 0;
    unit = static_cast<char16_t>(value);
    return 2;
  }
  if ((lead & 0xF0) == 0xE0) {
    // The length test comes first, so a cut sequence is refused before its missing bytes are read.
    if (available < 3 || !IsContinuation(bytes[1]) || !IsContinuation(bytes[2])) return 0;
    const uint32_t value =
        (uint32_t{lead & 0x0Fu} << 12) | (uint32_t{bytes[1] & 0x3Fu} << 6) | (bytes[2] & 0x3Fu);
    // ED A0 80 gives 0xD800 and is refused, though EncodeUtf8Unit writes just these bytes for that
    // unit: a surrogate does not survive the way there and back.
    if (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    unit = static_cast<char16_t>(value);
    return 3;
  }
  return 0;  // four-byte forms, stray continuation bytes and other leads
}

uint32_t EncodeUtf8Unit(char16_t unit, char* bytes) {
  if (unit < 0x80) {
    bytes[0] = static_cast<char>(unit);
    return 1;
  }
  if (unit < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (unit >> 6));
    bytes[1] = static_cast<char>(0x80 | (unit & 0x3F));
    return 2;
  }
  // The unit's 16 bits are split 4, 6 and 6: 0x20AC becomes E2 82 AC.
  bytes[0] = static_cast<char>(0xE0 | (unit >> 12));
  bytes[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | (unit & 0x3F));
  return 3;
}

uint32_t Utf8ToWide(char16_t* buffer, const char* text, uint32_t capacity) {
  // A null text counts as zero bytes, so the loop never reads it and the result is an empty,
  // terminated buffer.
  return Utf8ToWideN(buffer, text, text != nullptr ? std::strlen(text) : 0, capacity);
}

uint32_t Utf8ToWideN(char16_t* buffer, const char* text, size_t length, uint32_t capacity) {
  if (capacity == 0) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  uint32_t units = 0;
  size_t position = 0;
  // One unit stays reserved for the terminator: a capacity of 4 holds 3 units. A zero byte ends
  // the text even before length is reached.
  while (units + 1 < capacity && position < length && bytes[position] != 0) {
    char16_t unit = 0;
    const uint32_t taken = DecodeUtf8Unit(bytes + position, length - position, unit);
    if (taken == 0) break;
    buffer[units++] = unit;
    position += taken;
  }
  buffer[units] = 0;
  return units;
}

uint32_t WideToUtf8(char* buffer, const char16_t* wide, uint32_t budget) {
  if (budget == 0) return 0;
  uint32_t written = 0;
  char encoded[3];
  for (const char16_t* unit = wide; unit != nullptr && *unit != 0; ++unit) {
    const uint32_t n = EncodeUtf8Unit(*unit, encoded);
    // A sequence goes in whole or not at all: with a budget of 4 and 2 bytes written, a three-byte
    // unit would need 6, so the text ends there.
    if (written + n + 1 > budget) break;
    std::memcpy(buffer + written, encoded, n);
    written += n;
  }
  buffer[written] = 0;
  return written;
}

uint32_t AppendWideAsUtf8(ShortString& text, const char16_t* wide) {
  text.Assign(nullptr, 0);
  char encoded[3];
  for (const char16_t* unit = wide; unit != nullptr && *unit != 0; ++unit) {
    const uint32_t n = EncodeUtf8Unit(*unit, encoded);
    if (!text.Append(encoded, static_cast<int>(n))) break;
  }
  return static_cast<uint32_t>(text.Length());
}

uint32_t Utf8ToWideString(WideString& wide, const char* text) {
  wide.Set(nullptr, 0);
  if (text == nullptr) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const size_t length = std::strlen(text);
  size_t position = 0;
  while (position < length) {
    char16_t unit = 0;
    const uint32_t taken = DecodeUtf8Unit(bytes + position, length - position, unit);
    if (taken == 0) break;
    // Room is requested only when the next unit does not fit. If that fails, the units already
    // appended stay and their count is returned.
    if (wide.Capacity() < wide.Length() + 1 && !wide.Reserve(wide.Length() + 2)) break;
    if (!wide.Append(&unit, 1)) break;
    position += taken;
  }
  return wide.Length();
}

bool IsWholeUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    // C0, C1 and leads above F4 match none of these ranges and, like stray continuation bytes, end
    // in the false below.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
    } else if (lead >= 0x80) {
      return false;
    }
    // Checked before the continuation bytes are read: E2 82 at the end of a text announces 3
    // bytes, has 2, and fails here.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

}  // namespace zrn
