#pragma once
// The server's part for client requests, damage reports and networked input
// replay, made with the server's own player and joined to the server's
// frame hooks and dispatcher rows. Every request a remote player sends acts
// only through that player's own person or the vehicle it drives; what
// passes the checks goes on to the server's own client, which carries it
// out.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "network/manager/manager_forwarding.h"
#include "network/manager/network_input.h"
#include "network/messages/network_id.h"
#include "network/server/fired_shot_stamps.h"
#include "network/server/inventory_access.h"
#include "network/server/refusal_lines.h"
#include "network/server/request_rate_limit.h"
#include "network/server/shot_authority.h"

class NetworkMessage;
class NetworkServer;
class ServerMessageTable;

// The counted reasons of the requests this part drops.
namespace request_drop {
inline constexpr const char* kRate = "request rate";
inline constexpr const char* kRefused = "request refused";
inline constexpr const char* kNotCarriedOut = "request not carried out";
inline constexpr const char* kUnreadable = "unreadable request";
inline constexpr const char* kNameTooLong = "request name too long";
// A client's cartridge list for a magazine: the server moves rounds only
// between its own lists, in the magazine actions it performs.
inline constexpr const char* kClientCartridges = "client cartridge list";
// An input batch of more records than a client sends, refused whole.
inline constexpr const char* kTooManyRecords = "input records over 60";
inline constexpr const char* kAheadOfClock = "input ahead of server clock";
// An input batch naming a step far beyond the server's clock, refused
// whole at receipt.
inline constexpr const char* kFarAhead = "input far ahead of server clock";
inline constexpr const char* kFrameCap = "input messages over frame cap";
inline constexpr const char* kActionRefused = "action refused";
// A replayed vehicle action the vehicle did not offer the player's person,
// or one after the first of an input step.
inline constexpr const char* kVehicleActionRefused = "vehicle action refused";
inline constexpr const char* kActionRate = "action request rate";
// A recipe the server does not know, items gone or its condition failing.
inline constexpr const char* kRecipeNotRun = "recipe not run";
// Play requests: over 10 a second, an action the character does not know,
// a context kind a client may not ask for, a character not alive, or no
// character that plays actions.
inline constexpr const char* kPlayRate = "play request rate";
inline constexpr const char* kPlayUnknownAction = "play request of unknown action";
inline constexpr const char* kPlayFunction = "play request of refused kind";
inline constexpr const char* kPlayNotAlive = "play request of character not alive";
inline constexpr const char* kPlayNoCharacter = "play request without character";
// Shots: a character whose input the server replays fires from that input
// only; a vehicle's weapon is fired only by the sender's own person; a
// second early request while one waits for its muzzle; a direction that
// is not a unit vector; a muzzle not ready in time.
inline constexpr const char* kShotOfReplayedCharacter = "shot of input-replayed character";
inline constexpr const char* kShotForAnotherGunner = "shot for another gunner";
inline constexpr const char* kShotAlreadyHeld = "shot while one is held";
inline constexpr const char* kShotDirection = "shot direction not unit";
inline constexpr const char* kShotHeldTooLong = "shot held too long";
// A client's report of its bullet's hit: the server's own bullets deal
// the damage.
inline constexpr const char* kClientHitReport = "client hit report";
// A client's report of an explosion: the server makes every explosion.
inline constexpr const char* kClientExplosionReport = "client explosion report";
}  // namespace request_drop

class ServerRequests final : public IServerPlayerQueries {
 public:
  static constexpr double kRequestsPerSecond = 30.0;
  static constexpr double kRequestBurst = 60.0;
  // Input messages replayed per player and frame; each repeats every
  // unacknowledged record, so the newest carry everything.
  static constexpr size_t kInputMessagesPerFrame = 2;
  static constexpr size_t kMaxNameLength = 64;
  // Entity action requests per player and second, within the request rate.
  static constexpr double kActionsPerSecond = 10.0;
  // A shot's direction must be a unit vector within this.
  static constexpr float kShotDirectionTolerance = 0.01f;
  // A held shot is given up this long after its muzzle should have been
  // ready (the game steps its countdown in whole frames).
  static constexpr uint32_t kHeldShotSlackMs = 50;
  // How far behind the states it receives a client shows the other
  // characters: its least playback delay, 1.5 updates at 30 a second.
  static constexpr int32_t kViewInterpolationDelayMs = 50;

