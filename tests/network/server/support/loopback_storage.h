#pragma once
// A storage back end for loopback tests: every uid holds a character that
// starts at (10, 0, 20), found at once; loading answers `nextCharacter`
// (counted up per load when `countCharacters` is set).

#include <memory>
#include <string>

#include "core/math/vector3.h"
#include "network/messages/network_id.h"
#include "network/server/storage_backend.h"

namespace vorn::test {

class LoopbackStorage final : public IStorageBackend {
 public:
  class Request final : public CharacterLoadRequest {};

  bool ConnectionsEnabled() override { return true; }
  bool IsPendingRequest() override { return false; }
  void RequestCharacter(const std::string& uid, const LoadStarter& start) override {
    start("get/" + uid, uid);
  }
  std::unique_ptr<CharacterLoadRequest> StartLoad(const std::string&, const std::string&,
                                                  const std::string&) override {
    return std::make_unique<Request>();
  }
  int32_t PollCharacterInfo(CharacterLoadRequest&, const std::string&,
                            CharacterAnswer& answer) override {
    answer.newCharacter = newCharacter;
    answer.startPosition = Vector3{10.0f, 0.0f, 20.0f};
    answer.thirdNumber = 5;
    answer.backendPlayerId = 4711;
    return 0;
  }
  int32_t LoadCharacter(CharacterLoadRequest*, const std::string&, NetworkId& character) override {
    character = nextCharacter;
    if (countCharacters) ++nextCharacter.id;
    // Done, in the back end's negative form.
    return -1;
  }
  bool StoreDeadCharacter(const NetworkId&, const std::string&) override { return true; }
  bool StoreAliveCharacter(const NetworkId&, const std::string&) override { return true; }
  float QueueTimeSameServer() override { return 30.0f; }
  float JoinLoaderValue() override { return loaderValue; }

  bool newCharacter = false;
  NetworkId nextCharacter{3, 77};
  bool countCharacters = false;
  float loaderValue = 0.0f;
};

}  // namespace vorn::test
