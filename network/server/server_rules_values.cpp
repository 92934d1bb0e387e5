// The network server's side of the game-server platform: the values its
// published rules are built from, and the console for the session's lines.

#include <string>

#include "core/diagnostics.h"
#include "core/language.h"
#include "network/server/economy_settings.h"
#include "network/server/login_queue.h"
#include "network/server/network_server.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_login_queue.h"

ServerRulesValues NetworkServer::CurrentRules() const {
  ServerRulesValues values;
  values.playerLimit = GetMaxPlayers();
  values.passwordSet = passwordSet_;
  values.serverName = sessionInit_.hostName;
  values.dedicated = dedicated_;
  values.languageId = GetLanguage();
  values.requiredBuild = sessionInit_.requiredBuild;
  values.allowedBuild = sessionInit_.allowedBuild;
  values.thirdPersonDisabled = kept_.disable3rdPerson != 0;
  const EconomySettings& economy =
      environment_.economy != nullptr ? *environment_.economy : TheEconomySettings();
  values.shardKind = economy.shard.kind;
  values.shardText = economy.shard.Text();
  if (loginQueue_) {
    const ::LoginQueue& queue = loginQueue_->Queue();
    values.loginQueueLength = static_cast<int32_t>(queue.Active().size() + queue.Waiting().size());
  }
  values.timeAcceleration = sessionInit_.timeAcceleration;
  values.serverState = static_cast<int32_t>(state_);
  if (connections_) {
    for (const PlayerIdentity& identity : connections_->Identities()) {
      values.players.push_back(
          {static_cast<uint64_t>(identity.platformUserId), std::string(identity.name.CStr())});
    }
  }
  return values;
}

void NetworkServer::PlatformConsoleLine(const std::string& line) {
  ConsoleMessage("%s", line.c_str());
}
