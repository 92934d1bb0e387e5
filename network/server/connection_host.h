#pragma once
// What the player-connection parts of the server (kicks, bans, logins,
// custom files, the player commands) need of the server around them. The
// network server implements it; tests put a recording one in its place.

#include <cstdint>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "network/messages/network_id.h"

class NetworkMessage;
class NetworkPlayerInfo;
class NetworkSimpleObject;
class PlayerIdentity;

class IConnectionHost {
 public:
  virtual ~IConnectionHost() = default;

  // Builds the body's message and sends it (flags of the component's
  // send); -1 when nothing was sent.
  virtual int32_t SendBody(int32_t player, NetworkSimpleObject& body, int32_t flags) = 0;

  virtual std::vector<Ref<NetworkPlayerInfo>>& PlayerRecords() = 0;
  virtual std::vector<PlayerIdentity>& Identities() = 0;

  // Counts a message of the player that was dropped, under its reason.
  virtual void CountDrop(int32_t player, const char* reason) = 0;
  // What a player gets once its login was taken: the server time and the
  // administrator state.
  virtual void SendLoginAnswers(int32_t player) = 0;

  // The session drops (or refuses) the player with a session code.
  virtual void SessionKickOff(int32_t player, int32_t code, const std::string& text) = 0;
  // The session's own lock and flags, and the session description.
  virtual void SessionSetLocked(bool locked) = 0;
  virtual void ForceSessionInfoUpdate() = 0;

  // A system-channel chat line: printed on the console when `console`,
  // added to the server's own chat list, and sent to the players but the
  // one excepted (0: none; a kicked player does not hear its own notice).
  virtual void SystemChat(const std::string& text, bool console, int32_t exceptPlayer) = 0;
  // The string table's text of the key; empty when no table holds it.
  virtual std::string LocalizedText(const char* key) = 0;

  // The bandwidth estimate for a player in bytes per second, given how
  // many players share the server's bandwidth.
  virtual int32_t EstimatePlayerBandwidth(int32_t player, int32_t sharing) = 0;
  // The game state of the server's own client.
  virtual int32_t LocalClientGameState() = 0;
  // The mean duration of the engine's last 8 frames in milliseconds.
  virtual float MeanFrameMs() = 0;

  // The description of one message type's format, to the player.
  virtual void SendMessageFormat(int32_t player, int32_t type) = 0;
  // Starts the channel key exchange with a remote player.
  virtual void StartKeyExchange(int32_t player) = 0;
  // The key-exchange messages (233, 234) of a remote player.
  virtual void HandleKeyMessage(int32_t player, NetworkMessage& message, int32_t type) = 0;
  // The object side of a departing player (its slot, its updates; the
  // character cleaned up when it owned it) and the server's own client
  // told to clean up.
  virtual void RemovePlayerSlot(int32_t player, const NetworkId& character) = 0;
  // Stores a departing player's character under the uid: true exactly when
  // it was stored as dead. The first phase of a disconnect passes
  // `aliveOnly` (a living character is stored as it is), its end does not.
  virtual bool SaveCharacter(const NetworkId& character, const std::string& uid, bool aliveOnly) = 0;
  // Whether character saves are still on their way to the store.
  virtual bool CharacterSavesPending() = 0;
  // The logout wait of a departing player with a living character, in
  // seconds (the economy's QueueTimeSameServer).
  virtual float LogoutWaitSeconds() = 0;
  // The session forgets the player: its queued messages and its entry.
  virtual void SessionDropPlayer(int32_t player) = 0;
  // A line on the server console.
  virtual void ConsoleLine(const std::string& text) = 0;
  // Runs a server event script (OnUserConnected 1, OnUserDisconnected 2)
  // with the player number.
  virtual void RunServerEvent(int32_t event, int32_t playerNumber) = 0;
  // The client reached LOGGED IN: the mission's header and parameters
  // (once the server has a mission) and, in a running game, the time
  // played so far.
  virtual void OnPlayerLoggedIn(int32_t) {}
  // The client reached PLAYER ASSIGNED: the login queue moves it on.
  virtual void OnPlayerAssigned(int32_t) {}
  // The client reported PLAYING: its playing-since time and the server
  // clock, taken as the client's own.
  virtual void OnPlayerPlaying(int32_t) {}
  virtual int32_t ServerState() = 0;
  // The next player number (a counter from 2); `Reset` returns it to 2.
  virtual int32_t TakePlayerNumber() = 0;
  virtual void ResetPlayerNumbers() = 0;

  // The world clock's second counter, and the tick clock in milliseconds.
  virtual uint32_t WorldSeconds() = 0;
  virtual uint64_t NowMs() = 0;
};

// Fills "%s", "%d", "%i" and "%u" of a (localized) format with the
// arguments in order, "%%" with '%'; anything else is copied. Missing
// arguments give empty texts, so that a table's text can never read past
// what was passed.
std::string FormatServerText(const std::string& format, const std::vector<std::string>& arguments);

// The player's record and identity in the host's lists; null for none.
NetworkPlayerInfo* FindPlayerRecord(IConnectionHost& host, int32_t player);
PlayerIdentity* FindPlayerIdentity(IConnectionHost& host, int32_t player);
// The string table's text of the key, or `fallback` when the data banks
// carry none.
std::string LocalizedTextOr(IConnectionHost& host, const char* key, const char* fallback);
