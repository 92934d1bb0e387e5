#pragma once
// The storage back end as the login queue and the character saves see it:
// whether players may connect yet, the character request of a joining
// player, the creation of the character entity from what was loaded, and
// the stores of a departing character. Until the real back end exists the
// stand-in below admits everyone and makes every character new.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "network/messages/network_id.h"

// One player's character load request; dropping it releases the request.
class CharacterLoadRequest {
 public:
  virtual ~CharacterLoadRequest() = default;
  // The requesting player's network id, for the back end's log lines.
  int32_t player = 0;
};

// What the back end's answer to a character request writes.
struct CharacterAnswer {
  // An existing character.
  Vector3 startPosition{0.0f, 0.0f, 0.0f};
  Vector3 startDirection{0.0f, 0.0f, 0.0f};
  Vector3 thirdVector{0.0f, 0.0f, 0.0f};
  std::string text;
  // A new character.
  bool newCharacter = false;
  int32_t queueTime = 0;
  int32_t backendPlayerId = 0;
  int32_t thirdNumber = 0;
  // The wait the back end asks for (answer 1).
  int32_t wait = 0;
};

namespace character_poll {
inline constexpr int32_t kReady = 0;
inline constexpr int32_t kWait = 1;
inline constexpr int32_t kPending = 2;
// 3 and above: failure; the back end's own codes start at 400.
inline constexpr int32_t kFailed = 3;
}  // namespace character_poll

class IStorageBackend {
 public:
  virtual ~IStorageBackend() = default;
  // Whether the back end's start-up has finished and players may join.
  virtual bool ConnectionsEnabled() = 0;
  // Whether the back end still has queued requests.
  virtual bool IsPendingRequest() = 0;
  // Asks for the uid's character; the back end answers by calling `start`
  // with the request path it built (at once or later).
  using LoadStarter = std::function<void(const std::string& path, const std::string& uid)>;
  virtual void RequestCharacter(const std::string& uid, const LoadStarter& start) = 0;
  // Starts the load request of a path.
  virtual std::unique_ptr<CharacterLoadRequest> StartLoad(const std::string& path,
                                                          const std::string& uid,
                                                          const std::string& playerName) = 0;
  // 2 while pending, 0 with a character, 1 to wait, the back end's code
  // (400 or more) on failure.
  virtual int32_t PollCharacterInfo(CharacterLoadRequest& request, const std::string& uid,
                                    CharacterAnswer& answer) = 0;
  // Creates the character entity: 0 or less when done (the entity's id
  // written), 1 or 2 while pending, 3 or more on failure.
  virtual int32_t LoadCharacter(CharacterLoadRequest* request, const std::string& uid,
                                NetworkId& character) = 0;
  virtual bool StoreDeadCharacter(const NetworkId& person, const std::string& uid) = 0;
  virtual bool StoreAliveCharacter(const NetworkId& person, const std::string& uid) = 0;
  // The logout wait of a disconnecting player in seconds.
  virtual float QueueTimeSameServer() = 0;
  // Appends the person's storage record, serialized, to `out`; false when
  // the person has none. The base knows no record.
  virtual bool SerializeCharacterRecord(const NetworkId& person, std::vector<uint8_t>& out);
  // What the back end's loader reports to a player entering the game; the
  // player is told only a positive value. The base has no loader: 0.
  virtual float JoinLoaderValue();
};

// Admits every player and answers every request at once with a new
// character (queue time 0); nothing is ever pending and loading a
// character is done at once.
IStorageBackend& StandInStorageBackend();
