#pragma once
// The server's session with the game-server platform: registers the server
// (up to 15 attempts over raised ports), pumps the platform's callbacks
// every frame and publishes the server rules every minute, when asked, and
// when the platform reports the connection. Every platform step is skipped
// while the platform has no pipe or no game-server interface.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "network/server/server_services.h"
#include "services/platform/game_server_api.h"

class ServerRulesSource;

// Receives the ticket answers the platform delivers from its callbacks.
class TicketAnswerListener {
 public:
  virtual ~TicketAnswerListener() = default;
  virtual void OnTicketAnswer(uint64_t userId, int32_t response) = 0;
};

class PlatformServerSession final : public IGamePlatform, private GameServerCallbacks {
 public:
  static constexpr int32_t kInitAttempts = 15;
  static constexpr int32_t kPlatformPortStep = 13;
  static constexpr uint64_t kRulesIntervalMs = 60000;

  explicit PlatformServerSession(GameServerApi& api) : api_(api) {}
  PlatformServerSession(const PlatformServerSession&) = delete;
  PlatformServerSession& operator=(const PlatformServerSession&) = delete;

  bool Init(const PlatformStart& start, ServerRulesSource& server) override;
  bool ApproveTicket(uint64_t, const std::vector<uint8_t>&) override { return false; }
  void LogOff() override;
  void RepublishServerRules() override { rulesUpdateRequested_ = true; }
  void Shutdown() override;
  void Simulate(uint64_t nowMs) override;
  void PlayerIdentityAccepted() override;
  // The platform's checks, which fall back to the server's stand-in rule
  // (refused unless unauthenticated players are allowed) without a pipe.
  std::unique_ptr<IPlatformTickets> MakeTicketChecks(bool allowUnauthenticated,
                                                     bool disablePublisherBanKick) override;

  // The ticket checks that hear the platform's answers; null for none.
  void SetTicketAnswerListener(TicketAnswerListener* listener) { ticketAnswers_ = listener; }
  // Drops the listener if it is still the one given.
  void ClearTicketAnswerListener(const TicketAnswerListener* listener) {
    if (ticketAnswers_ == listener) ticketAnswers_ = nullptr;
  }
  // The access rule of every platform step.
  bool PlatformReachable() const;
  GameServerApi& Api() const { return api_; }

 private:
  void UpdateRules();
  void WriteLine(const std::string& line);

  void OnServersConnected() override;
  void OnServerConnectFailure() override;
  void OnServersDisconnected() override;
  void OnPolicyResponse(bool secure) override;
  void OnValidateAuthTicketResponse(uint64_t userId, int32_t response) override;

  GameServerApi& api_;
  ServerRulesSource* server_ = nullptr;
  std::optional<PlatformStart> lastStart_;
  TicketAnswerListener* ticketAnswers_ = nullptr;
  bool rulesUpdateRequested_ = false;
  // 0 sends the rules on the first frame.
  uint64_t nextRulesUpdateMs_ = 0;
};
