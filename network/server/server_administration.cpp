/*
 * Handles the administrator role of a dedicated server and the commands clients send for it. The
 * dispatcher row decodes a command and passes it to OnNetworkCommand, which switches on the type
 * and checks the sender's right case by case. A login runs through Login to SetAdministrator; a
 * logout or the holder's departure ends in EndRole. The holder's number lives in NetworkServer,
 * where kServerPlayerId means nobody, while the name, the kind and the failed-login guard are kept
 * here. Listeners must be registered before a role change to hear of it.
 */
#include "network/server/server_administration.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/manager/channel_keys.h"
#include "network/messages/network_bodies.h"
#include "network/server/admin_password.h"
#include "network/server/connection_host.h"
#include "network/server/mission_cycle.h"
#include "network/server/mission_host.h"
#include "network/server/mission_list.h"
#include "network/server/network_server.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_mission_cycle.h"
#include "network/server/server_statistics.h"
#include "network/transport/net_address.h"
#include "network/transport/session/net_server.h"

namespace {

constexpr const char* kAdminsKey = "admins";
constexpr const char* kPasswordKey = "passwordAdmin";
// The longest text a command carries that the server reads.
constexpr int kMaxCommandText = 1024;

// The content's text up to its first zero byte (all of it without one),
// cut to what the server reads.
std::string ContentText(const NetworkRawData& content) {
  const int size = std::min(content.Size(), kMaxCommandText);
  const auto* bytes = reinterpret_cast<const char*>(content.Data());
  // An empty content skips the search and gives an empty string. For the bytes 'a', 'b', 0, 'c'
  // the zero is found at index 2 and the text is "ab".
  const void* end = size > 0 ? std::memchr(bytes, 0, static_cast<size_t>(size)) : nullptr;
  const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - bytes)
                                       : static_cast<size_t>(size);
  return std::string(bytes, length);
}

// Bytes after the first four are ignored, and a shorter content leaves value as the caller set it.
bool ContentInt(const NetworkRawData& content, int32_t& value) {
  if (content.Size() < 4) return false;
  std::memcpy(&value, content.Data(), 4);
  return true;
}

bool ContentFloat(const NetworkRawData& content, float& value) {
  if (content.Size() < 4) return false;
  std::memcpy(&value, content.Data(), 4);
  return true;
}

void ServerNetworkCommandRow(NetworkServer& server, int32_t from, NetworkMessage& message,
                             int32_t) {
  ServerAdministration* const administration = server.Administration();
  if (administration == nullptr) return;
  NetworkCommandMessage command;
  if (ReceiveNetworkBody(message, &server, command) >= 2) {
    server.CountDrop(from, admin_drop::kUnreadable);
    return;
  }
  administration->OnNetworkCommand(from, command);
}

}  // namespace

ServerAdministration::ServerAdministration(NetworkServer& server) : server_(server) {}

ServerAdministration::~ServerAdministration() = default;

void ServerAdministration::InstallHooks() {
  // The callback captures this, so the object must live as long as the server may run its hooks.
  server_.Hooks().playerRemoved.push_back([this](int32_t player) {
    if (player == kServerPlayerId || server_.Administrator() != player) return;
    // The record is gone already: the name is the one kept with the role.
    EndRole(name_);
  });
}

// An empty role is stored as kServerPlayerId, so without the second test the server itself would
// pass as administrator while nobody is logged in.
bool ServerAdministration::IsAdministrator(int32_t player) const {
  return server_.Dedicated() && player != kServerPlayerId && server_.Administrator() == player;
}

// The local player may command without holding the role, and also when the server is not
// dedicated.
bool ServerAdministration::MayCommand(int32_t player) const {
  return IsAdministrator(player) || player == kLocalPlayerId;
}

