// Feeds arbitrary answers of the back end through a character load: the
// poll that reads the answer and, for an existing character, the creation
// that hands the rest of the answer to the character. The answer is outside
// input; nothing may be read past it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "persistence/character_answer.h"
#include "persistence/character_load_thread.h"
#include "persistence/hive_character_storage.h"

namespace character_answer_fuzz {

namespace {

class AnswerStore final : public ICharacterStore {
 public:
  CharacterLoadAnswer Load(const std::string&) override { return answer; }
  bool Commit(const CharacterBatch&, std::string&) override { return true; }
  CharacterLoadAnswer answer;
};

// Reads every byte of the state it is given, so a span past the answer
// shows.
class ReadingWorld final : public ICharacterWorld {
 public:
  bool Identify(const Entity&, NetworkId&, std::string&) override { return false; }
  bool WriteAlive(const NetworkId&, ValuePackWriter&) override { return false; }
  bool WriteDead(const NetworkId&, ValuePackWriter&) override { return false; }
  int32_t CreateCharacter(const CharacterAnswer& answer, std::span<const uint8_t> state, int32_t,
                          NetworkId& character, std::string&) override {
    uint32_t sum = 0;
    for (const uint8_t byte : state) sum += byte;
    if (answer.text.empty() || answer.text.size() > static_cast<size_t>(kMaxCharacterTypeNameBytes)) __builtin_trap();
    character = NetworkId(2, sum);
    return character_poll::kReady;
  }
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(character_answer_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  AnswerStore store;
  store.answer.status = 200;
  store.answer.bytes.assign(data, data + size);
  ReadingWorld world;
  HiveCharacterStorage storage(store, {}, &world);
  std::unique_ptr<CharacterLoadRequest> request = storage.StartLoad("get", "uid", "key");
  static_cast<CharacterLoadThread&>(*request).Join();
  CharacterAnswer answer;
  const int32_t result = storage.PollCharacterInfo(*request, "uid", answer);
  if (result == character_poll::kReady && !answer.newCharacter) {
    NetworkId character;
    if (storage.LoadCharacter(request.get(), "uid", character) != character_poll::kReady) {
      __builtin_trap();
    }
  }
  return 0;
}

}  // namespace character_answer_fuzz
