/*
 * Carries out the player commands of server scripts: listing users, kicking, banning, counting
 * files and locking the session. Scripts name a player by `playerid`, while kicks work on `dpnid`,
 * so PlayerOf translates between the two from the host's identities.
 */
#include "network/server/player_commands.h"

#include <cmath>

#include "core/diagnostics.h"
#include "network/messages/player_identity.h"
#include "network/server/ban_list.h"
#include "network/server/connection_host.h"
#include "network/server/kick_off.h"
#include "network/server/session_lock.h"

namespace {

constexpr ServerCommandRow kCommands[] = {
    {"users", "nular", "The list of the users connected to the server."},
    {"ban", "unary", "Add the user to the server ban list."},
    {"kick", "unary", "Kick the user from the server."},
    {"numberOfFiles", "unary", "Return the number of files used by the user."},
    {"lock", "unary", "Lock / unlock the session."},
};

// Whether a script number names a player number at all.
bool ToPlayerNumber(double user, int32_t& number) {
  if (!std::isfinite(user)) return false;
  const double rounded = std::round(user);
  // The range is checked before the cast because converting an out-of-range double to an integer
  // is undefined. Halves round away from zero, so 2.5 names player 3.
  if (rounded < INT32_MIN || rounded > INT32_MAX) return false;
  number = static_cast<int32_t>(rounded);
  return true;
}

}  // namespace

std::span<const ServerCommandRow> ServerPlayerCommandTable() {
  return kCommands;
}

std::vector<ServerUser> ServerPlayerCommands::Users() const {
  std::vector<ServerUser> users;
  for (const PlayerIdentity& identity : host_.Identities()) {
    users.push_back({identity.playerid, identity.name.CStr()});
  }
  return users;
}

// Returns 0 when the number is unusable or nobody has it; the callers treat 0 as no player.
int32_t ServerPlayerCommands::PlayerOf(double user) const {
  int32_t number = 0;
  if (!ToPlayerNumber(user, number)) return 0;
  for (const PlayerIdentity& identity : host_.Identities()) {
    if (identity.playerid == number) return identity.dpnid;
  }
  return 0;
}

void ServerPlayerCommands::Kick(double user) {
  if (const int32_t player = PlayerOf(user)) kicks_.KickOff(player, kick_reason::kKicked);
}

void ServerPlayerCommands::Ban(double user) {
  const int32_t player = PlayerOf(user);
  if (player == 0) return;
  // The ban list takes the identity's `id` text, not either player number, so it is looked up
  // before the kick.
  std::string id;
  for (const PlayerIdentity& identity : host_.Identities()) {
    if (identity.dpnid == player) id = identity.id.CStr();
  }
  if (!bans_.Append(id)) LstF("Player %d could not be added to the ban list", player);
  // The kick follows even when the ban could not be recorded.
  kicks_.KickOff(player, kick_reason::kBanned);
}

// An unknown user also gives 0, the same result as a player with no files.
int32_t ServerPlayerCommands::NumberOfFiles(double user) const {
  const int32_t player = PlayerOf(user);
  for (const PlayerIdentity& identity : host_.Identities()) {
    if (player != 0 && identity.dpnid == player) return identity.filesCount;
  }
  return 0;
}

void ServerPlayerCommands::Lock(bool locked) {
  lock_.Set(locked);
}
