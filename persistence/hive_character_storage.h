#pragma once
// The network server's storage back end and the world frame's storage lock,
// on the character save queue, its save thread, the load threads and a
// character store. Stores append records under the queue's lock; a dead
// store is flushed at once (a lost dead record would leave the corpse's
// items twice). Joining players wait while any batch is unacknowledged, and
// a load asks the store only after the batch in flight was acknowledged.

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "network/manager/storage_lock.h"
#include "network/server/storage_backend.h"
#include "persistence/character_save_thread.h"
#include "persistence/character_world.h"

struct HiveCharacterSettings {
  // Players may join (the back end's start-up is over); null: always.
  std::function<bool()> connectionsEnabled;
  // The economy's queue time for the same server, in seconds.
  std::function<int32_t()> queueTimeSameServer;
  // The economy's "save_player" job, run once when the storage finishes.
  std::function<void()> savePlayers;
  CharacterSaveThread::Options saveThread;
  // Asked first when the save thread starts: opens the characters' store
  // and answers why it cannot be used (empty when it can). A store that
  // cannot be used ends the start.
  std::function<std::string()> openStore;
  // Asked once when the save thread starts: the outbox (in place of
  // saveThread.outbox), opened only then.
  std::function<CharacterOutbox*()> openOutbox;
};

class HiveCharacterStorage final : public IStorageBackend, public IStorageLock {
 public:
  // world null: the installed one.
  HiveCharacterStorage(ICharacterStore& store, HiveCharacterSettings settings,
                       ICharacterWorld* world = nullptr);
  ~HiveCharacterStorage() override;

  // The storage lock.
  void Lock() override { queue_.Lock().lock(); }
  // Only the frame's own release counts frames and flushes.
  void Unlock() override { queue_.FrameFlush(); }
  // False when the characters' store cannot be used: one line says why on
  // the standard error and in the report log, and the server does not start.
  bool StartSaveThread() override;
  // Runs "save_player" once, stops the save thread and waits for it at
  // most kSaveThreadJoinLimit.
  void Finish() override;

  // A mission's end: what is queued goes out, and the wait for it is
  // bounded; the thread keeps running.
  bool FlushAndWait(std::chrono::milliseconds limit);
  void FlushNow() { queue_.Flush(); }
  // Waits at most the limit until that many loads wait for the batch in
  // flight; false without a save thread or when the limit passed.
  bool WaitForLoadsBehindSaves(int32_t count, std::chrono::milliseconds limit) {
    return saveThread_ != nullptr && saveThread_->WaitForIdleWaiters(count, limit);
  }
  // The class statistics' spawnable types for the back end.
  void ExportTypes(std::vector<uint8_t> payload);

  // The back end.
  bool ConnectionsEnabled() override;
  bool IsPendingRequest() override;
  void RequestCharacter(const std::string& uid, const LoadStarter& start) override;
  std::unique_ptr<CharacterLoadRequest> StartLoad(const std::string& path, const std::string& uid,
                                                  const std::string& playerName) override;
  int32_t PollCharacterInfo(CharacterLoadRequest& request, const std::string& uid,
                            CharacterAnswer& answer) override;
  int32_t LoadCharacter(CharacterLoadRequest* request, const std::string& uid,
                        NetworkId& character) override;
  bool StoreDeadCharacter(const NetworkId& person, const std::string& uid) override;
  bool StoreAliveCharacter(const NetworkId& person, const std::string& uid) override;
  // The economy's "save_player" and the hive hand over entities.
  bool StoreAliveCharacter(const Entity& person);
  bool StoreDeadCharacter(const Entity& person);
  float QueueTimeSameServer() override;

  CharacterSaveQueue& Queue() { return queue_; }

 private:
  ICharacterWorld& World() { return world_ != nullptr ? *world_ : TheCharacterWorld(); }
  int32_t FailedStatus(CharacterLoadRequest& request, int32_t status);
  // The record being written; used under the queue's lock.
  ValuePackBuffer& Scratch();
  static constexpr int32_t kScratchStartBytes = 64 * 1024;

  ICharacterStore& store_;
  HiveCharacterSettings settings_;
  ICharacterWorld* const world_;
  CharacterSaveQueue queue_;
  std::unique_ptr<CharacterSaveThread> saveThread_;
  bool finished_ = false;
  // Persons stored dead: a second dead store writes nothing.
  std::set<std::pair<int32_t, int64_t>> storedDead_;
  ValuePackBuffer scratch_;
};
