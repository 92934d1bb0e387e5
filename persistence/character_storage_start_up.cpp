/*
 * Builds the one character storage of the process and decides where its records go. Files() stands
 * in front of two stores: calls go to the REST back end once UseBackEnd has installed it, and
 * otherwise to a SQLite file opened on first need. The outbox is opened with that file and stays
 * local in both cases. Ready is false until UseLocal or UseBackEnd has been called, which holds
 * the save thread back. The instance id has to be configured before the first call that opens the
 * file.
 */
#include "persistence/character_storage_start_up.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/log_with_flags.h"
#include "network/manager/network_manager.h"
#include "network/server/economy_settings.h"
#include "network/server/network_server.h"
#include "network/server/server_records.h"
#include "persistence/hive_character_storage.h"
#include "persistence/rest_character_store.h"
#include "persistence/sqlite_character_store.h"
#include "persistence/world_character_records.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

// The disk path of the characters' file, its folder made; empty when the
// path is refused.
std::string PrepareDiskPath() {
  const int32_t instanceId = TheEconomySettings().instanceId.value_or(-1);
  const std::optional<std::string> folder =
      platform::DiskPaths().Resolve("storage_" + std::to_string(instanceId) + "\\");
  if (!folder || !platform::CreateFolderPath(*folder)) return {};
  const std::optional<std::string> file =
      platform::DiskPaths().Resolve(CharacterStoragePath(instanceId));
  return file ? *file : std::string{};
}

// Opens the file the first time a store, a load or the save thread needs
// it, once the server's configuration named the instance.
class LocalCharacterFiles final : public ICharacterStore {
 public:
  CharacterLoadAnswer Load(const std::string& uid) override {
    if (ICharacterStore* store = Active()) return store->Load(uid);
    // A load counts as answered below status 400, so 500 with the reason kept from opening marks
    // it as failed.
    return {500, failure_, {}};
  }
  bool Commit(const CharacterBatch& batch, std::string& errorText) override {
    if (ICharacterStore* store = Active()) return store->Commit(batch, errorText);
    errorText = failure_;
    return false;
  }
  bool Ready() override { return chosen_.load(std::memory_order_acquire); }
  std::string Where() override {
    if (ICharacterStore* store = Active()) return store->Where();
    return "the characters' file";
  }
  // Set once: threads may already be inside it when another call comes.
  void UseBackEnd(std::unique_ptr<RestCharacterStore> backEnd) {
    const std::lock_guard hold(backEndMutex_);
    // A second back end is dropped here. Replacing the first would destroy a store that another
    // thread may be using through the plain pointer in backEnd_.
    if (backEndOwner_) return;
    backEndOwner_ = std::move(backEnd);
    backEnd_.store(backEndOwner_.get(), std::memory_order_release);
    // Published after the pointer: a thread that sees Ready turn true through this store also sees
    // the back end. The other way round, its first commit could land in the local file.
    chosen_.store(true, std::memory_order_release);
  }
  // The economy runs offline: the local file keeps the characters.
  void UseLocal() { chosen_.store(true, std::memory_order_release); }
  // Empty when the file opened and is whole, else why not.
  std::string OpenFailure() { return Open() != nullptr ? std::string{} : failure_; }
  CharacterOutbox* Outbox() {
    // Opened even when a back end is in use, because the outbox is made together with the file.
    // The result is not needed: if the file failed, outbox_ is still null.
    Open();
    return outbox_ && outbox_->Valid() ? outbox_.get() : nullptr;
  }

 private:
  ICharacterStore* Open() {
    // The path and the outcome are settled by the first caller, while others wait for it. An
    // attempt that ends in failure_ is not repeated, so later calls get the same null and the same
    // text.
    std::call_once(opened_, [this] {
      const std::string path = PrepareDiskPath();
      if (path.empty()) {
        failure_ = "\"" + CharacterStoragePath(TheEconomySettings().instanceId.value_or(-1)) +
                   "\": the file cannot be made in the storage folder";
        return;
      }
      store_ = std::make_unique<SqliteCharacterStore>(path);
      if (!store_->Valid()) {
        // Nothing else opens a file the store refused: it stays as found.
        failure_ = store_->Error();
        return;
      }
      outbox_ = std::make_unique<CharacterOutbox>(path);
      // A bad outbox is logged and leaves the store usable; Outbox() then returns null and unsent
      // saves are held in memory alone.
      if (!outbox_->Valid()) LogWithFlags(3, "Character outbox: %s", outbox_->Error().c_str());
    });
    return store_ && store_->Valid() ? store_.get() : nullptr;
  }

  ICharacterStore* Active() {
    if (ICharacterStore* backEnd = backEnd_.load(std::memory_order_acquire)) return backEnd;
    return Open();
  }

  std::mutex backEndMutex_;
  std::unique_ptr<RestCharacterStore> backEndOwner_;
  std::atomic<RestCharacterStore*> backEnd_{nullptr};
  std::atomic<bool> chosen_{false};
  std::once_flag opened_;
  std::unique_ptr<SqliteCharacterStore> store_;
  std::unique_ptr<CharacterOutbox> outbox_;
  std::string failure_;
};

// The uid of the player whose person this is.
bool UidOfPerson(const NetworkId& person, std::string& uid) {
  auto* const server = static_cast<NetworkServer*>(GetNetworkManager().Server());
  if (server == nullptr) return false;
  for (const PlayerIdentity& identity : server->Identities()) {
    const NetworkPlayerInfo* const record = server->FindPlayerInfo(identity.dpnid);
    if (record != nullptr && record->person == person) {
      uid = identity.id.CStr();
      return true;
    }
  }
  return false;
}

void RunSavePlayerJob() {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return;
  if (EconomyJob* job = economy->Jobs().Find(CentralEconomy::kSavePlayerJob)) job->Run();
}

LocalCharacterFiles& Files() {
  static LocalCharacterFiles files;
  return files;
}

HiveCharacterSettings ServerSettings(LocalCharacterFiles& files) {
  HiveCharacterSettings settings;
  // The settings are read at each call, not copied here, so values configured after the storage
  // was built still count.
  settings.connectionsEnabled = [] { return TheEconomySettings().playerConnectEnabled; };
  settings.queueTimeSameServer = [] {
    return GetCentralEconomySettings().queueTimeSameServerSeconds;
  };
  settings.savePlayers = &RunSavePlayerJob;
  settings.openStore = [&files] { return files.OpenFailure(); };
  settings.openOutbox = [&files] { return files.Outbox(); };
  return settings;
}

}  // namespace

std::string CharacterStoragePath(int32_t instanceId) {
  return "storage_" + std::to_string(instanceId) + "\\characters.sqlite";
}


HiveCharacterStorage& TheCharacterStorage() {
  // Files() is completed while this object's arguments are evaluated, so it is destroyed after the
  // storage, which refers to it.
  static HiveCharacterStorage storage(Files(), ServerSettings(Files()));
  return storage;
}

IStorageBackend& InstallCharacterStorage() {
  // Static, so that the address handed to InstallCharacterWorld stays valid after this function
  // returns.
  static WorldCharacterRecords records({}, &UidOfPerson);
  InstallCharacterWorld(&records);
  GetNetworkManager().SetStorageLock(&TheCharacterStorage());
  return TheCharacterStorage();
}

void UseLocalCharacterStore() { Files().UseLocal(); }

void UseBackEndCharacterStore(HiveRestClient client,
                              std::function<HiveRequestSettings()> settings) {
  Files().UseBackEnd(std::make_unique<RestCharacterStore>(std::move(client), std::move(settings)));
}
