/*
 * Forwards the script operations of the application to the global interpreter and the debug
 * engine. InstallScriptLink registers the forwarding object and stores the debugger path, which
 * StartDebuggerLink uses later.
 */
#include "exprscript/script_link/script_link.h"

#include <string>
#include <vector>

#include "app/command_line.h"
#include "config/evaluator.h"
#include "exprscript/debug_engine.h"
#include "exprscript/game_state.h"
#include "exprscript/game_state_evaluator.h"
#include "exprscript/script_errors_switch.h"

void ServerScriptLink::CompactInterpreterTables() {
  GlobalGameState().CompactTables();
}

// The :: in the body selects the free function; without it the method would call itself.
void ServerScriptLink::SetShowScriptErrors(bool show) {
  ::SetShowScriptErrors(show);
}

void ServerScriptLink::StartDebuggerLink() {
  if (!debuggerLibrary_.empty()) TheDebugEngineFunctions().Connect(debuggerLibrary_.c_str());
}

void ServerScriptLink::StopDebuggerLink() {
  TheDebugEngineFunctions().Stop();
}

void ServerScriptLink::ReleaseCallStackKinds() {
  GlobalGameState().ClearCallStackItemKinds();
}

void InstallScriptLink(int argc, const char* const* argv) {
  InstallEvaluatorFactory(&TheGameStateEvaluatorFunctions());

  static ServerScriptLink link;
  // Starts from the present links so that the other entries survive the install.
  AppLinks links = Links();
  links.scripts = &link;
  InstallLinks(links);

  // Skips the program name; an argc of 0 gives an empty list.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLineParams commandLine(arguments);
  if (const std::string* library = commandLine.Find("scriptDebuggerLibrary")) {
    link.SetDebuggerLibrary(*library);
  }
}
