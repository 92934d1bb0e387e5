#pragma once
// The commands the server's own event scripts use to manage players:
// list them, kick or ban one by its player number, ask for its custom-file
// count, and lock the session. A number no identity has does nothing.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class BanList;
class IConnectionHost;
class PlayerKicks;
class SessionLock;

struct ServerCommandRow {
  const char* name;
  // "nular" or "unary".
  const char* kind;
  const char* description;
};
// users, kick, ban, numberOfFiles and lock, with their descriptions.
std::span<const ServerCommandRow> ServerPlayerCommandTable();

struct ServerUser {
  int32_t number = 0;
  std::string name;
};

class ServerPlayerCommands {
 public:
  ServerPlayerCommands(IConnectionHost& host, PlayerKicks& kicks, BanList& bans, SessionLock& lock)
      : host_(host), kicks_(kicks), bans_(bans), lock_(lock) {}

  // One entry per identity, in identity order.
  std::vector<ServerUser> Users() const;
  // `user` is a player number as the script passes it (rounded).
  void Kick(double user);
  // Adds the player's id to the ban file and kicks it with reason 1.
  void Ban(double user);
  int32_t NumberOfFiles(double user) const;
  void Lock(bool locked);

 private:
  // The player id of the identity with the number; 0 for none.
  int32_t PlayerOf(double user) const;

  IConnectionHost& host_;
  PlayerKicks& kicks_;
  BanList& bans_;
  SessionLock& lock_;
};
