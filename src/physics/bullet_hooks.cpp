#include "src/physics/bullet_hooks.h"

#include <LinearMath/btAlignedAllocator.h>
#include <LinearMath/btQuickprof.h>

#include <mutex>
#include <vector>

#include "core/memory/mem_table.h"
#include "core/profiler/profiler.h"

namespace zrn {
namespace {

void* Allocate(size_t size) { return TheMemFunctions().Alloc(size); }
void Free(void* block) { TheMemFunctions().Free(block); }
void* AllocateAligned(size_t size, int alignment) {
  return TheMemFunctions().AllocAligned(size, static_cast<size_t>(alignment));
}
void FreeAligned(void* block) { TheMemFunctions().FreeAligned(block); }

// Whether each open zone of this thread opened a profiler scope: the
// profiler may be switched on or off between a zone's entry and its exit.
thread_local std::vector<bool> tOpenZones;

void EnterZone(const char* name) {
  const bool record = profiler_detail::gEnabledProfilers.load(std::memory_order_relaxed) != 0;
  if (record) ProfilerScopeBegin(TheProfiler(), "phys", name, false);
  tOpenZones.push_back(record);
}

void LeaveZone() {
  if (tOpenZones.empty()) return;
  const bool recorded = tOpenZones.back();
  tOpenZones.pop_back();
  if (recorded) ProfilerScopeEnd(TheProfiler());
}

}  // namespace

void InstallBulletHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    btAlignedAllocSetCustom(Allocate, Free);
    btAlignedAllocSetCustomAligned(AllocateAligned, FreeAligned);
    btSetCustomEnterProfileZoneFunc(EnterZone);
    btSetCustomLeaveProfileZoneFunc(LeaveZone);
  });
}

}  // namespace zrn
