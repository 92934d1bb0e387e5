/*
 * Answers the platform queries with fixed failures, each reporting the absence first through a
 * shared flag that lets one log line out per object.
 */
#include "services/platform/offline_game_server_api.h"

#include "core/diagnostics.h"

namespace {
// What BeginAuthSession answers when no platform takes the ticket.
constexpr int32_t kNotTaken = 1;
}  // namespace

void OfflineGameServerApi::ReportOnce() const {
  if (reported_) return;
  reported_ = true;
  LstF("The game-server platform is not present: the server runs without it");
}

bool OfflineGameServerApi::IsPresent() const {
  ReportOnce();
  return false;
}

bool OfflineGameServerApi::Init(uint32_t, uint16_t, uint16_t, uint16_t, int32_t,
                                const std::string&) {
  ReportOnce();
  return false;
}

int32_t OfflineGameServerApi::Pipe() const {
  ReportOnce();
  return 0;
}

bool OfflineGameServerApi::HasGameServer() {
  ReportOnce();
  return false;
}

int32_t OfflineGameServerApi::BeginAuthSession(std::span<const uint8_t>, uint64_t) {
  ReportOnce();
  // Must not be 0, which would tell the caller that the ticket was taken and an answer will
  // follow.
  return kNotTaken;
}
