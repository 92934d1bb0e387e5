/*
 * Turns characters into queued records for the save thread, and stored answers back into
 * characters. The store methods let the world write into one scratch buffer under the queue's
 * lock, then append a copy. A load goes from StartLoad through PollCharacterInfo, which decodes
 * the answer and leaves the result on the load object, to LoadCharacter, which creates the
 * character from it. StartSaveThread opens the store before saving begins, and Finish ends it.
 */
#include "persistence/hive_character_storage.h"

#include "economy/log_with_flags.h"
#include "persistence/character_answer.h"
#include "persistence/character_load_thread.h"
#include "persistence/storage_alert.h"

namespace {

void LogCharacterLoad(const char* title, const CharacterLoadThread& load, int32_t playerId) {
  LogWithFlags(1, "%s", title);
  LogWithFlags(1, "    HTTP Code %d", load.Answer().status);
  LogWithFlags(1, "    PlayerId %d", playerId);
  LogWithFlags(1, "    dpnid %d", load.player);
  LogWithFlags(1, "    %s (%s)", load.PlayerKey().c_str(), load.Uid().c_str());
  LogWithFlags(1, "    DATA Size %d", static_cast<int>(load.Answer().bytes.size()));
}

}  // namespace

HiveCharacterStorage::HiveCharacterStorage(ICharacterStore& store, HiveCharacterSettings settings,
                                           ICharacterWorld* world)
    : store_(store), settings_(std::move(settings)), world_(world) {}

HiveCharacterStorage::~HiveCharacterStorage() {
  // Without a save thread nothing was started, so "save_player" is not run either.
  if (saveThread_ && !finished_) Finish();
}

bool HiveCharacterStorage::StartSaveThread() {
  if (saveThread_) return true;
  // The store is opened before the outbox and the thread, so a failure returns with neither made.
  if (settings_.openStore) {
    // Running on would take every player for a new one, or refuse them all.
    if (const std::string failure = settings_.openStore(); !failure.empty()) {
      AlertStorageLine("Error: the character store cannot be used: %s", failure.c_str());
      return false;
    }
  }
  CharacterSaveThread::Options options = settings_.saveThread;
  if (settings_.openOutbox) options.outbox = settings_.openOutbox();
  saveThread_ = std::make_unique<CharacterSaveThread>(queue_, store_, std::move(options));
  // A thread that cannot start does not fail the call; only an unusable store does.
  if (!saveThread_->Start()) {
    LogWithFlags(3, "Character saves: the save thread cannot start; saves stay queued");
  }
  return true;
}

void HiveCharacterStorage::Finish() {
  if (finished_) return;
  // Set before the work below, so a call from within savePlayers or a later one from the
  // destructor returns at once.
  finished_ = true;
  // Must come before Stop, as this job queues the players' last records.
  if (settings_.savePlayers) settings_.savePlayers();
  queue_.Stop();
  if (!saveThread_) return;
  // On a time-out the line adds what the thread holds to what is still queued: 2 held and 3 queued
  // are reported as 5.
  if (!saveThread_->WaitForEnd(kSaveThreadJoinLimit)) {
    // The thread is still inside the store: what it holds and what it has
    // not taken yet is not written.
    AlertStorageLine(
        "Character saves: the save thread has not ended after %d s; the last save of %zu "
        "character(s) is not written to %s",
        static_cast<int>(kSaveThreadJoinLimit.count()),
        saveThread_->HeldCharacters() + queue_.QueuedCharacterRecords(), store_.Where().c_str());
  }
}

bool HiveCharacterStorage::FlushAndWait(std::chrono::milliseconds limit) {
  queue_.Flush();
  // Without a save thread this is false even when nothing is queued, as nobody could acknowledge.
  return saveThread_ && saveThread_->WaitForAcknowledged(limit);
}

void HiveCharacterStorage::ExportTypes(std::vector<uint8_t> payload) {
  // The uid is empty because the types belong to no player.
  queue_.Append(CharacterRecord{character_kind::kTypes, "", std::move(payload)});
}

bool HiveCharacterStorage::ConnectionsEnabled() {
  return !settings_.connectionsEnabled || settings_.connectionsEnabled();
}

bool HiveCharacterStorage::IsPendingRequest() {
  return saveThread_ ? saveThread_->IsPendingRequest() : queue_.HasUnacknowledged();
}

void HiveCharacterStorage::RequestCharacter(const std::string& uid, const LoadStarter& start) {
  start("get", uid);
}

std::unique_ptr<CharacterLoadRequest> HiveCharacterStorage::StartLoad(
    const std::string&, const std::string& uid, const std::string& playerName) {
  // The load gets the store and a bare pointer to the save thread, null if there is none, so it
  // must end before this storage does.
  auto load = std::make_unique<CharacterLoadThread>(store_, saveThread_.get(), uid, playerName);
  // The load object is returned even if its thread did not start, so callers cannot take null as
  // the sign of failure.
  if (!load->Start()) LogWithFlags(3, "dbServerLoadCharacter: cannot start the load of %s", uid.c_str());
  return load;
}

ValuePackBuffer& HiveCharacterStorage::Scratch() {
  // Kept between records, so writing one allocates nothing once it has
  // grown to a character's size.
  if (scratch_.Capacity() == 0) scratch_.Init(kScratchStartBytes);
  // Size and position both go back to zero, or the next record would carry bytes of the last.
  // Callers must therefore copy a record out before another one is begun.
  scratch_.SetSize(0);
  scratch_.Seek(0, 0);
  return scratch_;
}

