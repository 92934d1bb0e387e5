#pragma once
// The administrator's commands a player types as "#" and a word, turned
// into the server's network commands, and which of them the player may
// use. "#kick" and "#kickuid" name the player by the identities the client
// knows.

#include <cstdint>
#include <string>
#include <string_view>

class NetworkClient;

// The command words in their table order; the number is the row's.
enum class ServerCommandWord : int32_t {
  Login = 0,
  Logout = 1,
  Kick = 2,
  KickUid = 3,
  Restart = 4,
  Mission = 5,
  Missions = 6,
  Shutdown = 7,
  Reassign = 8,
  Monitor = 9,
  UserList = 10,
  Admin = 11,
  Init = 12,
  Debug = 13,
  Exec = 14,
  Lock = 15,
  Unlock = 16,
  AntiCheat = 17,
  AntiCheatLocal = 18,
  Profile = 19,
};

// The row of a word (ASCII case ignored), -1 for a word not in the table.
int32_t FindServerCommand(std::string_view word);

// A typed command split into its word and its argument (blanks after the
// word skipped). False when the text does not begin with "#".
bool SplitServerCommand(std::string_view text, std::string_view& word, std::string_view& argument);

class ClientServerCommands {
 public:
  explicit ClientServerCommands(NetworkClient& client) : client_(client) {}

  // Sends the command when the client may use it (or a server runs in this
  // process). True for every text that begins with "#", sent or not.
  bool Send(std::string_view text);
  // Whether the command may be used by this client now.
  bool IsAvailable(std::string_view text) const;

 private:
  bool SendCommand(int32_t type, const std::string& content);
  int32_t FindKickTarget(std::string_view argument, bool byUid) const;

  NetworkClient& client_;
};
