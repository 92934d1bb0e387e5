#pragma once
// The game object's small natives that give scripts the clocks, the frame
// statistics, the profiler, the storage back end's timed events and the
// user-interface manager (none on the server), and the accessors other
// parts of the game call on the game object.

#include <cstdint>

#include "src/script/vm/script_types.h"

namespace zrn {
class ScriptModule;
}

namespace game {

// Where the script clocks read the time since the engine's start, in
// milliseconds; the performance counter unless a test installs its own.
class ScriptTimer {
 public:
  virtual ~ScriptTimer() = default;
  virtual double Milliseconds() const = 0;
};
// Null restores the performance counter; the previous timer.
const ScriptTimer* InstallScriptTimer(const ScriptTimer* timer);

// "GetTime": whole milliseconds, held at the integer's largest value rather
// than wrapped. "GetTickTime": seconds of the low 32 bits of the
// milliseconds, so it starts again near 0 every 2^32 ms.
int32_t ScriptTimeMilliseconds();
float ScriptTickSeconds();

// The current mission's script module; null without a game object or a
// mission.
zrn::ScriptModule* GetMissionScriptModule();

// What "RequestRestart" ends the process with: the code when it is an exit
// status (0 to 255), else 1 with a report line naming the code.
int32_t RestartExitStatus(int32_t code);

void NativeGetWorkspace(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetUIManager(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetTime(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetTickTime(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetDayTime(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetFps(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeProfilerStart(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeProfilerStop(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeProfilerMonitorValueFloat(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetLastHiveEvent(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
