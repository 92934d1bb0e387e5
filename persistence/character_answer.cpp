/*
 * Decodes the back end's bytes into a CharacterAnswer and tells the caller how to go on. A flag
 * and a signed number come first and choose between a new character, a wait and an existing
 * character. The result stays kFailed until the chosen form has been read, and a failed read may
 * leave some of the answer's fields already written.
 */
#include "persistence/character_answer.h"

#include <cmath>

#include "core/value_pack.h"

namespace {

bool Finite(const Vector3& vector) {
  return std::isfinite(vector.x) && std::isfinite(vector.y) && std::isfinite(vector.z);
}

}  // namespace

CharacterAnswerRead ReadCharacterAnswer(std::span<const uint8_t> bytes, CharacterAnswer& answer) {
  CharacterAnswerRead read;
  ValuePackReader reader(bytes.data(), bytes.size());
  const auto shortAnswer = [&read, &bytes] {
    read.result = character_poll::kFailed;
    read.failure = "character answer of " + std::to_string(bytes.size()) + " bytes is too short";
    return read;
  };
  if (bytes.empty()) return shortAnswer();
  const bool exists = reader.ReadBool();
  int32_t d = 0;
  if (!reader.ReadRawInt32(d)) return shortAnswer();
  if (!exists) {
    if (!reader.ReadRawInt32(answer.backendPlayerId) || !reader.ReadRawInt32(answer.thirdNumber)) {
      return shortAnswer();
    }
    answer.queueTime = d;
    answer.newCharacter = true;
    read.result = character_poll::kReady;
    return read;
  }
  // For an existing character the sign decides: -30 is stored as a wait of -30, while 30 reads on
  // and becomes the queue time.
  if (d < 0) {
    answer.wait = d;
    read.result = character_poll::kWait;
    return read;
  }
  answer.startPosition = reader.ReadPackedVector();
  answer.startDirection = reader.ReadPackedVector();
  answer.thirdVector = reader.ReadPackedVector();
  int32_t nameLength = 0;
  // The three vector reads are not checked one by one; the reader's failed state covers them all
  // here.
  if (reader.Failed() || !reader.ReadRawInt32(nameLength)) return shortAnswer();
  if (!Finite(answer.startPosition) || !Finite(answer.startDirection) ||
      !Finite(answer.thirdVector)) {
    read.failure = "character answer holds a position or direction that is not a number";
    return read;
  }
  // Lengths of 0 and 257 are refused, 256 passes. The lower bound also makes the casts to size_t
  // below valid.
  if (nameLength <= 0 || nameLength > kMaxCharacterTypeNameBytes) {
    read.failure = "character answer names a type of " + std::to_string(nameLength) + " bytes";
    return read;
  }
  if (static_cast<size_t>(nameLength) > reader.Remaining()) return shortAnswer();
  answer.text = reader.ReadBytesAsString(static_cast<size_t>(nameLength));
  answer.queueTime = d;
  answer.newCharacter = false;
  // Taken right after the name, where the character's state starts.
  read.stateOffset = reader.Position();
  read.result = character_poll::kReady;
  return read;
}
