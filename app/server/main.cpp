// The dedicated server's entry point.

#include <cstdio>

#include "app/crash_handler.h"
#include "app/frame_functions.h"
#include "core/clock.h"

int main() {
  // Crash dumps record where the main thread's stack starts.
  const int stackBaseMarker = 0;
  StartClock();
  InstallServerFrameFunctions();
  InstallServerCrashHandler(&stackBaseMarker);
  std::printf("vorn_server %s\n", VORN_VERSION);
  return 0;
}
