/*
 * Limits each player's lines by the time of the last one written; a refused line leaves that time
 * alone, so a steady sender still gets through.
 */
#include "network/server/client_diagnostics_log.h"

#include "core/diagnostics.h"
#include "network/server/signature_checks.h"

bool ClientDiagnosticsLog::Log(int32_t player, const std::string& text, uint64_t now) {
  const auto last = lastLine_.find(player);
  if (last != lastLine_.end() && now - last->second < kIntervalMs) return false;
  lastLine_[player] = now;
  LstF("DiagClient(%d): %s", player, CleanClientFileName(text, kMaxTextLength).c_str());
  return true;
}
