#include "network/server/spawn_for_player.h"

#include "app/app_links.h"
#include "network/messages/network_bodies.h"
#include "network/server/network_server.h"
#include "network/server/server_records.h"

int32_t SpawnTokenOf(uint64_t connectTime) {
  return static_cast<int32_t>(connectTime);
}

int32_t SendSpawnForPlayer(NetworkServer& server, int32_t player, const std::string& code,
                           std::span<const uint8_t> value) {
  if (player == kLocalPlayerId) {
    ReportMissingStep("Run a script for the server's own player");
    return -1;
  }
  const NetworkPlayerInfo* const record = server.FindPlayerInfo(player);
  if (record == nullptr) return -1;
  SpawnForPlayerMessage message;
  message.code = RString(code.c_str());
  for (uint8_t byte : value) message.value.Add(byte);
  message.verifyToken = SpawnTokenOf(record->connectTime);
  return server.SendMsg(player, &message, network_send_flag::kGuaranteed);
}
