#pragma once
// The dedicated server's main loop: every pass measures the time since the
// last one, re-arms the freeze watchdog and runs one world frame, until
// AppQuit is set; then the process shuts down in a fixed order and ends with
// AppExitCode (0 unless a fault found in play stopped it).

#include <cstdint>
#include <functional>

class FreezeCheck;

// The longest world step: a stall, a debugger break or a slow first frame
// never advances the world by more than this.
inline constexpr float kMaxFrameTimeStep = 0.3f;
// What every frame arms the watchdog with.
inline constexpr int32_t kFrameWatchdogMs = 10'000;
// The pause between the shutdown and the end of the process.
inline constexpr uint32_t kExitPauseMs = 500;

// The frame and input times of consecutive passes.
class ServerFrameTimer {
 public:
  struct Clock {
    // Milliseconds of the performance counter since the timer started.
    std::function<double()> performanceMs;
    // Milliseconds of the tick count since the timer started.
    std::function<uint32_t()> tickMs;
  };
  struct Step {
    // Seconds since the last pass, at most kMaxFrameTimeStep.
    float timeStep = 0;
    uint32_t tick = 0;
    uint32_t tickDelta = 0;
  };

  // The program clock.
  ServerFrameTimer();
  explicit ServerFrameTimer(Clock clock);

  Step Next();

 private:
  Clock clock_;
  // Both start at 0, so the first pass measures from the timer's start.
  uint32_t lastFrameMs_ = 0;
  uint32_t lastTick_ = 0;
};


// One pass; true when no frame ran because the application is not ready.
bool AppServerLoop(ServerFrameTimer& timer);
// One world frame; the server draws nothing, so both switches are false.
void AppSimulateFrame(float deltaT, bool enableDraw, bool enableSceneDraw);
// Passes until AppQuit is set, then the shutdown steps (radio, AppCleanup,
// AppDone); returns instead of ending the process.
void RunServerLoopUntilQuit(ServerFrameTimer& timer);
// The loop of the server process: never returns; ends the process with
// AppExitCode after the shutdown and a pause of kExitPauseMs.
[[noreturn]] void DedicatedServerLoop();

// A caller that runs the server inside its own process (a test of the
// whole start-up) looks at the state between frames and stops it as a stop
// signal would; the process is its own, so the loop returns instead of
// ending it.
class ServerFrameWatch {
 public:
  virtual ~ServerFrameWatch() = default;
  // After each world frame, on the loop's thread; true asks for the clean
  // stop.
  virtual bool AfterFrame() = 0;
};
// None by default. Installed, the application runs WatchedServerLoop in
// place of DedicatedServerLoop.
void InstallServerFrameWatch(ServerFrameWatch* watch);
ServerFrameWatch* InstalledServerFrameWatch();
// DedicatedServerLoop up to the pause, then back to the caller.
void WatchedServerLoop();

// The two halves of the shutdown.
void AppCleanup();
void AppDone();

// Stops the threads the process started that outlive the shutdown steps
// (the auto-updater's poll thread and the freeze watchdog) and waits for them.
void StopProcessThreads();
