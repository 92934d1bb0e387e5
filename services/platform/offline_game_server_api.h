/*
 * Implements GameServerApi with constant answers and empty bodies, so callers need no separate
 * path for a missing library. The overrides defined in the source file write the report; those
 * with a body here stay silent.
 */
#pragma once
// The game-server platform while its library is not installed: no pipe, so
// every platform step is skipped. The first use writes one report line.

#include <cstdint>
#include <span>
#include <string>

#include "services/platform/game_server_api.h"

class OfflineGameServerApi final : public GameServerApi {
 public:
  bool IsPresent() const override;
  bool Init(uint32_t, uint16_t, uint16_t, uint16_t, int32_t, const std::string&) override;
  int32_t Pipe() const override;
  bool HasGameServer() override;
  // Delivers nothing, so neither a connection result nor a ticket answer ever arrives through this
  // object.
  void RunCallbacks(GameServerCallbacks&) override {}
  void Shutdown() override {}

  void SetDedicatedServer(bool) override {}
  void SetModDir(const std::string&) override {}
  void SetProduct(const std::string&) override {}
  void SetGameDescription(const std::string&) override {}
  void LogOnAnonymous() override {}
  void EnableHeartbeats(bool) override {}
  void LogOff() override {}

  void SetMaxPlayerCount(int32_t) override {}
  void SetPasswordProtected(bool) override {}
  void SetServerName(const std::string&) override {}
  void SetMapName(const std::string&) override {}
  void SetKeyValue(const std::string&, const std::string&) override {}
  void SetGameTags(const std::string&) override {}
  void SetGameData(const std::string&) override {}
  // False without a report, as no user data is passed on.
  bool BUpdateUserData(uint64_t, const std::string&, uint32_t) override { return false; }

  int32_t BeginAuthSession(std::span<const uint8_t>, uint64_t) override;
  void EndAuthSession(uint64_t) override {}

 private:
  void ReportOnce() const;

  // Mutable because the const queries IsPresent and Pipe may be the first use and must still
  // record the report.
  mutable bool reported_ = false;
};
