/*
 * Turns typed text that begins with '#' into command messages for the server. Send splits the text
 * into word and argument, checks the client's rights through IsAvailable, packs the argument as
 * the command needs it and passes type and content to SendCommand. The index of a word in the
 * table doubles as its ServerCommandWord value, while the type number sent to the server is a
 * separate numbering.
 */
#include "network/manager/server_commands.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "app/difficulty.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "core/strings/text_match.h"

namespace {

// The order matters: FindServerCommand returns the index, which is cast to ServerCommandWord, and
// Send compares it with 3 for kickuid. Moving a word would run another command.
constexpr std::array<const char*, 20> kWords = {
    "login",    "logout",   "kick",    "kickuid",   "restart",        "mission", "missions",
    "shutdown", "reassign", "monitor", "userlist",  "admin",          "init",    "debug",
    "exec",     "lock",     "unlock",  "anticheat", "anticheatlocal", "profile"};
constexpr float kDefaultMonitorSeconds = 10.0f;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A decimal number as the command reads it: what is no number reads 0.
int32_t ReadDecimal(std::string_view text) {
  // Copied because strtol needs a terminating zero, which a string_view does not promise. Reading
  // stops at the first character that is no digit, so "12abc" gives 12.
  const std::string copy(text);
  return static_cast<int32_t>(std::strtol(copy.c_str(), nullptr, 10));
}

// The zero byte ends each text, so that several can follow one another in the same content.
void AppendText(std::string& content, std::string_view text) {
  content.append(text);
  content.push_back('\0');
}

}  // namespace

int32_t FindServerCommand(std::string_view word) {
  for (size_t i = 0; i < kWords.size(); ++i) {
    if (EqualsIgnoringAsciiCase(word, kWords[i])) return static_cast<int32_t>(i);
  }
  return -1;
}

// "#kick  Bob" gives "kick" and "Bob"; blanks after the argument stay in it. Both views point into
// `text` and are valid only as long as it is. A lone "#" succeeds with an empty word, which
// matches no command.
bool SplitServerCommand(std::string_view text, std::string_view& word, std::string_view& argument) {
  if (text.empty() || text.front() != '#') return false;
  text.remove_prefix(1);
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  word = text.substr(0, end);
  size_t start = end;
  while (start < text.size() && IsBlank(text[start])) ++start;
  argument = text.substr(start);
  return true;
}

bool ClientServerCommands::IsAvailable(std::string_view text) const {
  std::string_view word, argument;
  if (!SplitServerCommand(text, word, argument)) return false;
  const bool admin = client_.IsAdmin();
  // Admin level 0 is the full one; other levels are refused shutdown, exec, profile and anticheat
  // here.
  const bool fullAdmin = admin && client_.AdminLevel() == 0;
  const bool localServer = client_.HasLocalServer();
  using W = ServerCommandWord;
  switch (static_cast<W>(FindServerCommand(word))) {
    case W::Login:
    case W::UserList:
      return true;
    case W::Logout:
    case W::Restart:
    case W::Mission:
    case W::Missions:
    case W::Reassign:
    case W::Monitor:
    case W::Init:
      return admin;
    case W::Kick:
    case W::KickUid:
    case W::Debug:
      return admin || localServer;
    case W::Lock:
    case W::Unlock:
      return fullAdmin || localServer;
    case W::Shutdown:
    case W::Exec:
    case W::Profile:
    case W::AntiCheat:
      return fullAdmin;
    default:
      return false;
  }
}

// The result tells whether the text was a command at all, not whether anything was sent: a refused
// or unknown word also returns true.
bool ClientServerCommands::Send(std::string_view text) {
  std::string_view word, argument;
  if (!SplitServerCommand(text, word, argument)) return false;
  // A client with a local server goes on even where IsAvailable says no.
  if (!IsAvailable(text) && !client_.HasLocalServer()) return true;
  using W = ServerCommandWord;
  std::string content;
  switch (static_cast<W>(FindServerCommand(word))) {
    case W::Login:
      AppendText(content, argument);
      SendCommand(0, content);
      break;
    case W::Logout:
      SendCommand(2, content);
      break;
    case W::Kick:
    case W::KickUid: {
      const int32_t target = FindKickTarget(argument, FindServerCommand(word) == 3);
      // 0 stands for no matching player, and then nothing is sent.
      if (target == 0) break;
      content.assign(reinterpret_cast<const char*>(&target), sizeof target);
      SendCommand(3, content);
      break;
    }
    case W::Restart:
      SendCommand(4, content);
      break;
    case W::Mission: {
      AppendText(content, argument);
      const DifficultyRecord* difficulty = TheDifficultySettings().GetCurrentDifficulty();
      // The content is two terminated texts, the mission and the difficulty name; without a
      // current difficulty the second is empty but still has its zero byte.
      AppendText(content, difficulty != nullptr ? difficulty->name : std::string());
      SendCommand(5, content);
      break;
    }
    case W::Missions:
      SendCommand(6, content);
      break;
    case W::Shutdown:
      SendCommand(7, content);
      break;
    case W::Reassign:
      SendCommand(8, content);
      break;
    case W::Monitor: {
      // "#monitor" alone sends 10 seconds and "#monitor 5" sends 5; text that is no number reads
      // as 0. The float goes out as its raw bytes in memory order.
      const float seconds = argument.empty() ? kDefaultMonitorSeconds
                                             : std::strtof(std::string(argument).c_str(), nullptr);
      content.assign(reinterpret_cast<const char*>(&seconds), sizeof seconds);
      SendCommand(9, content);
      break;
    }
    case W::Init:
      SendCommand(14, content);
      break;
    case W::Debug:
      AppendText(content, argument);
      SendCommand(17, content);
      break;
    case W::Exec:
      AppendText(content, argument);
      SendCommand(20, content);
      break;
    case W::AntiCheat:
      AppendText(content, argument);
      SendCommand(22, content);
      break;
    case W::Profile:
      AppendText(content, argument);
      SendCommand(26, content);
      break;
    default:
      // userlist, admin, lock, unlock, the local anti-cheat command and
      // words not in the table send nothing.
      break;
  }
  return true;
}

bool ClientServerCommands::SendCommand(int32_t type, const std::string& content) {
  NetworkCommandMessage command;
  command.type = type;
  for (const char c : content) command.content.Add(static_cast<uint8_t>(c));
  // Sent as guaranteed; a negative result from the client counts as failure.
  return client_.SendMsgToServer(&command, network_send_flag::kGuaranteed) >= 0;
}

int32_t ClientServerCommands::FindKickTarget(std::string_view argument, bool byUid) const {
  std::vector<PlayerIdentity>& identities = client_.Identities();
  if (byUid) {
    for (const PlayerIdentity& identity : identities) {
      if (EqualsIgnoringAsciiCase(identity.id.CStr(), argument)) return identity.dpnid;
    }
    return 0;
  }
  // Names are tried before numbers, so "#kick 3" picks a player called "3" ahead of the one whose
  // playerid is 3.
  for (const PlayerIdentity& identity : identities) {
    if (EqualsIgnoringAsciiCase(identity.name.CStr(), argument)) return identity.dpnid;
  }
  const int32_t number = ReadDecimal(argument);
  for (const PlayerIdentity& identity : identities) {
    if (identity.playerid == number) return identity.dpnid;
  }
  return 0;
}
