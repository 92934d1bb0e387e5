#pragma once
// A player's login, from its `Login` message to the moment its identity
// may be accepted. The identity is only taken as the platform vouches for
// it: its id must be the platform-verified user id, the ban list is
// checked against that id once the platform approved the ticket, and the
// identity is accepted only when both the platform approved and the
// player's custom files are out. One login per connection; a login that
// names another connection, or comes a second time, changes nothing.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "network/messages/player_identity.h"

class BanList;
class CustomFileDistribution;
class IConnectionHost;
class IPlatformTickets;
class PlayerKicks;

// How long the platform may take to answer a ticket check.
inline constexpr uint64_t kTicketAnswerLimitMs = 60000;

// Reasons counted for dropped logins.
namespace login_drop {
inline constexpr const char* kNoRecord = "login without a player record";
inline constexpr const char* kSecond = "second login";
inline constexpr const char* kSpoofed = "login naming another connection";
}  // namespace login_drop

class PlayerLogins {
 public:
  PlayerLogins(IConnectionHost& host, PlayerKicks& kicks, BanList& bans, IPlatformTickets& tickets,
               CustomFileDistribution& files)
      : host_(host), kicks_(kicks), bans_(bans), tickets_(tickets), files_(files) {}

  // The `Login` message of a player, decoded into `identity`.
  void OnLogin(int32_t from, const PlayerIdentity& identity);
  // One frame: the platform's answers, the answer time-outs, the custom
  // files. Returns the identities now ready to be accepted, in order.
  std::vector<PlayerIdentity> Step();
  // The player left: its login is forgotten.
  void DropPlayer(int32_t player);

  // Whether the player logged in without a platform check of its id.
  bool IsUnauthenticated(int32_t player) const;
  // Whether the platform vouched for the id of the player's identity (the
  // server's own player always counts as vouched for).
  bool IsVerified(int32_t player) const;
  bool HasLogin(int32_t player) const { return logins_.contains(player); }

 private:
  struct Login {
    PlayerIdentity identity;
    uint64_t checkStart = 0;
    bool waitingForAnswer = false;
    bool approved = false;
    bool verified = false;
    bool filesOut = false;
    // Refused or kicked: nothing more happens for it.
    bool ended = false;
  };
  void OnAnswer(Login& login, bool approved, bool verified, const std::string& reason);
  void End(int32_t player, Login& login, int32_t reason, const std::string& text);

  IConnectionHost& host_;
  PlayerKicks& kicks_;
  BanList& bans_;
  IPlatformTickets& tickets_;
  CustomFileDistribution& files_;
  std::map<int32_t, Login> logins_;
  std::vector<int32_t> order_;
};
