// The network server's side of the game-server platform: the values its
// published rules are built from, and the console for the session's lines.

#include <string>

#include "config/localize_hook.h"
#include "core/diagnostics.h"
#include "core/language.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "network/server/economy_settings.h"
#include "network/server/login_queue.h"
#include "network/server/mission_cycle.h"
#include "network/server/mission_host.h"
#include "network/server/network_server.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_login_queue.h"
#include "network/server/server_mission_cycle.h"

namespace {

constexpr float kRulesMinutesPerDay = 24.0f * 60.0f;

// A name a client looks up in its string table is resolved here, so the
// platform's list shows the text.
std::string ResolvedMissionName(const NetworkLocalizedString& name) {
  if (name.kind == 0) return name.text.CStr();
  return ConfigLocalizeFunctions().Localize(name.text.CStr()).CStr();
}

// The middle of the world's current minute, so the published clock never
// falls a minute short by rounding.
float TimeOfDayFraction(const ServerStartTime& date) {
  const float minutes = static_cast<float>(date.hour * 60 + date.minute) + 0.5f;
  return minutes / kRulesMinutesPerDay;
}

}  // namespace

ServerRulesValues NetworkServer::CurrentRules() const {
  ServerRulesValues values;
  values.playerLimit = GetMaxPlayers();
  values.passwordSet = passwordSet_;
  values.locked = connections_ && connections_->Lock().IsLocked();
  if (missionCycle_) {
    const MissionHeaderMessage& header = missionCycle_->Cycle().Header();
    values.mapName = ResolvedMissionName(header.name);
    values.worldName = header.island.CStr();
  }
  values.timeOfDay = TimeOfDayFraction(environment_.game.Missions().Date());
  values.estimatedEndMs = missionEndTime_;
  values.gameTimeMs = CurrentNetworkGameClock().NowMs();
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
