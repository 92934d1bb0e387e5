/*
 * Runs the refusal, the countdown and the quit flags in that order, reaching the connect flag and
 * the sleep through a replaceable host.
 */
#include "persistence/termination_countdown.h"

#include "app/app_flags.h"
#include "economy/log_with_flags.h"
#include "network/server/economy_settings.h"
#include "platform/thread.h"

namespace {

constexpr int kCountdownSeconds = 5;
constexpr uint32_t kSecondMs = 1000;
constexpr int kLogToConsole = 1;

class ProcessHost : public TerminationCountdownHost {
 public:
  void RefuseNewPlayers() override { TheEconomySettings().playerConnectEnabled = false; }
  void SleepMs(uint32_t milliseconds) override { platform::SleepMs(milliseconds); }
};

}  // namespace

TerminationCountdownHost& ProcessTerminationCountdownHost() {
  static ProcessHost host;
  return host;
}

void ServerTerminationCountdown(TerminationCountdownHost& host) {
  host.RefuseNewPlayers();
  // The sleep follows each line, so after ":1" another second passes and the quit flags are set
  // about 5 x 1000 ms after the first line.
  for (int left = kCountdownSeconds; left >= 1; --left) {
    LogWithFlags(kLogToConsole, "Server termination in:%d", left);
    host.SleepMs(kSecondMs);
  }
  AppExitRequested = true;
  AppQuit = true;
}
