/*
 * Passes script notifications to a debugger loaded from a shared library, through one process-wide
 * object. Connect loads the library and asks it for the debugger's interface, which then receives
 * the notifications until Stop. With no debugger connected, breakpoint changes go to the script
 * itself and the other notifications do nothing.
 */
#include "exprscript/debug_engine.h"

#include "core/diagnostics.h"

namespace {

// Constructed before main, destroyed at exit, as the debugger expects.
KvDebugEngineFunctions gDebugEngineFunctions;

}  // namespace

void DebugEngineFunctions::BreakpointAdded(IDebugScript* script, int line, int id) {
  if (script != nullptr) script->SetBreakpoint(line, id);
}

void DebugEngineFunctions::BreakpointRemoved(IDebugScript* script, int line, int id) {
  if (script == nullptr) return;
  // After the removal the script is also told to run, which adding a breakpoint does not do.
  script->RemoveBreakpoint(line, id);
  script->RunScript(1);
}

KvDebugEngineFunctions::~KvDebugEngineFunctions() {
  if (library_ != nullptr) platform::CloseLibrary(library_);
}

KvDebugEngineFunctions::State KvDebugEngineFunctions::Connect(const char* absolutePath) {
  // A second call cannot replace the library, not even after Stop, because library_ stays set.
  if (library_ != nullptr || absolutePath == nullptr || absolutePath[0] == '\0') return GetState();
  if (absolutePath[0] != '/') {
    LstF("Script debugger library \"%s\" ignored: give its absolute path", absolutePath);
    return GetState();
  }
  library_ = platform::OpenLibrary(absolutePath);
  if (library_ == nullptr) return GetState();
  LstF("Script debugger library loaded: %s", absolutePath);
  const auto connect =
      reinterpret_cast<ConnectDebugEngine>(platform::FindLibrarySymbol(library_, "Connect"));
  // Without the export, or with a null answer, debugger_ stays null: the state is then Loaded, not
  // Connected.
  if (connect != nullptr) debugger_ = connect(this);
  return GetState();
}

void KvDebugEngineFunctions::Stop() {
  debugger_ = nullptr;
}

KvDebugEngineFunctions::State KvDebugEngineFunctions::GetState() const {
  // Tested first because library_ is set in both the Connected and the Loaded state.
  if (debugger_ != nullptr) return State::Connected;
  return library_ != nullptr ? State::Loaded : State::Absent;
}

void KvDebugEngineFunctions::ScriptLoaded(IDebugScript* script) {
  if (debugger_ != nullptr) debugger_->ScriptLoaded(script);
}

void KvDebugEngineFunctions::ScriptEntered(IDebugScript* script) {
  if (debugger_ != nullptr) debugger_->ScriptEntered(script);
}

void KvDebugEngineFunctions::BreakpointAdded(IDebugScript* script, int line, int id) {
  if (debugger_ != nullptr) {
    // A connected debugger takes over the change completely; the script is not touched from here.
    debugger_->BreakpointAdded(script, line, id);
  } else {
    DebugEngineFunctions::BreakpointAdded(script, line, id);
  }
}

void KvDebugEngineFunctions::BreakpointRemoved(IDebugScript* script, int line, int id) {
  if (debugger_ != nullptr) {
    debugger_->BreakpointRemoved(script, line, id);
  } else {
    DebugEngineFunctions::BreakpointRemoved(script, line, id);
  }
}

void KvDebugEngineFunctions::ScriptTerminated(IDebugScript* script) {
  if (debugger_ != nullptr) debugger_->ScriptTerminated(script);
}

void KvDebugEngineFunctions::BreakpointHit(IDebugScript* script, int id) {
  if (debugger_ != nullptr) debugger_->BreakpointHit(script, id);
}

void KvDebugEngineFunctions::ScriptBroken(IDebugScript* script) {
  if (debugger_ != nullptr) debugger_->ScriptBroken(script);
}

void KvDebugEngineFunctions::DebugText(const char* text) {
  if (debugger_ != nullptr) debugger_->DebugText(text);
}

KvDebugEngineFunctions& TheDebugEngineFunctions() {
  return gDebugEngineFunctions;
}