  explicit ServerRequests(NetworkServer& server);
  ~ServerRequests() override;
  ServerRequests(const ServerRequests&) = delete;
  ServerRequests& operator=(const ServerRequests&) = delete;

  // Puts this part's steps into the server's frame hooks.
  void InstallHooks();

  void OnMessage(int32_t from, NetworkMessage& message, int32_t type);
  // Replays the input messages that arrived in this frame's receive step.
  void ReplayInput();
  // Sends each player whose cursor actions changed its new lists.
  void SendCursorOutputs();

  // The answers about players the network manager forwards.
  Vector3 PlayerPosition(int32_t player) override;
  NetworkId PlayerPersonId(int32_t player) override { return PersonOf(player); }
  NetworkId PlayerCursorObject(int32_t player) override;
  int32_t PlayerCursorComponent(int32_t player) override;
  std::vector<PlayerEntry> PlayerList(bool onlyPlaying) override;
  int32_t ObjectOwner(const NetworkId& object) override;
  int32_t RecordedOwner(const NetworkId& object) override;
  bool RecordOwner(const NetworkId& object, int32_t player) override;
  int32_t MaxPlayers() override;
  bool IsPlayerPlaying(const NetworkId& person) override;
  void FlagPlayerForResend(int32_t player) override;
  void SetPlayerPosition(int32_t player, const Vector3& position) override;
  InputInterface& PlayerInput(int32_t player) override;
  bool ForceSameBuild() override;
  void SendServerState(int32_t player, int32_t priority, float timeout,
                       const std::string& text) override;
  bool SendStatusChat(int32_t player, const std::string& text, const std::string& color) override;
  // The further operations (server_forwarded_operations.cpp).
  void SelectPlayer(int32_t player, const NetworkId& person) override;
  int32_t SendSelectPlayer(int32_t player, const NetworkId& person,
                           const Vector3& position) override;
  std::string ServerStateText(int32_t state) override;
  int32_t SendToPlayer(int32_t player, NetworkMessage& message, int32_t type, int32_t flags) override;
  void SendObjectMessageNow(int32_t player, NetworkObject& object) override;
  int32_t SendSpawnForPlayer(int32_t player, const std::string& code,
                             std::span<const uint8_t> value) override;
  int32_t SendUseItem(const NetworkId& item, const NetworkId& target) override;
  int32_t SendStartPreciseGetOutAction(const NetworkId& person) override;
  void UpdateObjectInfo(const NetworkId& topmost) override;
  void AddToFrameList(const NetworkId& object) override;
  void OnPlayerConnecting(const std::string& code) override;
  bool OnDisconnectFinished(const NetworkId& character, const std::string& uid) override;
  void RequestCharacterLoad(const std::string& path, const std::string& uid) override;
  void SetEstimatedTimeLeft(int64_t endTimeMs) override;
  void DestroyAllObjects() override;
  void LoadWorldDate(const std::string& text) override;
  std::string SaveWorldDate() override;
  uint32_t TransportQuery() override;
  void ReportPlayerToAntiCheat(int32_t player) override;

  const InventoryAccessChecks& Checks() const { return checks_; }
  const FiredShotStamps& Stamps() const { return stamps_; }
  // The player's networked input; null for a player that sent none.
  NetworkInputRemote* InputOf(int32_t player);
  // The owner of an object's record; the object layer answers. Empty or
  // none: the object counts as the server's own.
  std::function<std::optional<int32_t>(const NetworkId&)>& ObjectOwner() { return objectOwner_; }

