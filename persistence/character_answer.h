#pragma once
// Reading the back end's answer to a character load. The answer is outside
// input: every field is read through the bounded reader, a short answer or a
// type name of no sensible length fails the load.

#include <cstdint>
#include <span>
#include <string>

#include "network/server/storage_backend.h"

// A longer type name is refused.
inline constexpr int32_t kMaxCharacterTypeNameBytes = 256;

struct CharacterAnswerRead {
  // character_poll: kReady (an existing or a new character), kWait (the back
  // end asks the player to wait `wait`), kFailed (the line says why).
  int32_t result = character_poll::kFailed;
  // Where the existing character's own state begins in the answer.
  size_t stateOffset = 0;
  std::string failure;
};

CharacterAnswerRead ReadCharacterAnswer(std::span<const uint8_t> bytes, CharacterAnswer& answer);
