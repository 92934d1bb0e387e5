#include "services/platform/platform_ticket_checks.h"

#include <algorithm>
#include <utility>

#include "core/diagnostics.h"
#include "network/server/player_names.h"

namespace {

constexpr int32_t kResponseOk = 0;
// A ban the game's publisher issued; a failure unless the server lets such
// players in.
constexpr int32_t kResponsePublisherBan = 9;

}  // namespace

std::string TicketResponseName(int32_t response) {
  switch (response) {
    case 1: return "UserNotConnectedToPlatform";
    case 3: return "AntiCheatBanned";
    case 4: return "LoggedInElseWhere";
    case 5: return "AntiCheatCheckTimedOut";
    case 6: return "AuthTicketCanceled";
    case 7: return "AuthTicketInvalidAlreadyUsed";
    case 8: return "AuthTicketInvalid";
    // Values without a name come back as decimal text, so 2 gives "2".
    default: return std::to_string(response);
  }
}

PlatformTicketChecks::PlatformTicketChecks(PlatformServerSession& session,
                                           bool allowUnauthenticated, bool disablePublisherBanKick)
    : session_(session),
      withoutPlatform_(allowUnauthenticated),
      disablePublisherBanKick_(disablePublisherBanKick) {
  session_.SetTicketAnswerListener(this);
}

PlatformTicketChecks::~PlatformTicketChecks() {
  // Done before the early return, so the session is not left with a pointer to a destroyed
  // listener, whether or not the platform is reachable.
  session_.ClearTicketAnswerListener(this);
  // Sessions still open when the server goes are closed with it.
  if (!session_.PlatformReachable()) return;
  for (const auto& [player, check] : checks_) session_.Api().EndAuthSession(check.userId);
}

bool PlatformTicketChecks::BeginCheck(int32_t player, uint64_t userId, const std::string& idText,
                                      std::span<const uint8_t> ticket, std::string& refusal) {
  if (!session_.PlatformReachable()) {
    return withoutPlatform_.BeginCheck(player, userId, idText, ticket, refusal);
  }
  // A ticket of exactly 1024 bytes still passes; one of 1025 is refused before the platform sees
  // it.
  if (ticket.size() > kPlatformTicketLimit) {
    refusal = kPlatformAuthFailed;
    LstF("Player %d refused: a ticket of %zu bytes is longer than %zu", player, ticket.size(),
         kPlatformTicketLimit);
    return false;
  }
  if (session_.Api().BeginAuthSession(ticket, userId) != kResponseOk) {
    refusal = kPlatformAuthFailed;
    return false;
  }
  // Recorded only once the platform has taken the ticket, so a refused player leaves no session to
  // end.
  checks_[player] = Check{userId, idText, false};
  return true;
}

bool PlatformTicketChecks::IsFailure(int32_t response) const {
  if (response == kResponseOk) return false;
  // Value 9 is a failure by default and passes as a success when disablePublisherBanKick_ is set;
  // other nonzero values fail either way.
  return response != kResponsePublisherBan || !disablePublisherBanKick_;
}

void PlatformTicketChecks::OnTicketAnswer(uint64_t userId, int32_t response) {
  // Every open check hears every answer; one for another user id is not its.
  for (auto& [player, check] : checks_) {
    // Only the first answer to a check is queued; later ones for the same user are ignored.
    if (check.userId != userId || check.answered) continue;
    check.answered = true;
    if (!IsFailure(response)) {
      answers_.push_back({player, true, true, {}});
      continue;
    }
    const std::string name = TicketResponseName(response);
    answers_.push_back({player, false, false, name});
    LstF("Platform authentication of player %s failed (%s)", ClientText(check.idText).c_str(),
         name.c_str());
  }
}

void PlatformTicketChecks::EndCheck(int32_t player) {
  withoutPlatform_.EndCheck(player);
  // Answers not yet collected go too, or a later check under the same player number could receive
  // this one's result.
  std::erase_if(answers_, [player](const TicketAnswer& answer) { return answer.player == player; });
  const auto found = checks_.find(player);
  if (found == checks_.end()) return;
  if (session_.PlatformReachable()) session_.Api().EndAuthSession(found->second.userId);
  checks_.erase(found);
}

std::vector<TicketAnswer> PlatformTicketChecks::TakeAnswers() {
  std::vector<TicketAnswer> answers = withoutPlatform_.TakeAnswers();
  for (TicketAnswer& answer : answers_) answers.push_back(std::move(answer));
  answers_.clear();
  return answers;
}
