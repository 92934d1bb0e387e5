#pragma once
// The dedicated server's composition root: installs the seams through which
// the layers reach the ones above them, runs the application on the process
// arguments and answers its exit code.
//
// Runs once in a process: the objects behind the seams are function-static
// and live until the process ends, as the process's own services do.

#include <functional>

// What a caller that runs the server inside its own process asks of the run.
struct ServerRunHooks {
  // After each server frame, on the frame loop's thread; true asks for the
  // clean stop a stop signal gives. Given, the run returns after the stop
  // instead of ending the process; empty, a running server ends the process
  // itself.
  std::function<bool()> afterFrame;
};

int RunDedicatedServer(int argc, char** argv, const ServerRunHooks& hooks = {});