int32_t HiveCharacterStorage::FailedStatus(CharacterLoadRequest& request, int32_t status) {
  // The unchecked cast relies on both callers having tested the type already. The status goes back
  // unchanged, so a 404 reaches the poller as 404 and not as kFailed.
  const auto& load = static_cast<CharacterLoadThread&>(request);
  LogWithFlags(3, "dbServerLoadCharacter: Player %d HTTP Error %d HTTP Result: %s", load.player,
               status, load.Answer().errorText.c_str());
  return status;
}

int32_t HiveCharacterStorage::PollCharacterInfo(CharacterLoadRequest& request, const std::string&,
                                                CharacterAnswer& answer) {
  auto* load = dynamic_cast<CharacterLoadThread*>(&request);
  if (load == nullptr) return character_poll::kFailed;
  // The order of the two tests matters: once the thread has ended, Done is final. Asked the other
  // way round, a load finishing between the tests would look like one that never ran.
  if (load->HasThreadEnded() && !load->Done()) {
    LogWithFlags(3, "dbServerLoadCharacter: Player %d load did not run", load->player);
    return character_poll::kFailed;
  }
  if (!load->Done()) return character_poll::kPending;
  if (load->Answer().status >= 400) return FailedStatus(*load, load->Answer().status);
  const CharacterAnswerRead read = ReadCharacterAnswer(load->Answer().bytes, answer);
  if (read.result == character_poll::kFailed) {
    LogWithFlags(3, "dbServerLoadCharacter: Player %d: %s", load->player, read.failure.c_str());
    return read.result;
  }
  // An existing character is logged by LoadCharacter instead, once it has been created.
  if (read.result == character_poll::kReady && answer.newCharacter) {
    LogCharacterLoad("<LOAD NEW CHAR>:", *load, answer.backendPlayerId);
  }
  // LoadCharacter does not decode the answer again but relies on these two fields, so a poll has
  // to succeed before it is called.
  load->read = answer;
  load->stateOffset = read.stateOffset;
  return read.result;
}

int32_t HiveCharacterStorage::LoadCharacter(CharacterLoadRequest* request, const std::string&,
                                            NetworkId& character) {
  // A new character is made by the mission once it enters.
  if (request == nullptr) return character_poll::kReady;
  auto* load = dynamic_cast<CharacterLoadThread*>(request);
  if (load == nullptr) return character_poll::kFailed;
  if (!load->Done()) return character_poll::kPending;
  if (load->Answer().status >= 400) return FailedStatus(*load, load->Answer().status);
  const std::vector<uint8_t>& bytes = load->Answer().bytes;
  // A subspan starting past the end is undefined, so the offset is capped: 120 in an answer of 100
  // bytes becomes 100 and gives an empty state.
  const size_t offset = std::min(load->stateOffset, bytes.size());
  std::string failureLine;
  const int32_t result = World().CreateCharacter(
      load->read, std::span<const uint8_t>(bytes).subspan(offset), load->player, character,
      failureLine);
  // Whatever the world answers other than ready ends the load as failed.
  if (result != character_poll::kReady) {
    LogWithFlags(3, "%s", failureLine.c_str());
    return character_poll::kFailed;
  }
  LogCharacterLoad("<LOAD EXISTING CHAR>:", *load, 0);
  return result;
}

bool HiveCharacterStorage::StoreDeadCharacter(const NetworkId& person, const std::string& uid) {
  // Creator and id together make the key, so equal ids from two creators stay apart.
  const std::pair<int32_t, int64_t> key{person.creator, person.id};
  // Held from the look-up to the insert, so two dead stores of one person cannot both pass the
  // test; it also guards the scratch buffer.
  const std::lock_guard hold(queue_.Lock());
  if (storedDead_.count(key) != 0) return false;
  ValuePackWriter writer(Scratch());
  if (!World().WriteDead(person, writer) || writer.Failed()) return false;
  queue_.Append(CharacterRecord{character_kind::kDead, uid,
                                {writer.Data(), writer.Data() + writer.Size()}});
  queue_.Flush();
  // Marked only after the record was queued, so a failed write can be tried again.
  storedDead_.insert(key);
  return true;
}

bool HiveCharacterStorage::StoreAliveCharacter(const NetworkId& person, const std::string& uid) {
  const std::lock_guard hold(queue_.Lock());
  ValuePackWriter writer(Scratch());
  const int32_t queueTime = settings_.queueTimeSameServer ? settings_.queueTimeSameServer() : 0;
  // A record the world refused or the writer could not complete is never queued; what is left in
  // the scratch buffer is cleared by the next store.
  if (!World().WriteAlive(person, queueTime, writer) || writer.Failed()) return false;
  queue_.Append(CharacterRecord{character_kind::kAlive, uid,
                                {writer.Data(), writer.Data() + writer.Size()}});
  return true;
}

bool HiveCharacterStorage::StoreAliveCharacter(const Entity& person) {
  NetworkId id;
  std::string uid;
  // The id and uid are used only if Identify succeeded; otherwise the result is false and nothing
  // is queued.
  return World().Identify(person, id, uid) && StoreAliveCharacter(id, uid);
}

bool HiveCharacterStorage::StoreDeadCharacter(const Entity& person) {
  NetworkId id;
  std::string uid;
  return World().Identify(person, id, uid) && StoreDeadCharacter(id, uid);
}

float HiveCharacterStorage::QueueTimeSameServer() {
  return static_cast<float>(settings_.queueTimeSameServer ? settings_.queueTimeSameServer() : 0);
}
