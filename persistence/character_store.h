#pragma once
// Where characters are kept, at record level: the load answer of a uid and
// the commit of a save batch. The save thread commits, the load threads
// load, so a store takes both from any thread.

#include <string>
#include <vector>

#include "persistence/character_batch.h"

struct CharacterLoadAnswer {
  // Below 400 the bytes are the answer: a tagged bool (the character
  // exists), then an int32; an existing character's stored payload follows
  // it, a new one gets two more int32 (its player id, then 0).
  int status = 0;
  std::string errorText;
  std::vector<uint8_t> bytes;
};

class ICharacterStore {
 public:
  virtual ~ICharacterStore() = default;
  virtual CharacterLoadAnswer Load(const std::string& uid) = 0;
  // True when the store acknowledged the whole batch; otherwise nothing of
  // it may be counted as kept, and the error text says why.
  [[nodiscard]] virtual bool Commit(const CharacterBatch& batch, std::string& errorText) = 0;
  // Whether it is known yet where this run keeps its characters; until
  // then nothing is sent (an outbox of an online run must not land in the
  // local file before the back end is connected).
  virtual bool Ready() { return true; }
  // Where the characters are kept, for the lines of an admin: a file's
  // quoted path.
  virtual std::string Where() { return "the character store"; }
};
