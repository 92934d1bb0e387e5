#pragma once
// An engine event handler that runs a function while a script break waits
// for the debugger: the server keeps its freeze watchdog fed with it, so that
// a debugging session at a break is not taken for a hung main thread.

#include <cstdint>

#include "src/system/engine_events.h"

namespace zrn {

class ScriptBreakWaitHandler final : public EventHandler {
 public:
  using Action = void (*)();
  explicit ScriptBreakWaitHandler(Action onWait) : onWait_(onWait) {}

  int32_t OnEvent(const Event& event) override {
    if (onWait_ != nullptr && event.IsKindOf(&ScriptBreakWaitEvent::kTypeInfo)) onWait_();
    return 0;
  }

 private:
  Action onWait_;
};

}  // namespace zrn
