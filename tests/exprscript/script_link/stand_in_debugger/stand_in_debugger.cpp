// A stand-in for the external script debugger: it records each notification
// it receives as one line, which the tests read through "RecordedNotifications".

#include <cstdio>
#include <string>

#include "exprscript/debug_engine.h"

namespace {

// One text for as long as the library is loaded. Nothing clears it, so a reader notes its length
// first and compares only what follows.
std::string gRecorded;

// A negative number means "not given", so 0 is still written: Record("hit", 0) adds "hit 0".
void Record(const char* name, int first = -1, int second = -1) {
  char line[96];
  if (second >= 0) {
    std::snprintf(line, sizeof line, "%s %d %d\n", name, first, second);
  } else if (first >= 0) {
    std::snprintf(line, sizeof line, "%s %d\n", name, first);
  } else {
    std::snprintf(line, sizeof line, "%s\n", name);
  }
  gRecorded += line;
}

class RecordingDebugger final : public IDebugEngine {
 public:
  void ScriptLoaded(IDebugScript*) override { Record("loaded"); }
  void ScriptEntered(IDebugScript*) override { Record("entered"); }
  void BreakpointAdded(IDebugScript*, int line, int id) override { Record("added", line, id); }
  void BreakpointRemoved(IDebugScript*, int line, int id) override { Record("removed", line, id); }
  void ScriptTerminated(IDebugScript*) override { Record("terminated"); }
  void BreakpointHit(IDebugScript*, int id) override { Record("hit", id); }
  void ScriptBroken(IDebugScript*) override { Record("broken"); }
  // Appended directly, since the fixed line buffer in Record would cut a long text.
  void DebugText(const char* text) override { gRecorded += std::string("text ") + text + "\n"; }
};

RecordingDebugger gDebugger;

}  // namespace

extern "C" {

#ifndef VORN_STAND_IN_WITHOUT_CONNECT
// C linkage and default visibility let the host find this by its plain name. The engine returned
// is a global of the library, so the caller must not delete it.
__attribute__((visibility("default"))) IDebugEngine* Connect(IToApp* app) {
  app->Request();
  Record("connected");
  return &gDebugger;
}
#endif

// The pointer leads into the growing record and holds only until the next notification.
__attribute__((visibility("default"))) const char* RecordedNotifications() {
  return gRecorded.c_str();
}
}
