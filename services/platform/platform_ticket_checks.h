#pragma once
// The platform's check of each logging-in player's ticket, behind the
// network server's ticket seam. The login waits for the answer (the network
// server times it out after 60 s); a ticket the platform will not take, or
// an answer with a failure value, ends the login. Without a pipe the checks
// fall back to the server's own stand-in: refused unless unauthenticated
// players are allowed.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "network/server/platform_tickets.h"
#include "services/platform/platform_server_session.h"

// The longest ticket handed to the platform.
inline constexpr size_t kPlatformTicketLimit = 1024;
inline constexpr const char* kPlatformAuthFailed = "Platform Auth Failed";

// The name of an answer's failure value ("%d" for a value without one).
std::string TicketResponseName(int32_t response);

class PlatformTicketChecks final : public IPlatformTickets, private TicketAnswerListener {
 public:
  PlatformTicketChecks(PlatformServerSession& session, bool allowUnauthenticated,
                       bool disablePublisherBanKick);
  ~PlatformTicketChecks() override;
  PlatformTicketChecks(const PlatformTicketChecks&) = delete;
  PlatformTicketChecks& operator=(const PlatformTicketChecks&) = delete;

  bool BeginCheck(int32_t player, uint64_t userId, const std::string& idText,
                  std::span<const uint8_t> ticket, std::string& refusal) override;
  void EndCheck(int32_t player) override;
  std::vector<TicketAnswer> TakeAnswers() override;

 private:
  struct Check {
    uint64_t userId = 0;
    std::string idText;
    bool answered = false;
  };

  void OnTicketAnswer(uint64_t userId, int32_t response) override;
  bool IsFailure(int32_t response) const;

  PlatformServerSession& session_;
  NoPlatformTickets withoutPlatform_;
  const bool disablePublisherBanKick_;
  // Open platform sessions by player.
  std::map<int32_t, Check> checks_;
  std::vector<TicketAnswer> answers_;
};
