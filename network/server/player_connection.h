#pragma once
// The life of a player on the server from the session's report of a new
// connection until its records are gone: the player record with its
// unique name and the welcome messages, the client-state changes, the
// acceptance of the identity, and the two-phase disconnect (the game
// scripts' logout wait, then the end of the disconnect) and the removal.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "network/messages/network_id.h"
#include "network/server/player_interfaces.h"

class IConnectionHost;
class NetworkPlayerInfo;
class PlayerIdentity;
class PlayerKicks;
class SessionLock;
class CustomFileDistribution;

// What the welcome messages carry besides the player's own record.
struct ConnectionSettings {
  bool dedicated = true;
  int32_t verifySignatures = 0;
  struct AcceptedKey {
    std::string name;
    std::vector<uint8_t> content;
  };
  std::vector<AcceptedKey> acceptedKeys;
  std::vector<std::string> additionalSignedFiles;
  // The `localClient` entries: "localhost" or dotted addresses.
  std::vector<std::string> localClients;
  bool hasMotd = false;
  std::string hostName;
  std::string shardId;
  bool vonDisabled = false;
  int32_t vonCodecQuality = 3;
};

// Server events the connection runs.
inline constexpr int32_t kOnUserConnectedEvent = 1;
inline constexpr int32_t kOnUserDisconnectedEvent = 2;
// Client-state reports dropped as they stand.
namespace client_state_drop {
inline constexpr const char* kEarlyPlaying = "early PLAYING";
inline constexpr const char* kIllegal = "illegal client state";
inline constexpr const char* kNotFromServer = "player client state not from the server's client";
}  // namespace client_state_drop

// The players whose disconnect has begun and not ended yet, by uid. While
// a uid is here a new login with it waits, so every entry must end: the
// game scripts end it (`endDisconnectPlayer`) when a mission handles
// `onPlayerDisconnected`; without such a handler it ends by itself once
// the character's save reached the store, and in either case no later
// than its limit.
struct DisconnectingPlayer {
  NetworkId character;
  // The player's name, for the lines about it.
  std::string name;
  // The end of the disconnect saves the character again.
  bool saveAgain = false;
  // A script handler was told of the disconnect and is to end it.
  bool scripted = false;
  // Milliseconds of the host's clock at which the disconnect began.
  uint64_t beganMs = 0;
  // Milliseconds of the host's clock at which the disconnect is ended
  // whatever it waits for.
  uint64_t limitMs = 0;
};

class DisconnectingPlayers {
 public:
  // How long a script handler may take past the logout wait it was given
  // before the server ends the disconnect: its own count-down of that wait
  // would otherwise race the server's.
  static constexpr uint64_t kScriptGraceMs = 10000;

  // Enters the uid; an entry already there stays unchanged.
  void Begin(const std::string& uid, DisconnectingPlayer player);
  bool Contains(const std::string& uid) const { return players_.count(uid) != 0; }
  // Null when the uid is not disconnecting.
  const DisconnectingPlayer* Find(const std::string& uid) const;
  DisconnectingPlayer* Find(const std::string& uid);
  void Erase(const std::string& uid) { players_.erase(uid); }
  size_t Size() const { return players_.size(); }

  // The uids whose disconnect is to end now, in uid order: past their
  // limit, or, without a script handler, with no character save pending.
  std::vector<std::string> Due(uint64_t nowMs, bool savesPending) const;

 private:
  std::map<std::string, DisconnectingPlayer> players_;
};

class PlayerConnections {
 public:
  PlayerConnections(IConnectionHost& host, ConnectionSettings settings, SessionLock& lock,
                    PlayerKicks& kicks, CustomFileDistribution& files, PlayerServices services);

  // A connection the login queue takes in: refused with session code 7
  // while the session is locked.
  void CreatePlayer(int32_t player, uint8_t flags, const std::string& name, uint32_t address);
  // Creates the record and welcomes the player; the existing record when
  // there is one. `address` in host byte order.
  NetworkPlayerInfo* CreatePlayerInfo(int32_t player, uint8_t flags, const std::string& name,
                                      uint32_t address);

  void SetPlayerClientState(int32_t player, int32_t state);
  // A client's own report of its state (remote clients only along the
  // legal transitions).
  void OnClientStateChanged(int32_t player, int32_t state);
  // The server's client tells another player's state.
  void OnPlayerClientState(int32_t from, int32_t player, int32_t state);

  // Accepts an identity whose files are out and whose platform check passed.
  void AddIdentity(const PlayerIdentity& identity);

  // First phase of a disconnect; false when there is nothing to wait for.
  bool OnPlayerDisconnected(int32_t player);
  // Second phase: `endDisconnectPlayer` from the game scripts, or the
  // server's own end below.
  bool OnDisconnectFinished(const NetworkId& character, const std::string& uid);
  // Ends the disconnects that are due (see DisconnectingPlayers); a
  // script handler that let its limit pass is named in a warning.
  void FinishDueDisconnects();
  // Removes a player; `dropSessionPlayer` also drops it from the session.
  void DisconnectPlayer(int32_t player, bool dropSessionPlayer);
  // Uids whose disconnect has not ended.
  const DisconnectingPlayers& Disconnecting() const { return disconnecting_; }

 private:
  // PlayerClientState to every other player past CREATED.
  void TellOthersOfState(int32_t player, int32_t state);
  void ApplyClientState(NetworkPlayerInfo& record, int32_t state);
  void SendWelcome(NetworkPlayerInfo& record);

  IConnectionHost& host_;
  ConnectionSettings settings_;
  SessionLock& lock_;
  PlayerKicks& kicks_;
  CustomFileDistribution& files_;
  PlayerServices services_;
  DisconnectingPlayers disconnecting_;
};

// Whether a `localClient` entry names the address (host byte order).
bool MatchesLocalClient(const std::string& entry, uint32_t address);
