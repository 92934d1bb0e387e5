/*
 * Keeps the game server registered with the platform, sends its rules out and brings ticket
 * answers and connection notices in. Init must come first, because the later steps need the server
 * and start values it stores. Simulate then runs from the frame loop; the callbacks it pumps land
 * in the private handlers, which write console lines, publish rules or forward answers.
 * PlatformReachable gates the steps that need a live session.
 */
#include "services/platform/platform_server_session.h"

#include <cstdio>

#include "core/diagnostics.h"
#include "platform/process_environment.h"
#include "network/server/server_rules_source.h"
#include "services/platform/platform_ticket_checks.h"
#include "services/platform/server_rules.h"

namespace {

// The product's store id, which the platform library reads from the
// environment: a build setting, empty (not set) by default.
#ifndef VORN_PLATFORM_STORE_ID
#define VORN_PLATFORM_STORE_ID ""
#endif
constexpr const char* kStoreIdVariable = "PlatformAppId";
constexpr const char* kStoreId = VORN_PLATFORM_STORE_ID;

std::string InitLine(const char* outcome, uint32_t address, uint16_t platformPort,
                     uint16_t gamePort, uint16_t queryPort, int32_t mode,
                     const std::string& version) {
  char line[512];
  std::snprintf(line, sizeof line, "%s: game-server platform init(%x,%d,%d,%d,%d,%s)", outcome,
                address, platformPort, gamePort, queryPort, mode, version.c_str());
  return line;
}

}  // namespace

bool PlatformServerSession::PlatformReachable() const {
  return api_.Pipe() != 0 && api_.HasGameServer();
}

void PlatformServerSession::WriteLine(const std::string& line) {
  if (server_) server_->PlatformConsoleLine(line);
}

bool PlatformServerSession::Init(const PlatformStart& start, ServerRulesSource& server) {
  server_ = &server;
  // Stored before the library check, so a failed Init keeps it too. On a retry, start refers to
  // the value inside lastStart_; the assignment writes it onto itself in place, so the reference
  // stays valid.
  lastStart_ = start;
  // Without the library there is nothing to register with; the stand-in
  // has said so once.
  if (!api_.IsPresent()) return false;
  // Set before api_.Init, so that the library finds the variable; a failure is logged and the
  // attempts still go ahead.
  if (*kStoreId != '\0' && !platform::SetProcessEnvironment(kStoreIdVariable, kStoreId)) {
    LstF("Cannot set %s for the game-server platform", kStoreIdVariable);
  }

  // The raised ports are this call's own: every Init starts again from the
  // configured pair.
  auto platformPort = static_cast<uint16_t>(start.platformPort);
  auto queryPort = static_cast<uint16_t>(start.queryPort);
  const auto gamePort = static_cast<uint16_t>(start.gamePort);
  bool accepted = false;
  // With configured ports 1000 and 2000 the third attempt tries 1026 and 2002, while the game port
  // stays put. The sums are cut to 16 bits, so a raise past 65535 wraps.
  for (int32_t attempt = 0; attempt < kInitAttempts; ++attempt) {
    if (attempt > 0) {
      platformPort = static_cast<uint16_t>(platformPort + kPlatformPortStep);
      queryPort = static_cast<uint16_t>(queryPort + 1);
    }
    if (api_.Init(start.address, platformPort, gamePort, queryPort, start.mode, start.version)) {
      accepted = true;
      break;
    }
  }
  // An accepted init without a pipe or interface still counts as failed. The line reports the
  // ports of the last attempt made.
  const bool registered = accepted && PlatformReachable();
  const std::string line = InitLine(registered ? "SUCCESS" : "FAILED", start.address,
                                    platformPort, gamePort, queryPort, start.mode, start.version);
  WriteLine(line);
  LstF("%s", line.c_str());
  if (!registered) return false;

  api_.SetDedicatedServer(start.dedicated);
  api_.SetModDir("vorn");
  api_.SetProduct("vorn");
  api_.SetGameDescription("Vorn");
  api_.LogOnAnonymous();
  api_.EnableHeartbeats(true);
  return true;
}

// Gives a failed or lost registration another round of attempts from the stored start values; a
// reachable session is left alone.
void PlatformServerSession::PlayerIdentityAccepted() {
  if (!server_ || !lastStart_ || !api_.IsPresent()) return;
  if (!PlatformReachable()) Init(*lastStart_, *server_);
}

std::unique_ptr<IPlatformTickets> PlatformServerSession::MakeTicketChecks(
    bool allowUnauthenticated, bool disablePublisherBanKick) {
  // The new object makes itself the session's ticket listener and keeps a reference to the
  // session, so the session must outlive it.
  return std::make_unique<PlatformTicketChecks>(*this, allowUnauthenticated,
                                                disablePublisherBanKick);
}

void PlatformServerSession::Simulate(uint64_t nowMs) {
  if (!server_) return;
  if (api_.IsPresent()) api_.RunCallbacks(*this);
  // A request also restarts the interval: after an update at 60000, one handled at 70000 moves the
  // next timed update to 130000.
  if (nowMs >= nextRulesUpdateMs_ || rulesUpdateRequested_) {
    UpdateRules();
    rulesUpdateRequested_ = false;
    nextRulesUpdateMs_ = nowMs + kRulesIntervalMs;
  }
}

void PlatformServerSession::UpdateRules() {
  if (!server_ || !PlatformReachable()) return;
  const PublishedRules rules = BuildPublishedRules(server_->CurrentRules());
  api_.SetMaxPlayerCount(rules.maxPlayers);
  api_.SetPasswordProtected(rules.passwordProtected);
  api_.SetServerName(rules.serverName);
  api_.SetMapName(rules.mapName);
  for (const auto& [key, value] : rules.keyValues) api_.SetKeyValue(key, value);
  api_.SetGameTags(rules.tags);
  api_.SetGameData(rules.tags);
  for (const auto& [key, value] : rules.trailingKeyValues) api_.SetKeyValue(key, value);
  for (const ServerRulesPlayer& player : rules.players) {
    api_.BUpdateUserData(player.userId, player.name, 0);
  }
}

void PlatformServerSession::LogOff() {
  if (PlatformReachable()) api_.LogOff();
}

void PlatformServerSession::Shutdown() {
  // Logging off comes first, while the pipe may still be open; the library's own shutdown runs
  // even without a registered session.
  LogOff();
  api_.Shutdown();
}

void PlatformServerSession::OnServersConnected() {
  WriteLine("Connected to the game-server platform");
  // Publishes at once instead of waiting for the interval, whose next due time stays unchanged.
  UpdateRules();
}

void PlatformServerSession::OnServerConnectFailure() {
  WriteLine("Failed to connect to the game-server platform");
}

void PlatformServerSession::OnServersDisconnected() {
  WriteLine("Disconnected from the game-server platform");
}

void PlatformServerSession::OnPolicyResponse(bool secure) {
  WriteLine(secure ? "The game-server platform lists the server as secure"
                   : "The game-server platform lists the server as not secure");
}

void PlatformServerSession::OnValidateAuthTicketResponse(uint64_t userId, int32_t response) {
  if (ticketAnswers_) ticketAnswers_->OnTicketAnswer(userId, response);
}
