// The dedicated server's entry point.

#include <cstdio>

#include "app/frame_functions.h"
#include "core/clock.h"

int main() {
  StartClock();
  InstallServerFrameFunctions();
  std::printf("vorn_server %s\n", VORN_VERSION);
  return 0;
}
