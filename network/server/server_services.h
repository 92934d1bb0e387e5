#pragma once
// The services the network server calls that other layers will provide:
// the game-server platform, the anti-cheat component and the server's own
// script interpreter. Until they exist, the stand-ins answer the neutral
// result and each writes one report line the first time it is used.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "network/server/platform_browser.h"
#include "network/server/platform_tickets.h"

class ServerRulesSource;

// How the server registers with the game-server platform: its bind address
// (host order), the configured ports, the transport's port, the server
// mode (2 authentication, 3 authentication and secure) and its version.
struct PlatformStart {
  uint32_t address = 0;
  int32_t platformPort = 8766;
  int32_t gamePort = 0;
  int32_t queryPort = 27016;
  int32_t mode = 3;
  std::string version;
  bool dedicated = false;
};

class IGamePlatform {
 public:
  virtual ~IGamePlatform() = default;
  // False when the platform's game-server interface is not available. The
  // server stays the platform's source of rules and console until it goes.
  virtual bool Init(const PlatformStart& start, ServerRulesSource& server) = 0;
  // Once per server frame, with the server's monotonic milliseconds.
  virtual void Simulate(uint64_t nowMs) {}
  // A player's identity was accepted: a server whose registration failed
  // tries again.
  virtual void PlayerIdentityAccepted() {}
  // Whether the platform vouches for a player's authentication ticket.
  virtual bool ApproveTicket(uint64_t playerId, const std::vector<uint8_t>& ticket) = 0;
  virtual void LogOff() = 0;
  // Publishes the server rules again (they carry the login queue's size).
  virtual void RepublishServerRules() {}
  virtual void Shutdown() = 0;

  // A game client's matchmaking: the application's id, the entries of the
  // list of servers played on (false past its end), and adding a server
  // to one of its lists (flags name the list) with the time played last.
  virtual uint32_t AppId() { return 0; }
  virtual bool HistoryServer(int32_t index, std::string& address, int32_t& port) { return false; }
  virtual void AddFavoriteGame(uint32_t appId, uint32_t ip, uint16_t connectionPort,
                               uint16_t queryPort, uint32_t flags, uint32_t lastPlayed) {}

  // The server's check of players' tickets, made once its configuration
  // is read; null leaves the server's own stand-in in place.
  virtual std::unique_ptr<IPlatformTickets> MakeTicketChecks(bool allowUnauthenticated,
                                                             bool disablePublisherBanKick) {
    return nullptr;
  }

  // A game client's server browser. Without the client platform nothing is
  // listed: requests answer kNoPlatformRequest, queries kNoServerQuery, and
  // the friend and favourite lists are empty.
  virtual int64_t RequestServerList(ServerListKind kind, uint32_t appId,
                                    const ServerListFilters& filters, ServerListAnswers& answers) {
    return kNoPlatformRequest;
  }
  virtual void ReleaseRequest(int64_t request) {}
  virtual bool GetServerDetails(int64_t request, int32_t server, PlatformServerItem& item) {
    return false;
  }
  virtual int32_t PingServer(uint32_t ipv4, uint16_t port, ServerPingAnswers& answers) {
    return kNoServerQuery;
  }
  virtual int32_t PlayerDetails(uint32_t ipv4, uint16_t port, ServerPlayersAnswers& answers) {
    return kNoServerQuery;
  }
  virtual int32_t ServerRules(uint32_t ipv4, uint16_t port, ServerRulesAnswers& answers) {
    return kNoServerQuery;
  }
  virtual void CancelServerQuery(int32_t query) {}
  virtual int32_t GetFriendCount() { return 0; }
  virtual uint64_t GetFriendByIndex(int32_t index) { return 0; }
  // False when the friend plays no game.
  virtual bool GetFriendGamePlayed(uint64_t friendId, PlatformFriendGame& game) { return false; }
  virtual std::string GetFriendPersonaName(uint64_t friendId) { return {}; }
  virtual int32_t GetFavoriteGameCount() { return 0; }
  virtual bool GetFavoriteGame(int32_t index, PlatformFavoriteGame& game) { return false; }
};

class IAntiCheat {
 public:
  virtual ~IAntiCheat() = default;
  // False when the component could not be started.
  virtual bool Start() = 0;
  virtual void Shutdown() = 0;
  // A player the component wants kicked, with its text; false for none.
  virtual bool TakeKickRequest(int32_t& player, std::string& text) = 0;
  // A command of the administrator for the component, handed over unread.
  virtual void AdminCommand(const std::string& text) {}
  // A chat line a player sent, after the server cut it, on its channel.
  // The stand-in reads nothing.
  virtual void ChatLine(int32_t player, int32_t channel, const std::string& text) {}
  // A player's position or damage update of an object, before the server
  // takes it; true drops the update. The stand-in drops nothing.
  virtual bool RejectsPositionUpdate(int32_t player, const std::string& object,
                                     const Vector3& position, const Matrix3& orientation) {
    return false;
  }
  virtual bool RejectsDamageUpdate(int32_t player, const std::string& object, float damage) {
    return false;
  }
  // The game points the component at a player; the stand-in ignores it.
  virtual void ReportPlayer(int32_t player) {}
};

// A value of the `_this` array a server event runs with.
using ServerEventValue = std::variant<float, std::string>;

class ServerPlayerCommands;

class IServerScripts {
 public:
  virtual ~IServerScripts() = default;
  // Runs a script text in the server's own namespace with `_this` set to
  // the values, in a fresh variable scope; the result as text ("" when
  // nothing is behind it).
  virtual std::string Run(std::string_view text,
                          const std::vector<ServerEventValue>& thisValues) = 0;
  // The server's player commands, handed over when the server has made
  // them and taken back (null) before they go; the stand-in ignores them.
  virtual void SetPlayerCommands(ServerPlayerCommands* commands) {}
};

// The stand-ins: no platform (never approves a ticket), an anti-cheat
// component that starts and never asks for a kick, no interpreter.
IGamePlatform& NoGamePlatform();
IAntiCheat& NullAntiCheat();
IServerScripts& NoServerScripts();

// The services a server is made with; null members take the stand-ins.
struct ServerServices {
  IGamePlatform* platform = nullptr;
  IAntiCheat* antiCheat = nullptr;
  IServerScripts* scripts = nullptr;
};
