#pragma once
// The game platform's check of a logging-in player's ticket. The server
// starts a check for every remote login and hears the platform's answer
// later, from its frame; a check that is not answered in 60 s ends the
// login. Without a platform service the production stand-in refuses every
// ticket, unless the server configuration admits unauthenticated players.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TicketAnswer {
  int32_t player = 0;
  bool approved = false;
  // Whether the platform vouched for the user id (false for players the
  // stand-in admits unauthenticated).
  bool verified = false;
  // The platform's reason for a rejection.
  std::string reason;
};

class IPlatformTickets {
 public:
  virtual ~IPlatformTickets() = default;
  // Starts checking that the ticket was issued to `userId`; false, with the
  // platform's text in `refusal`, when the platform will not check it. A
  // verified approval vouches for `userId` itself: a platform that cannot
  // tie the ticket to that id must not answer verified, since the id comes
  // from the client's own login.
  virtual bool BeginCheck(int32_t player, uint64_t userId, const std::string& idText,
                          std::span<const uint8_t> ticket, std::string& refusal) = 0;
  // The player left; its check, answered or not, is over.
  virtual void EndCheck(int32_t player) = 0;
  // The answers that arrived since the last call.
  virtual std::vector<TicketAnswer> TakeAnswers() = 0;
};

// The configuration key that lets players in without a platform check.
inline constexpr const char* kAllowUnauthenticatedKey = "allowUnauthenticatedPlayers";
inline constexpr const char* kNoPlatformRefusal =
    "No platform service can verify the ticket on this server";

// The stand-in while no platform service exists: every check is refused
// (one report line each), or, when `allowUnauthenticated` is set, every
// ticket is approved unverified and the id taken as sent.
class NoPlatformTickets final : public IPlatformTickets {
 public:
  explicit NoPlatformTickets(bool allowUnauthenticated) : allow_(allowUnauthenticated) {}
  bool BeginCheck(int32_t player, uint64_t userId, const std::string& idText,
                  std::span<const uint8_t> ticket, std::string& refusal) override;
  void EndCheck(int32_t player) override;
  std::vector<TicketAnswer> TakeAnswers() override;

 private:
  bool allow_;
  std::vector<TicketAnswer> answers_;
};

// The start-up warning while the key is on; empty while it is off.
std::string UnauthenticatedPlayersWarning(bool allowUnauthenticated);
