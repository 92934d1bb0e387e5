#pragma once
// Map grid references: a world position named the way the world's map
// prints it ("B07", "045123"), following the grid description of the
// current world.

#include <cstdint>
#include <string>

#include "core/math/vector3.h"

struct GridInfo;

// References and labels hold at most this many characters (the callers'
// buffers are 32 bytes).
inline constexpr size_t kMaxGridReferenceLength = 31;

// The remainder of value / divisor in [0, divisor); value becomes the floor
// of the quotient. The divisor is positive.
int32_t FloorDivMod(int32_t& value, int32_t divisor);

// Appends a character unless the text already holds 31.
void AppendBounded(std::string& text, char c);
// Appends without a limit.
void AppendUnbounded(std::string& text, const std::string& more);

// Appends the label of an index under a pattern: the first letter or digit
// is the most significant position (a letter counts in 26s), every later
// digit, A to J or a to j a further position in 10s, other characters are
// literals; pattern characters other than "0", "A" and "a" offset their
// position. The output never passes 31 characters.
void GridLabel(std::string& output, const std::string& pattern, int32_t index);

// The grid's origin and the world's size in metres, as the reference reads
// them.
struct GridFrame {
  float offsetX = 0;
  float offsetY = 0;
  float worldSize = 0;
};
// The reference of a position under one grid level: at most 31 characters.
std::string MapGridPosition(const GridInfo& grid, const GridFrame& frame, const Vector3& position);
// The same under the current World's first level (zoomMax 0 or more); empty
// without a World or a level.
std::string MapGridPosition(const Vector3& position);
