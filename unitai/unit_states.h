#pragma once
// What an AI unit is doing, as its brain holds it and scripts, vehicles
// and saves name it: the unit state, the planning and move modes, the
// combat mode, the life state and the bits of the features switched off.
// Each has a name table (rows closed by -1 without a name) through which
// the archive saves the value by its name.

#include <cstdint>

struct EnumName;

enum class UnitState : int32_t {
  Wait = 0,
  Init = 1,
  InitFailed = 2,
  Busy = 3,
  Ok = 4,
  Delay = 5,
  Cargo = 6,
  Stopping = 7,
  Replan = 8,
  Stopped = 9,
  Planning = 10,
};

enum class PlanningMode : int32_t {
  DoNotPlan = 0,
  DoNotPlanFormation = 1,
  LeaderPlanned = 2,
  LeaderDirect = 3,
  VehiclePlanned = 4,
};

enum class UnitMoveMode : int32_t { DirectNormal = 0, DirectExact = 1, Normal = 2, Exact = 3 };

// The combat mode (the brain's semaphore) as the world's table numbers it.
inline constexpr int32_t kCombatModeYellow = 3;

// Sides as the object layer numbers them.
enum class UnitSide : int32_t {
  East = 0,
  West = 1,
  Guer = 2,
  Civ = 3,
  Unknown = 4,
  Enemy = 5,
  Friendly = 6,
  Logic = 7,
};

// "ALIVE" 0 ... "UNCONSCIOUS" 3.
const EnumName* GetLifeStateNames();
// "WAIT" 0 ... "PLANNING" 10.
const EnumName* GetUnitStateNames();
// "DIRECT NORMAL" 0 ... "EXACT" 3.
const EnumName* GetMoveModeNames();
// "DoNotPlan" 0 ... "VEHICLE PLANNED" 4.
const EnumName* GetPlanningModeNames();
// "NO CHANGE" -1, "BLUE" 0 ... "RED" 4.
const EnumName* GetUnitCombatModeNames();
// The disabled-feature bits in table order: "TARGET" 1, "AUTOTARGET" 4,
// "MOVE" 2, "ANIM" 8, "FSM" 64.
const EnumName* GetDisabledAIFlagNames();
// "NO" 0 ... "TGT-GLANCE" 6 before "AROUND" 5.
const EnumName* GetWatchModeNames();
// The brain's state-machine kinds: "Formation" 0.
const EnumName* GetBrainFSMKindNames();
// "Danger" 0.
const EnumName* GetDangerKindNames();