void ServerAdministration::OnNetworkCommand(int32_t from, const NetworkCommandMessage& command) {
  using namespace network_command;
  // A break leads to the kNotAllowed drop after the switch; a case that has dealt with its command
  // returns instead.
  switch (command.type) {
    case kLogin:
      Login(from, ContentText(command.content));
      return;
    case kLogout:
      if (!IsAdministrator(from)) break;
      Logout(from);
      return;
    case kKick: {
      if (!MayCommand(from)) break;
      int32_t player = 0;
      // A content under four bytes, or one that names the local player, is passed over without
      // counting a drop.
      if (ContentInt(command.content, player) && player != kLocalPlayerId) {
        server_.KickPlayer(player, 0, std::string());
      }
      return;
    }
    case kMonitor: {
      if (!MayCommand(from)) break;
      float seconds = 0.0f;
      if (!ContentFloat(command.content, seconds)) return;
      // A value that is no number stops the monitor, as 0 does.
      if (!std::isfinite(seconds)) seconds = 0.0f;
      SetMonitorInterval(seconds);
      return;
    }
    case kDebug:
      if (!MayCommand(from)) break;
      server_.DebugCommand(ContentText(command.content));
      return;
    case kAntiCheat:
      if (!MayCommand(from)) break;
      // The service is optional: without it the command is accepted and has no effect.
      if (IAntiCheat* antiCheat = server_.Environment().services.antiCheat) {
        antiCheat->AdminCommand(ContentText(command.content));
      }
      return;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 14:
    case 15:
    case 20:
    case 26:
      return;
    default:
      // Counted and logged through the drop log, at most one line per
      // player and reason every few seconds.
      server_.CountDrop(from, admin_drop::kUnknownType);
      return;
  }
  server_.CountDrop(from, admin_drop::kNotAllowed);
}

// A match needs a verified login, an identity with an id and the config entry. That entry may be
// an array of ids or a single value; both are compared without regard to letter case.
bool ServerAdministration::ListedInAdmins(int32_t player) const {
  ServerConnectionHost* const connections = server_.Connections();
  if (connections == nullptr || !connections->Logins().IsVerified(player)) return false;
  const PlayerIdentity* identity = FindPlayerIdentity(*connections, player);
  if (identity == nullptr || identity->id.IsEmpty()) return false;
  const ParamEntryPtr admins = server_.Config().FindEntry(kAdminsKey);
  if (!admins) return false;
  const char* const id = identity->id.CStr();
  if (!admins->IsArray()) return strcasecmp(admins->GetValueString().CStr(), id) == 0;
  for (int i = 0; i < admins->GetSize(); ++i) {
    if (strcasecmp(admins->GetItem(i).GetValue().CStr(), id) == 0) return true;
  }
  return false;
}

// Does nothing unless the server is dedicated and the role is free, so a second login cannot take
// it from its holder. The checks then run in order: key switch, admins list, lockout, password. A
// listed player therefore needs no password and is not held up by a lockout.
void ServerAdministration::Login(int32_t from, const std::string& password) {
  ServerConnectionHost* const connections = server_.Connections();
  if (connections == nullptr || !server_.Dedicated() ||
      server_.Administrator() != kServerPlayerId) {
    return;
  }
  NetworkPlayerInfo* const record = server_.FindPlayerInfo(from);
  const PlayerIdentity* const identity = FindPlayerIdentity(*connections, from);
  if (record == nullptr || identity == nullptr) return;
  if (from != kLocalPlayerId) {
    const ChannelKeys* const channel = server_.Channel(from);
    if (channel == nullptr || !channel->receiveSwitched) {
      server_.CountDrop(from, admin_drop::kBeforeKeySwitch);
      return;
    }
  }
  if (ListedInAdmins(from)) {
    SetAdministrator(from, 0);
    return;
  }

  const bool verified = connections->Logins().IsVerified(from);
  // An unverified uid stays out of the guard's keys, so such failures are charged to the address
  // alone.
  const std::string uid = verified ? std::string(identity->id.CStr()) : std::string();
  std::string address = record->address;
  if (NetAddress observed;
      server_.Session() && server_.Session()->GetPlayerAddress(from, observed)) {
    address = observed.DottedIp();
  }
  // One key for an unverified player, two for a verified one. The lockout test, Fail and Succeed
  // must get the same list, or failures would be counted under one key and looked up under
  // another.
  std::vector<std::string> keys{"address " + address};
  if (!uid.empty()) keys.push_back("uid " + uid);
  const uint64_t now = connections->NowMs();
  if (guard_.IsLockedOut(keys, now)) {
    server_.CountDrop(from, admin_drop::kLockedOut);
    return;
  }
  const ParamEntryPtr configured = server_.Config().FindEntry(kPasswordKey);
  const std::string expected = configured ? configured->GetValueString().CStr() : "";
  if (!AdminPasswordMatches(password, expected)) {
    guard_.Fail(keys, now);
    // The line names the player, the uid and the address, but leaves out the password that was
    // tried.
    LstF("Admin login failed: %s (uid %s, %s)", record->name.c_str(),
         uid.empty() ? "unverified" : uid.c_str(), address.c_str());
    return;
  }
  guard_.Succeed(keys);
  SetAdministrator(from, 0);
}

