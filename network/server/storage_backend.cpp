#include "network/server/storage_backend.h"

#include "app/app_links.h"
#include "network/server/game_services.h"

namespace {

class StandInLoadRequest final : public CharacterLoadRequest {};

class StandInStorage final : public IStorageBackend {
 public:
  bool ConnectionsEnabled() override { return true; }
  bool IsPendingRequest() override { return false; }
  void RequestCharacter(const std::string& uid, const LoadStarter& start) override {
    ReportMissingStep("Load characters from storage (every character is new)");
    start(uid, uid);
  }
  std::unique_ptr<CharacterLoadRequest> StartLoad(const std::string&, const std::string&,
                                                  const std::string&) override {
    return std::make_unique<StandInLoadRequest>();
  }
  int32_t PollCharacterInfo(CharacterLoadRequest&, const std::string&,
                            CharacterAnswer& answer) override {
    answer.newCharacter = true;
    answer.queueTime = 0;
    return character_poll::kReady;
  }
  int32_t LoadCharacter(CharacterLoadRequest*, const std::string&, NetworkId&) override {
    return 0;
  }
  bool StoreDeadCharacter(const NetworkId&, const std::string&) override {
    ReportMissingStep("Store characters");
    return true;
  }
  bool StoreAliveCharacter(const NetworkId&, const std::string&) override {
    ReportMissingStep("Store characters");
    return true;
  }
  float QueueTimeSameServer() override { return 30.0f; }
};

}  // namespace

bool IStorageBackend::SerializeCharacterRecord(const NetworkId&, std::vector<uint8_t>&) {
  ReportMissingStep("Read a person's storage record");
  return false;
}

float IStorageBackend::JoinLoaderValue() {
  return 0.0f;
}

IStorageBackend& StandInStorageBackend() {
  static StandInStorage storage;
  return storage;
}

IStorageBackend& ServerGameServices::Storage() const {
  return storage ? *storage : StandInStorageBackend();
}
