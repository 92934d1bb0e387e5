#pragma once
// The server's part for the administrator's role and the network commands
// clients send: the login by password or by the `admins` list, the logout,
// kicks, the statistics monitor, debug and anti-cheat commands, and the
// role's end when its holder leaves.
//
// A password login is taken only from a player whose channel already runs
// on the exchanged key, is compared in constant time and never written
// anywhere; failures are counted per observed address and per verified
// uid across reconnects (AdminLoginGuard). The `admins` list only ever
// matches an id the game platform vouched for.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "network/server/admin_login_guard.h"

class NetworkServer;
class NetworkCommandMessage;
class ServerMessageTable;

// Network command types.
namespace network_command {
inline constexpr int32_t kLogin = 0;
inline constexpr int32_t kLoggedIn = 1;
inline constexpr int32_t kLogout = 2;
inline constexpr int32_t kKick = 3;
inline constexpr int32_t kMonitor = 9;
inline constexpr int32_t kLoggedOut = 16;
inline constexpr int32_t kDebug = 17;
inline constexpr int32_t kDebugOutput = 18;
inline constexpr int32_t kAntiCheat = 22;
}  // namespace network_command

// Reasons counted for dropped network commands.
namespace admin_drop {
inline constexpr const char* kNotAllowed = "network command not allowed for the sender";
inline constexpr const char* kBeforeKeySwitch = "admin login before the key switch";
inline constexpr const char* kLockedOut = "admin login during its lockout";
inline constexpr const char* kUnknownType = "Network command type";
inline constexpr const char* kUnreadable = "unreadable network command";
}  // namespace admin_drop

class ServerAdministration {
 public:
  explicit ServerAdministration(NetworkServer& server);
  ~ServerAdministration();
  ServerAdministration(const ServerAdministration&) = delete;
  ServerAdministration& operator=(const ServerAdministration&) = delete;

  // Puts this part's steps into the server's frame hooks.
  void InstallHooks();

  void OnNetworkCommand(int32_t from, const NetworkCommandMessage& command);
  // Makes the player administrator with the kind (0 on this server).
  void SetAdministrator(int32_t player, uint8_t kind);

  // Each runs when the role is taken (with the new administrator) or left
  // (with 1), after the votings were dropped.
  std::vector<std::function<void(int32_t administrator)>>& RoleChanged() { return roleChanged_; }
  const AdminLoginGuard& LoginGuard() const { return guard_; }
  // Where the monitor interval goes: the server's statistics by default.
  void SetMonitorSink(std::function<void(float seconds)> sink) { monitorSink_ = std::move(sink); }
  // Whether the player holds the administrator role of this dedicated
  // server (the server itself never does).
  bool IsAdministrator(int32_t player) const;

 private:
  void Login(int32_t from, const std::string& password);
  void Logout(int32_t from);
  // The role ends: the console line, the session admits players again,
  // the debug switches go off and everybody is told.
  void EndRole(const std::string& name);
  bool MayCommand(int32_t player) const;
  bool ListedInAdmins(int32_t player) const;
  void NotifyRoleChanged();
  // Whether the server waits for a mission to be chosen ("?").
  bool MissionUnchosen();
  // NetworkCommand 11, then 25, to each of the players.
  void SendMissionList(const std::vector<int32_t>& players);
  void SetMonitorInterval(float seconds);

  NetworkServer& server_;
  uint8_t kind_ = 0;
  // The administrator's name, for the console line when it leaves.
  std::string name_;
  AdminLoginGuard guard_;
  std::vector<std::function<void(int32_t)>> roleChanged_;
  std::function<void(float)> monitorSink_;
};

// This part's rows in the server's dispatcher table.
void AddAdministrationServerMessageRows(ServerMessageTable& table);