// The role is stored in the server before the messages and the listeners, because SendAdminState
// and NotifyRoleChanged read it back from there. The monitor is stopped first, so an interval set
// earlier does not carry over to the new holder.
void ServerAdministration::SetAdministrator(int32_t player, uint8_t kind) {
  SetMonitorInterval(0.0f);
  kind_ = kind;
  server_.SetAdministrator(player);
  if (ServerConnectionHost* connections = server_.Connections()) {
    const NetworkPlayerInfo* record = server_.FindPlayerInfo(player);
    name_ = record ? record->name : std::string();
    const std::string line = FormatServerText(
        LocalizedTextOr(*connections, "STR_DS_ADMIN_LOGGED_IN", "Admin %s logged in."), {name_});
    server_.ConsoleMessage("%s", line.c_str());
  }
  // Every running voting ends: the administrator decides now.
  if (ServerMissionCycle* missions = server_.MissionCycle()) missions->Cycle().Votes().Clear();
  NetworkCommandMessage loggedIn;
  loggedIn.type = network_command::kLoggedIn;
  loggedIn.content.Add(kind);
  server_.SendMsg(player, &loggedIn, network_send_flag::kGuaranteed);
  // While no mission is chosen, the new administrator picks one.
  if (MissionUnchosen()) SendMissionList({player});
  NotifyRoleChanged();
  server_.SendAdminState();
}

// The sender is told first and its name is read from the record; EndRole then does the steps
// shared with a departure.
void ServerAdministration::Logout(int32_t from) {
  NetworkCommandMessage loggedOut;
  loggedOut.type = network_command::kLoggedOut;
  server_.SendMsg(from, &loggedOut, network_send_flag::kGuaranteed);
  const NetworkPlayerInfo* record = server_.FindPlayerInfo(from);
  EndRole(record ? record->name : std::string());
  // Without an administrator the players vote on the mission.
  if (MissionUnchosen()) {
    // The ids are copied out so that no message is sent while the identities are being walked.
    std::vector<int32_t> players;
    for (const PlayerIdentity& identity : server_.Identities()) players.push_back(identity.dpnid);
    SendMissionList(players);
  }
}

// A server without a mission cycle counts as not waiting, so neither login nor logout sends a list
// then.
bool ServerAdministration::MissionUnchosen() {
  ServerMissionCycle* const missions = server_.MissionCycle();
  return missions != nullptr && missions->Cycle().CurrentMission() == "?";
}

// The missions are enumerated once, and the same two messages go to each listed player.
void ServerAdministration::SendMissionList(const std::vector<int32_t>& players) {
  NetworkCommandMessage entries;
  entries.type = network_command::kMissionList;
  NetworkCommandMessage valueLists;
  valueLists.type = network_command::kMissionValueLists;
  AddMissionList(server_.Environment().game.Missions().EnumerateMPMissions(), entries.content,
                 valueLists.content);
  for (const int32_t player : players) {
    server_.SendMsg(player, &entries, network_send_flag::kGuaranteed);
    server_.SendMsg(player, &valueLists, network_send_flag::kGuaranteed);
  }
}

// The name is passed in because the player's record may be gone by now. The role must be emptied
// before SendAdminState, which compares the identities with the stored administrator to settle
// their rights.
void ServerAdministration::EndRole(const std::string& name) {
  if (ServerConnectionHost* connections = server_.Connections()) {
    const std::string line = FormatServerText(
        LocalizedTextOr(*connections, "STR_DS_ADMIN_LOGGED_OUT", "Admin %s logged out."), {name});
    server_.ConsoleMessage("%s", line.c_str());
  }
  // The debug switches go off with the role.
  server_.SetAdministrator(kServerPlayerId);
  SetMonitorInterval(0.0f);
  if (ServerConnectionHost* connections = server_.Connections()) connections->Lock().Set(false);
  server_.SendAdminState();
  NotifyRoleChanged();
}

// An installed sink takes the place of the statistics; with neither present the value is dropped.
void ServerAdministration::SetMonitorInterval(float seconds) {
  if (monitorSink_) {
    monitorSink_(seconds);
  } else if (ServerStatistics* statistics = server_.Statistics()) {
    statistics->SetMonitorInterval(seconds);
  }
}

// An emptied role is reported as kServerPlayerId. Listeners run in the order they were added and
// must not change the list while it is being walked.
void ServerAdministration::NotifyRoleChanged() {
  const int32_t administrator = server_.Administrator();
  for (const auto& listener : roleChanged_) listener(administrator);
}

void AddAdministrationServerMessageRows(ServerMessageTable& table) {
  table.Set(NetworkCommandMessage::kType, &ServerNetworkCommandRow);
}
