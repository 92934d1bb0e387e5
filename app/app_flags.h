#pragma once
// The process-wide application flags through which start-up, the console,
// scripts and the economy ask the server to stop. They are written from other
// threads and from signal handlers and read once per pass of the server
// loop, so they are lock-free atomics; a request takes effect at the end of
// the current pass.

#include <atomic>

static_assert(std::atomic<bool>::is_always_lock_free, "the flags are set from signal handlers");
static_assert(std::atomic<int>::is_always_lock_free, "the flags are set from signal handlers");

// This program is the dedicated server; the windowed game and the headless
// client are other builds.
inline constexpr bool DedicatedServerFlag = true;

// Ends the server loop: the only flag that stops the dedicated server.
extern std::atomic<bool> AppQuit;
// Script, economy or viewer asked to end; the frame step turns it into
// RunQuit, which the dedicated server does not act on.
extern std::atomic<bool> AppExitRequested;
// Ends the loops of the other builds; network waits give up when it is set.
extern std::atomic<bool> RunQuit;
// A script asked for a restart once the driver returns.
extern std::atomic<bool> RestartRequested;
// The world start-up is over: every pass of the server loop runs a frame.
extern std::atomic<bool> AppReady;
// The console is the active application: input is updated.
extern std::atomic<bool> AppActive;
// The initialisation has begun; the shutdown does nothing without it.
extern std::atomic<bool> InitStarted;

// The process runs as the world viewer (never this build's server): the
// world's run-state tests then answer yes.
extern std::atomic<bool> ViewerModeFlag;
// The application's window is inactive; a server without a window never is.
extern std::atomic<bool> AppInactive;
// The code the process ends with after its shutdown: 0, or 1 when a fault
// found in play stopped the server.
extern std::atomic<int> AppExitCode;

// Which loop is running: 1 in the server loop and the plain message pump, 2
// inside a limited pump or while the world is created, 0 once the world
// exists during start-up.
extern std::atomic<int> LoopPhase;

// The operator's stop request (the console window closed): sets AppQuit and
// RunQuit. Safe inside a signal handler.
void RequestServerStop();

// Puts every flag back to its start value (tests).
void ResetAppFlags();
