#pragma once
// The end of the process on the storage back end's demand (a shutdown
// request, a failed strict version check): new players are refused, the
// console counts down "Server termination in:5" ... ":1" a second apart, and
// the server loop is asked to quit, which shuts down as every other quit
// request does and ends with exit code 0. Blocks the calling (main) thread
// for the five seconds.

#include <cstdint>

class TerminationCountdownHost {
 public:
  virtual ~TerminationCountdownHost() = default;
  // Clears the settings' player-connect flag.
  virtual void RefuseNewPlayers() = 0;
  virtual void SleepMs(uint32_t milliseconds) = 0;
};

// The process's: the economy settings' flag and the platform's sleep.
TerminationCountdownHost& ProcessTerminationCountdownHost();

void ServerTerminationCountdown(TerminationCountdownHost& host = ProcessTerminationCountdownHost());
