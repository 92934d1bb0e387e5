#pragma once
// Wires the expression language into the application, which lies below it:
// the configuration evaluator factory, the interpreter's operations of the
// application's script link, and the script debugger when the command line
// names its library with "-scriptDebuggerLibrary=<absolute path>"; the
// world's start-up connects it.

#include <string>
#include <utility>

#include "app/app_links.h"

class ServerScriptLink final : public ScriptLink {
 public:
  // Trims the global interpreter's tables to their counts; every table the
  // start-up list filled stays.
  void CompactInterpreterTables() override;
  void SetShowScriptErrors(bool show) override;
  // Connects the debugger library the command line named, if any.
  void StartDebuggerLink() override;
  void StopDebuggerLink() override;
  void ReleaseCallStackKinds() override;

  void SetDebuggerLibrary(std::string library) { debuggerLibrary_ = std::move(library); }

 private:
  std::string debuggerLibrary_;
};

// Installs all of the above; called once, before the application runs.
void InstallScriptLink(int argc, const char* const* argv);
