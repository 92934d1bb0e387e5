// Feeds arbitrary answers of the back end through a character load: the
// poll that reads the answer and, for an existing character, the creation
// that hands the rest of the answer to a scripted character's own reader.
// The answer is outside input; nothing may be read past it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "fuzz/support/fuzz_entry.h"
#include "persistence/character_answer.h"
#include "persistence/character_load_thread.h"
#include "persistence/hive_character_storage.h"
#include "persistence/world_character_records.h"

namespace character_answer_fuzz {

namespace {

class AnswerStore final : public ICharacterStore {
 public:
  CharacterLoadAnswer Load(const std::string&) override { return answer; }
  bool Commit(const CharacterBatch&, std::string&) override { return true; }
  CharacterLoadAnswer answer;
};

// A survivor's scripted body for any stored type, so that the rest of the
// answer goes through the body's own reader.
class SurvivorType final : public EntityAIType {
 public:
  SurvivorType() : EntityAIType(ParamEntryPtr()) {}
  const RString& GetClassName() const override { return name_; }

 private:
  RString name_{"SurvivorM_Fuzz"};
};

class ScriptedBodies final : public ILoadedCharacterBodies {
 public:
  Entity* Create(const std::string& typeName) override {
    if (typeName.empty() || typeName.size() > static_cast<size_t>(kMaxCharacterTypeNameBytes)) __builtin_trap();
    body = new ScriptedEntity(nullptr, type.Get(), CreationRecord{});
    return body.Get();
  }
  bool IsSurvivor(const Entity&) override { return true; }
  void Discard(Entity&) override { body = nullptr; }
  NetworkId Enter(Entity& entity, const Matrix4& transform) override {
    entity.SetTransform(transform);
    return NetworkId(2, 1);
  }

  Ref<SurvivorType> type{new SurvivorType};
  Ref<ScriptedEntity> body;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(character_answer_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  AnswerStore store;
  store.answer.status = 200;
  store.answer.bytes.assign(data, data + size);
  static ScriptedBodies bodies;
  WorldCharacterRecords world({}, {}, &bodies);
  HiveCharacterStorage storage(store, {}, &world);
  std::unique_ptr<CharacterLoadRequest> request = storage.StartLoad("get", "uid", "key");
  static_cast<CharacterLoadThread&>(*request).Join();
  CharacterAnswer answer;
  const int32_t result = storage.PollCharacterInfo(*request, "uid", answer);
  if (result == character_poll::kReady && !answer.newCharacter) {
    NetworkId character;
    const int32_t loaded = storage.LoadCharacter(request.get(), "uid", character);
    if (loaded != character_poll::kReady && loaded != character_poll::kFailed) __builtin_trap();
    // A body that entered stands where a number says.
    if (loaded == character_poll::kReady && !bodies.body->GetVisualState().Transform().position.IsFinite()) {
      __builtin_trap();
    }
    bodies.body = nullptr;
  }
  return 0;
}

}  // namespace character_answer_fuzz
