/*
 * Counts and cuts UTF-8 text by its character-starting bytes, and cleans text for the log.
 */
#include "network/server/chat_text.h"

#include "network/messages/player_identity.h"

namespace {

bool StartsCharacter(char byte) {
  // Continuation bytes have the form 10xxxxxx. "é" is C3 A9: C3 counts, A9 does not.
  return (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u;
}

}  // namespace

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (const char byte : text) count += StartsCharacter(byte) ? 1 : 0;
  return count;
}

std::string CutToCharacters(std::string_view text, size_t limit) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!StartsCharacter(text[i])) continue;
    // Cuts where the next character would start, keeping the last one whole: "aéb" with limit 2 is
    // cut at byte 3, giving "aé".
    if (characters == limit) return std::string(text.substr(0, i));
    ++characters;
  }
  return std::string(text);
}

std::string LogLineText(std::string_view text) {
  return CleanIdentityText(text, text.size());
}
