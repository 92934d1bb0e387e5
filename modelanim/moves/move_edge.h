#pragma once
// One transition of the moves graph: its target move, its cost in
// thousandths and how the character passes it.

#include <cstdint>

enum class MoveEdgeKind : uint8_t { None = 0, Simple = 1, Interpolated = 2 };

struct MoveEdge {
  static constexpr uint16_t kNoTarget = 0xFFFF;

  // The configured cost, times 1000 to the nearest integer (ties to even),
  // clamped to 16 bits; not a number costs 0.
  static int16_t CostFromConfig(float cost);

  // -1 for none. Held in 16 bits: move ids stay below 65,535.
  int32_t Target() const { return target == kNoTarget ? -1 : target; }
  float Cost() const { return static_cast<float>(cost) * 0.001f; }

  uint16_t target = kNoTarget;
  int16_t cost = -1;
  MoveEdgeKind kind = MoveEdgeKind::None;
  uint8_t ignoreMinPlayTime = 0;
};
