#pragma once
// The calls the server makes on the game-server platform library, by the
// library's own names, and the answers it delivers from RunCallbacks. Only
// this interface touches the library, so the session logic runs over the
// offline stand-in in production and over a scripted fake in tests.

#include <cstdint>
#include <span>
#include <string>

// Callbacks 101, 102, 103 and 115 and the ticket answer 143, delivered
// inside RunCallbacks on the calling (main) thread.
class GameServerCallbacks {
 public:
  virtual ~GameServerCallbacks() = default;
  virtual void OnServersConnected() = 0;
  virtual void OnServerConnectFailure() = 0;
  virtual void OnServersDisconnected() = 0;
  virtual void OnPolicyResponse(bool secure) = 0;
  virtual void OnValidateAuthTicketResponse(uint64_t userId, int32_t response) = 0;
};

class GameServerApi {
 public:
  virtual ~GameServerApi() = default;

  // False when the library is not loaded at all: the server skips every
  // platform step, its registration included.
  virtual bool IsPresent() const = 0;
  virtual bool Init(uint32_t address, uint16_t platformPort, uint16_t gamePort, uint16_t queryPort,
                    int32_t mode, const std::string& version) = 0;
  // 0 while no pipe to the platform exists.
  virtual int32_t Pipe() const = 0;
  // Whether the game-server interface can be obtained (the set is filled on
  // first use).
  virtual bool HasGameServer() = 0;
  virtual void RunCallbacks(GameServerCallbacks& callbacks) = 0;
  virtual void Shutdown() = 0;

  virtual void SetDedicatedServer(bool dedicated) = 0;
  virtual void SetModDir(const std::string& folder) = 0;
  virtual void SetProduct(const std::string& product) = 0;
  virtual void SetGameDescription(const std::string& description) = 0;
  virtual void LogOnAnonymous() = 0;
  virtual void EnableHeartbeats(bool enabled) = 0;
  virtual void LogOff() = 0;

  virtual void SetMaxPlayerCount(int32_t count) = 0;
  virtual void SetPasswordProtected(bool protectedByPassword) = 0;
  virtual void SetServerName(const std::string& name) = 0;
  virtual void SetMapName(const std::string& name) = 0;
  virtual void SetKeyValue(const std::string& key, const std::string& value) = 0;
  virtual void SetGameTags(const std::string& tags) = 0;
  virtual void SetGameData(const std::string& data) = 0;
  virtual bool BUpdateUserData(uint64_t userId, const std::string& name, uint32_t score) = 0;

  // 0 when the platform takes the ticket for checking.
  virtual int32_t BeginAuthSession(std::span<const uint8_t> ticket, uint64_t userId) = 0;
  virtual void EndAuthSession(uint64_t userId) = 0;
};
