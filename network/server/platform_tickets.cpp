/*
 * Decides logins without a platform service: a check is either refused on the spot, or approved as
 * unverified and queued until TakeAnswers collects it.
 */
#include "network/server/platform_tickets.h"

#include <algorithm>
#include <utility>

#include "core/diagnostics.h"
#include "network/server/player_names.h"

bool NoPlatformTickets::BeginCheck(int32_t player, uint64_t, const std::string& idText,
                                   std::span<const uint8_t>, std::string& refusal) {
  if (!allow_) {
    refusal = kNoPlatformRefusal;
    LstF("Player %d refused: no platform service can verify its ticket", player);
    return false;
  }
  LstF("unauthenticated player %s admitted", ClientText(idText).c_str());
  answers_.push_back({player, true, false, {}});
  return true;
}

// Drops an answer not yet collected, so a player who has left is not approved afterwards.
void NoPlatformTickets::EndCheck(int32_t player) {
  std::erase_if(answers_, [player](const TicketAnswer& answer) { return answer.player == player; });
}

// The exchange leaves the queue empty, so each answer is handed out once.
std::vector<TicketAnswer> NoPlatformTickets::TakeAnswers() {
  return std::exchange(answers_, {});
}

std::string UnauthenticatedPlayersWarning(bool allowUnauthenticated) {
  if (!allowUnauthenticated) return {};
  return "Warning: allowUnauthenticatedPlayers is on: players are admitted without a platform "
         "check of their ids";
}