 private:
  struct PlayerInputState {
    NetworkInputRemote input;
    NetworkCursorOutput cursor;
    std::deque<InputBatch> pending;
  };

  NetworkId PersonOf(int32_t player) const;
  void Refuse(int32_t from, const char* reason);
  // Counted under `counted`, and a line (limited per player) names the
  // player, the request, its object and `why`.
  void RefuseWithLine(int32_t from, const char* counted, int32_t type, const NetworkId& object,
                      const char* why);
  // Refused under request_drop::kRefused, the line naming the request's
  // main object.
  void RefuseRequest(int32_t from, NetworkMessage& message, int32_t type, const char* why);
  // Why an access check on the object failed for the sender: another
  // person keeps it, or it lies out of reach.
  const char* AccessRefusal(int32_t from, const NetworkId& object) const;
  // To the server's own client, which learns who asked.
  void ForwardToLocal(int32_t from, NetworkMessage& message, int32_t type);
  // The same for an inventory request, counted when it was not carried out.
  void ForwardItemRequest(int32_t from, NetworkMessage& message, int32_t type);
  void ForgetPlayer(int32_t player);

  // The row groups.
  void OnInput(int32_t from, NetworkMessage& message, int32_t type);
  void OnItemRequest(int32_t from, NetworkMessage& message, int32_t type);
  void OnShot(int32_t from, NetworkMessage& message, int32_t type);
  // Hands the shot to the game's checks; a held one waits in heldShots_.
  // The shot's stamp is recorded once the game made the shot.
  void JudgeShot(int32_t from, const ShotRequest& request, int32_t stamp, uint32_t firstArrival);
  void RetryHeldShots();
  // Seconds the sender's round trip varies by: its average over the least
  // seen so far.
  float RoundTripJitter(int32_t from);
  // How long before a message's arrival the sender saw the world it acted
  // in: its round trip and the interpolation delay; 0 for the server's own.
  int32_t ViewLagMs(int32_t from);
  void OnDamage(int32_t from, NetworkMessage& message, int32_t type);
  void OnWeaponAmmo(int32_t from, NetworkMessage& message, int32_t type);
  void OnPersonRequest(int32_t from, NetworkMessage& message, int32_t type);
  void OnInventoryMenu(int32_t from, NetworkMessage& message, int32_t type);
  // An entity's action the sender asks for its own person.
  void OnEntityActionRequest(int32_t from, const NetworkId& own, const char* text);
  void OnPlayRequest(int32_t from, const NetworkId& own, NetworkMessage& message, int32_t type);
  // Counted, and one report line per player and reason.
  void RefusePlayRequest(int32_t from, const char* reason);

  NetworkServer& server_;
  InventoryAccessChecks checks_;
  FiredShotStamps stamps_;
  RequestRateLimit rate_{kRequestsPerSecond, kRequestBurst};
  RequestRateLimit actionRate_{kActionsPerSecond, kActionsPerSecond};
  RequestRateLimit playRate_{kActionsPerSecond, kActionsPerSecond};
  // The play refusals already written, by player and reason.
  std::set<std::pair<int32_t, std::string>> playRefusalsReported_;
  RefusalLines refusalLines_;
  std::map<int32_t, PlayerInputState> inputs_;
  // What an unknown player's input answers: nothing pressed.
  NetworkInputRemote unknownPlayerInput_;
  std::function<std::optional<int32_t>(const NetworkId&)> objectOwner_;
  // One early shot per sender and muzzle waits for its muzzle.
  struct HeldShot {
    ShotRequest request;
    int32_t stamp = 0;
    uint32_t firstArrival = 0;
    uint32_t due = 0;
  };
  // By sender, the weapon's creator and id, and the muzzle.
  std::map<std::tuple<int32_t, int32_t, int64_t, int32_t>, HeldShot> heldShots_;
  std::map<int32_t, uint32_t> leastRoundTrip_;
};

// This part's rows in the server's dispatcher table.
void AddRequestsServerMessageRows(ServerMessageTable& table);
