// The dedicated server's entry point.

#include "app/app_driver.h"
#include "app/application_info.h"
#include "app/crash_handler.h"
#include "app/frame_functions.h"
#include "core/clock.h"

int main(int argc, char** argv) {
  // Crash dumps record where the main thread's stack starts.
  const int stackBaseMarker = 0;
  StartClock();
  InstallServerFrameFunctions();
  InstallServerCrashHandler(&stackBaseMarker);
  InstallServerApplicationInfo();
  return RunApplication(MakeStartupRecord(argc, argv));
}
