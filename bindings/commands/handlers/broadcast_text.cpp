#include "bindings/commands/handlers/broadcast_text.h"

#include <cstring>

RString CutBroadcastText(const RString& text, size_t maxBytes) {
  const char* const chars = text.CStr();
  const size_t length = std::strlen(chars);
  if (length <= maxBytes) return text;
  size_t end = maxBytes;
  // Step back over continuation bytes to the start of the character that
  // would be split.
  while (end > 0 && (static_cast<unsigned char>(chars[end]) & 0xC0) == 0x80) --end;
  RString cut;
  cut.AssignChars(chars, end);
  return cut;
}
