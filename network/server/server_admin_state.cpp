// The administrator state every player is told of when the role changes.
#include <algorithm>

#include "network/messages/network_bodies.h"
#include "network/server/network_server.h"

namespace {

constexpr int32_t kRightsFullAdministrator = 2;
constexpr int32_t kRightsAdministrator = 4;
constexpr uint64_t kIdentityStatisticsSoonMs = 1000;

}  // namespace

void NetworkServer::SendAdminState(bool kindFlag) {
  ServerAdminMessage admin;
  admin.admin = kindFlag;
  admin.gameMaster = administrator_;
  for (PlayerIdentity& identity : Identities()) {
    identity.rights &= ~(kRightsFullAdministrator | kRightsAdministrator);
    if (identity.dpnid == administrator_) {
      identity.rights |= kindFlag ? kRightsFullAdministrator : kRightsAdministrator;
    }
  }
  // Sent after the rights are settled: a send may reach the local client,
  // which can act at once.
  std::vector<int32_t> players;
  for (const PlayerIdentity& identity : Identities()) players.push_back(identity.dpnid);
  for (const int32_t player : players) SendMsg(player, &admin, network_send_flag::kGuaranteed);
  const uint64_t soon = Now() + kIdentityStatisticsSoonMs;
  nextIdentityStatistics_ =
      nextIdentityStatistics_ == 0 ? soon : std::min(nextIdentityStatistics_, soon);
}
