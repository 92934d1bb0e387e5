#pragma once
// The UI clock that uisleep waits on: it runs in real time and does not
// stop with the game. The layer that owns the clocks installs the real one;
// until then the UI clock follows the game clock, which the first reading
// notes once in the report log.

#include "core/time.h"

class ScriptUIClock {
 public:
  virtual ~ScriptUIClock() = default;
  virtual Time Now() const;
};

// The installed clock; never null.
const ScriptUIClock& TheScriptUIClock();
// Installs a clock (null: the stand-in) and returns the previous one.
const ScriptUIClock* InstallScriptUIClock(const ScriptUIClock* clock);
