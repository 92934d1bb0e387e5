#pragma once
// The server's part for the login and respawn queues: the queue itself,
// the server's steps it takes for each player (records, character
// requests, start points, the first network objects, the preload and the
// character scripts), the players' storage requests, and the queue's
// place in the frame and the dispatcher.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "network/server/login_queue.h"

class CharacterLoadRequest;
class NetworkServer;
class ServerMessageTable;
struct CreatedPlayer;

namespace login_queue_drop {
inline constexpr const char* kOtherPlayer = "login queue answer for another player";
inline constexpr const char* kWrongState = "login queue answer out of turn";
inline constexpr const char* kBadChoice = "preload answer with a choice out of range";
inline constexpr const char* kRespawnRefused = "respawn request refused";
}  // namespace login_queue_drop

class ServerLoginQueue final : public ILoginQueueHost {
 public:
  // The largest top, bottom, shoe or character-type index a new character
  // may choose.
  static constexpr int32_t kMaxCharacterChoice = 1023;

  explicit ServerLoginQueue(NetworkServer& server);
  ~ServerLoginQueue() override;
  ServerLoginQueue(const ServerLoginQueue&) = delete;
  ServerLoginQueue& operator=(const ServerLoginQueue&) = delete;

  // Puts this part's steps into the server's frame hooks: the session's new
  // players join the queue, whose pass runs in the frame's queue step.
  void InstallHooks();

  LoginQueue& Queue() { return queue_; }

  // The storage back end started the load of a uid's character.
  void RequestCharacterLoad(const std::string& path, const std::string& uid);
  // 216: a player asks for a new character.
  void OnRespawnRequest(int32_t player);
  // The client reached PLAYER ASSIGNED.
  void OnPlayerAssigned(int32_t player);
  // The dispatcher's rows, after the sender checks.
  void OnWaitDone(int32_t from, int32_t dpid);
  void OnPreloadCamDone(int32_t from, int32_t dpid, const NewCharacterChoice& choice);

  // The join-in-progress state a player gets with its first network
  // objects; empty sends nothing.
  void SetInitialStateSender(std::function<void(int32_t player)> send) {
    initialStateSender_ = std::move(send);
  }
  // Whether an `onPlayerConnecting` statement is registered.
  void SetConnectingStatements(bool registered) { connectingStatements_ = registered; }
  bool HasStorageRequest(int32_t player) const { return requests_.count(player) != 0; }

  // ILoginQueueHost.
  uint64_t NowUs() override;
  int32_t MaxPlayers() override;
  int32_t PlayerCount() override;
  int32_t ClientState(int32_t player) override;
  bool QueuedPlayerAlive(int32_t player, uint64_t& lastAlive) override;
  void SendQueuePosition(int32_t player, int32_t position) override;
  void SetQueueFull(bool full) override;
  void RepublishServerRules() override;
  void CreatePlayer(const LoginQueueEntry& entry) override;
  bool HasConnectingStatements() override { return connectingStatements_; }
  int32_t IsPlayerDisconnecting(int32_t player) override;
  bool OnPlayerConnected(int32_t player) override;
  void SendMissionFile(int32_t player) override;
  int32_t PollCharacterInfo(LoginQueueEntry& entry) override;
  void ChooseSpawnPoint(LoginQueueEntry& entry) override;
  void CreateNetworkObjects(int32_t player) override;
  void SendPreloadCam(const LoginQueueEntry& entry) override;
  int32_t LoadCharacter(LoginQueueEntry& entry) override;
  bool RunClientReady(int32_t player) override;
  bool RunNewCharacterScript(const LoginQueueEntry& entry,
                             const NewCharacterChoice& choice) override;
  void SetPlayerInGame(int32_t player) override;
  void Kick(int32_t player) override;
  void DropStorageRequest(int32_t player) override;
  float LogoutWaitSeconds(int32_t player) override;

 private:
  // At most one line a player in this time; every refusal is counted.
  static constexpr uint64_t kRespawnRefusalLineUs = 10'000'000;
  void RefuseRespawn(int32_t player, const std::string& name, const char* reason);

  NetworkServer& server_;
  LoginQueue queue_;
  std::function<void(const CreatedPlayer&)> createRecord_;
  std::function<void(int32_t)> initialStateSender_;
  bool connectingStatements_ = false;
  std::map<int32_t, std::unique_ptr<CharacterLoadRequest>> requests_;
  // The players told to wait on the storage or on an earlier session's
  // logout, until that wait ends.
  std::set<int32_t> waitingOnStorage_;
  std::set<int32_t> waitingOnLogout_;
  // When each player's last respawn refusal was written.
  std::map<int32_t, uint64_t> respawnRefusalLines_;
};

// This part's rows in the server's dispatcher table.
void AddLoginQueueServerMessageRows(ServerMessageTable& table);
