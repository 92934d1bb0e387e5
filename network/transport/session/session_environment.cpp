/*
 * Resolves a session's clock, wait and random source, putting the system's in place of those left
 * empty, and provides the application's tick count.
 */
#include "network/transport/session/session_environment.h"

#include "core/clock.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_random.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace {

NetRandom& SystemRandom() {
  // Built on first use and shared by the sessions that bring no source of their own.
  static SecureNetRandom random;
  return random;
}

}  // namespace

// The clock and the random source are kept as plain pointers, so those passed in must outlive this
// object; the wait function is copied.
SessionServices::SessionServices(const SessionEnvironment& environment)
    : clock_(environment.clock != nullptr ? environment.clock : &SystemNetClock()),
      wait_(environment.wait),
      random_(environment.random != nullptr ? environment.random : &SystemRandom()) {}

uint64_t SessionServices::Now() const {
  return clock_->NowMicroseconds();
}

void SessionServices::Wait(uint64_t microseconds) const {
  if (wait_) {
    wait_(microseconds);
    return;
  }
  // Whole milliseconds only: 1500 microseconds sleep for 1, and anything under 1000 asks for a
  // sleep of 0.
  platform::SleepMs(static_cast<uint32_t>(microseconds / 1000));
}

uint32_t ApplicationTickNow() {
  // Subtracted in 64 bits and cut afterwards. The result wraps to 0 after 2^32 ms, about 49.7
  // days, so intervals need unsigned subtraction.
  return static_cast<uint32_t>(platform::TickCount64() - ClockStartTickCount());
}
