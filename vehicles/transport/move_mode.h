#pragma once
// The move command a crewed vehicle's AI gives it, stored in archives by name.

#include <cstdint>

enum class MoveMode : int32_t { Formation = 0, Move = 1, Back = 2, Stop = 3, Slow = 4, Forward = 5, Fast = 6 };
inline constexpr int32_t kMoveModeCount = 7;

// "FORMATION" ... "FAST"; null for a value outside the enumeration.
const char* MoveModeName(MoveMode mode);
// The mode of a name (case ignored); false, `mode` unchanged, for another name.
bool MoveModeFromName(const char* name, MoveMode& mode);
