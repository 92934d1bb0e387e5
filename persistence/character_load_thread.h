#pragma once
// One player's character load: "DBGetCharacter" waits until no save batch
// is in flight (so the back end has what was saved last), asks the store
// for the uid and sets its done flag after every other field.

#include <atomic>
#include <string>

#include "network/server/storage_backend.h"
#include "persistence/character_save_thread.h"
#include "persistence/character_store.h"
#include "src/system/engine_thread.h"

class CharacterLoadThread final : public CharacterLoadRequest, public zrn::CThread {
 public:
  // saves may be null (nothing to wait for).
  CharacterLoadThread(ICharacterStore& store, CharacterSaveThread* saves, std::string uid,
                      std::string playerKey)
      : store_(store), saves_(saves), uid_(std::move(uid)), playerKey_(std::move(playerKey)) {}
  // A load still waiting for the saves stops waiting; one asking the store
  // ends with the request (its time-outs bound it).
  ~CharacterLoadThread() override;

  bool Start();
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // Read only once Done.
  const CharacterLoadAnswer& Answer() const { return answer_; }
  const std::string& Uid() const { return uid_; }
  const std::string& PlayerKey() const { return playerKey_; }

  // The main thread's reading of the answer, kept between the poll and the
  // character's creation.
  CharacterAnswer read;
  size_t stateOffset = 0;

 protected:
  void Run() override;

 private:
  ICharacterStore& store_;
  CharacterSaveThread* const saves_;
  const std::string uid_;
  const std::string playerKey_;
  CharacterLoadAnswer answer_;
  std::atomic<bool> done_{false};
  std::atomic<bool> cancelled_{false};
};
