/*
 * Defines the process-wide flags with their start values, and the functions that set the stop
 * flags or put all of them back.
 */
#include "app/app_flags.h"

std::atomic<bool> AppQuit{false};
std::atomic<bool> AppExitRequested{false};
std::atomic<bool> RunQuit{false};
std::atomic<bool> RestartRequested{false};
std::atomic<bool> AppReady{false};
std::atomic<bool> AppActive{false};
std::atomic<bool> InitStarted{false};
std::atomic<int> LoopPhase{0};
std::atomic<bool> ViewerModeFlag{false};
std::atomic<bool> AppInactive{false};
std::atomic<int> AppExitCode{0};

void RequestServerStop() {
  AppQuit.store(true);
  RunQuit.store(true);
}

void ResetAppFlags() {
  // The flags are stored one by one, not as a unit; a new flag must be added here too.
  for (std::atomic<bool>* flag :
       {&AppQuit, &AppExitRequested, &RunQuit, &RestartRequested, &AppReady, &AppActive, &InitStarted,
        &ViewerModeFlag, &AppInactive}) {
    flag->store(false);
  }
  LoopPhase.store(0);
  AppExitCode.store(0);
}
