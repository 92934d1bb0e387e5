#pragma once
// What a session object takes from its surroundings: the clock, the waits
// its handshake makes with its locks released, and the source of login
// keys. The program uses the system's; tests give a manual clock and a wait
// that moves it and runs the peers' listener passes.

#include <cstdint>
#include <functional>

class NetClock;
class NetRandom;

struct SessionEnvironment {
  // The performance clock when null.
  const NetClock* clock = nullptr;
  // Sleeps for the given microseconds when empty.
  std::function<void(uint64_t microseconds)> wait;
  // The system's secure random source when null.
  NetRandom* random = nullptr;
};

// The environment with every empty member filled with the system's.
class SessionServices {
 public:
  explicit SessionServices(const SessionEnvironment& environment);
  uint64_t Now() const;
  void Wait(uint64_t microseconds) const;
  NetRandom& Random() const { return *random_; }
  const NetClock& Clock() const { return *clock_; }

 private:
  const NetClock* clock_;
  std::function<void(uint64_t)> wait_;
  NetRandom* random_;
};

// Milliseconds since the program started, as the application's tick clock
// counts them (the low 32 bits).
uint32_t ApplicationTickNow();
