/*
 * Answers script calls on the game object by passing them to engine services such as the clock,
 * frame statistics, profiler and storage events. A native reads its arguments by slot and answers
 * through the result variable or through out arguments. Both script clocks draw on one installed
 * timer, so replacing it moves them together; they differ only in how they fit the count into a
 * script number.
 */
#include "bindings/scripting/game_access_natives.h"

#include <limits>

#include "app/frame_statistics.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/options_menu_natives.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/shared_natives.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "persistence/hive.h"
#include "persistence/hive_events.h"
#include "src/script/classes/native_args.h"
#include "src/script/vm/script_context.h"
#include "world/game_globals.h"

namespace game {

namespace {

using zrn::native_args::AssignText;
using zrn::native_args::Float;
using zrn::native_args::OutInt;
using zrn::native_args::ResultFloat;
using zrn::native_args::ResultInt;
using zrn::native_args::ResultObject;
using zrn::native_args::Text;

class PerformanceCounterTimer final : public ScriptTimer {
 public:
  double Milliseconds() const override { return GetPerformanceTime(1000.0); }
};

// The timer is built on first use and lives until the program ends, so its address can stand as
// the default without an owner.
const ScriptTimer& DefaultTimer() {
  static const PerformanceCounterTimer timer;
  return timer;
}

// Returned by reference so that InstallScriptTimer can replace the pointer. It starts at the
// default and a null is swapped for the default, so readers dereference it without a check.
const ScriptTimer*& InstalledTimer() {
  static const ScriptTimer* timer = &DefaultTimer();
  return timer;
}

// The counted whole milliseconds of the engine's clock.
uint64_t WholeMilliseconds() {
  const double milliseconds = InstalledTimer()->Milliseconds();
  // Written as a negated comparison so that NaN also gives 0; converting NaN or a negative number
  // of -1 or less to unsigned is undefined.
  if (!(milliseconds > 0.0)) return 0;
  // The bound is the largest double below 2^64 (2^64 - 2048). From there on the result is the
  // maximum, since a double of 2^64 or more can't be converted.
  if (milliseconds >= 18446744073709549568.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(milliseconds);
}

// The event's seconds left, truncated and held within an int.
int32_t SecondsLeft(const HiveEvent& event) {
  // NaN, zero and an event already past its time all give 0.
  if (!(event.remaining > 0.0f)) return 0;
  // This is the largest float below 2^31 (2^31 - 128), so the cast below stays in range; 12.9
  // seconds becomes 12.
  if (event.remaining >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(event.remaining);
}

constexpr int32_t kNoEventKind = 3;
constexpr const char* kNoEventText = "...";

}  // namespace

// The timer is not owned: it must live until another is installed. The first call returns the
// default timer, not null, so a caller can hand the result back to restore it.
const ScriptTimer* InstallScriptTimer(const ScriptTimer* timer) {
  const ScriptTimer* const previous = InstalledTimer();
  InstalledTimer() = timer != nullptr ? timer : &DefaultTimer();
  return previous;
}

int32_t ScriptTimeMilliseconds() {
  const uint64_t milliseconds = WholeMilliseconds();
  // Compared in 64 bits before narrowing. The limit of 2147483647 ms is reached after about 24.8
  // days, and the clock then stands still.
  constexpr auto kLargest = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(milliseconds < kLargest ? milliseconds : kLargest);
}

float ScriptTickSeconds() {
  // The cast to 32 bits does the wrapping: 4294968296 ms leaves 1000, which gives 1.0 second.
  return static_cast<float>(static_cast<uint32_t>(WholeMilliseconds())) * 0.001f;
}

zrn::ScriptModule* GetMissionScriptModule() {
  const CGame* const game = GetGame();
  return game != nullptr && game->Mission() != nullptr ? game->MissionModule() : nullptr;
}

int32_t RestartExitStatus(int32_t code) {
  // A code of 256, for example, would be kept as 0 and read as success.
  if (code >= 0 && code <= 255) return code;
  // The operating system keeps the low eight bits of a status, which would
  // name another cause of the end.
  LstF("Restart requested with exit code %d, which is no exit status: the server ends with 1",
       code);
  return 1;
}

void NativeGetWorkspace(zrn::Instance* self, void**, zrn::Variable* result) {
  // The cast yields null for a null or foreign instance, and the script then receives a null
  // object.
  CGame* const game = dynamic_cast<CGame*>(self);
  ResultObject(result, game != nullptr ? game->Workspace() : nullptr);
}

void NativeGetUIManager(zrn::Instance*, void**, zrn::Variable* result) {
  // Without a manager the script gets an error when a context is running, and the result is still
  // set to null so that it isn't left unwritten.
  if (zrn::Instance* const manager = TheScriptGlobalObjects().uiManager) {
    ResultObject(result, manager);
    return;
  }
  // The server has no user interface to give.
  if (zrn::ScriptContext* const context = zrn::ScriptContext::Current())
    context->VMError("Calling CGame::GetUIManager (using UI in general) on server is illegal");
  ResultObject(result, nullptr);
}

void NativeGetTime(zrn::Instance*, void**, zrn::Variable* result) {
  ResultInt(result, ScriptTimeMilliseconds());
}

void NativeGetTickTime(zrn::Instance*, void**, zrn::Variable* result) {
  ResultFloat(result, ScriptTickSeconds());
}

void NativeGetDayTime(zrn::Instance*, void**, zrn::Variable* result) {
  // Turns a fraction of the day into hours: 0.5 becomes 12.0.
  ResultFloat(result, TheGameGlobals().clock.TimeOfDay() * 24.0f);
}

void NativeGetFps(zrn::Instance*, void**, zrn::Variable* result) {
  // The average covers 16 frames and is scaled by a thousandth, so an average of 20 reaches the
  // script as 0.02.
  ResultFloat(result, TheFrameStatistics().AverageOfLastFrames(16) * 0.001f);
}

void NativeProfilerStart(zrn::Instance*, void** arguments, zrn::Variable*) {
  Profiler& profiler = TheProfiler();
  // Leaves before the argument is read, so a disabled profiler costs only this test.
  if (!profiler.Enabled()) return;
  // The script's text goes when the call returns: both are interned.
  ProfilerScopeBegin(profiler, Text(arguments, 0), "game::CGame::ProfilerStart", true);
}

void NativeProfilerStop(zrn::Instance*, void**, zrn::Variable*) {
  Profiler& profiler = TheProfiler();
  if (profiler.Enabled()) ProfilerScopeEnd(profiler);
}

void NativeProfilerMonitorValueFloat(zrn::Instance*, void** arguments, zrn::Variable* result) {
  Profiler& profiler = TheProfiler();
  // The script learns from the result whether the value was recorded.
  const bool recorded = profiler.Enabled();
  if (recorded) ProfilerCounter(profiler, Text(arguments, 0), Float(arguments, 1), nullptr, true);
  ResultBool(result, recorded);
}

void NativeGetLastHiveEvent(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // The event is taken before the arguments are checked. The three outputs are then checked one by
  // one, so a refused one doesn't stop the others. With no event ready they become "...", 0 and 3.
  const HiveEvent* const event = GetHive().Events().PopReadyEvent();
  if (IsWritableTextArgument(self, "GetLastHiveEvent", 0))
    AssignText(arguments, 0, event != nullptr ? event->text.c_str() : kNoEventText);
  if (IsOutArgument(self, "GetLastHiveEvent", 1, zrn::kKindInt))
    *OutInt(arguments, 1) = event != nullptr ? SecondsLeft(*event) : 0;
  if (IsOutArgument(self, "GetLastHiveEvent", 2, zrn::kKindInt))
    *OutInt(arguments, 2) = event != nullptr ? event->type : kNoEventKind;
}

}  // namespace game
