/*
 * Converts text between UTF-8 and UTF-16 code units and maps letter case on the units. Neither
 * conversion fails: malformed bytes and unpaired surrogates turn into U+FFFD and the work goes on.
 * Case mapping uses a process-wide locale made on first use, with an ASCII fallback.
 */
#include "exprscript/utf16_text.h"

#include <clocale>
#include <cwctype>

#include "core/diagnostics.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Decodes one code point at `i` and advances `i`; a malformed sequence
// gives U+FFFD and advances by one byte.
uint32_t DecodeOne(std::string_view text, size_t& i) {
  // The caller must keep i below the text's size, since the lead byte is read unchecked. For E2 82
  // AC the lead gives length 3 and code 2; the next bytes add six bits each, making 0x82 and then
  // 0x20AC.
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int length = 0;
  uint32_t code = 0;
  uint32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  if (text.size() - i < static_cast<size_t>(length)) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[i + k]);
    if (!IsContinuation(byte)) {
      // Advancing by one lets the byte that broke the sequence be decoded afresh: C3 followed by
      // "A" gives U+FFFD and then "A", so the letter is not lost.
      ++i;
      return kReplacement;
    }
    code = (code << 6) | (byte & 0x3F);
  }
  // Rejects overlong forms, values beyond Unicode and surrogates. C0 80 would decode to 0, which
  // is below the two-byte minimum of 0x80, so it yields two replacement characters, one per byte.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += length;
  return code;
}

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsHighSurrogate(uint16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(uint16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The locale of the Unicode case tables, made once; null when the system
// has none, and then only ASCII letters change case.
locale_t CaseLocale() {
  // The result is kept even when it is null, so a missing locale is reported once and not on each
  // call.
  static const locale_t locale = [] {
    const locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (made == static_cast<locale_t>(nullptr)) {
      ErrF("Locale C.UTF-8 not available: only ASCII letters change case");
    }
    return made;
  }();
  return locale;
}

uint16_t MapAscii(uint16_t unit, LetterCase target) {
  if (target == LetterCase::kUpper && unit >= 'a' && unit <= 'z') return unit - ('a' - 'A');
  if (target == LetterCase::kLower && unit >= 'A' && unit <= 'Z') return unit + ('a' - 'A');
  return unit;
}

}  // namespace

std::vector<uint16_t> Utf8ToUtf16(std::string_view text) {
  std::vector<uint16_t> units;
  // Enough for any input: sequences of one to three bytes give one unit, and four bytes give two.
  units.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const uint32_t code = DecodeOne(text, i);
    if (code >= 0x10000) {
      // U+1F600 leaves the offset 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
      // 0x200, give 0xDE00.
      const uint32_t offset = code - 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 | (offset >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 | (offset & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(code));
    }
  }
  return units;
}

std::string Utf16ToUtf8(const std::vector<uint16_t>& units) {
  std::string out;
  // A starting size only: a single unit can take up to three bytes.
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const uint16_t unit = units[i];
    // The bounds test must come before the look at the next unit, since a high half may be the
    // last one.
    if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      AppendUtf8(
          out, 0x10000 + ((static_cast<uint32_t>(unit - 0xD800) << 10) | (units[i + 1] - 0xDC00)));
      // Steps over the low half, which would otherwise be read again as unpaired and add a
      // replacement character.
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

// Maps unit by unit in place, so the count never changes. A letter whose capital form is several
// characters cannot expand, and characters stored as surrogate pairs keep their case.
void MapCase(std::vector<uint16_t>& units, LetterCase target) {
  const locale_t locale = CaseLocale();
  for (uint16_t& unit : units) {
    if (locale == static_cast<locale_t>(nullptr)) {
      unit = MapAscii(unit, target);
      continue;
    }
    // Surrogate halves are not letters; they pass through unchanged.
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) continue;
    const wint_t mapped =
        target == LetterCase::kUpper ? towupper_l(unit, locale) : towlower_l(unit, locale);
    // A one-to-one mapping that leaves the 16-bit range is not taken.
    if (mapped <= 0xFFFF) unit = static_cast<uint16_t>(mapped);
  }
}
