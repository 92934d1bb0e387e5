/*
 * Turns a world position into a map reference by walking the grid's format, where X and Y are
 * replaced by labels and other characters are copied. Each axis is measured in cells, rounded to a
 * cell index and then written as a label by splitting positions off the index with floor
 * divisions. Labels are built from their last character backwards and turned round on output,
 * which stops at the length bound.
 */
#include "missions/map_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "landscape/landscape.h"
#include "src/physics/landscape_height_grid.h"
#include "world/world.h"
#include "world/world_settings.h"

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsAsciiAlnum(char c) { return IsAsciiDigit(c) || IsAsciiUpper(c) || IsAsciiLower(c); }

// A position character after the most significant one counts in tens.
char LowerPositionLabel(char c, int32_t& index) {
  // Takes one position off the index: 47 under '0' gives '7' and leaves 4. Under '3' it gives (7 +
  // 3) % 10, so '0', and the offset carries nothing into the next position.
  if (IsAsciiDigit(c)) return static_cast<char>('0' + (FloorDivMod(index, 10) + (c - '0')) % 10);
  if (c >= 'A' && c <= 'J') return static_cast<char>('A' + (FloorDivMod(index, 10) + (c - 'A')) % 10);
  if (c >= 'a' && c <= 'j') return static_cast<char>('a' + (FloorDivMod(index, 10) + (c - 'a')) % 10);
  return c;
}

// What remains of the index after this position is not written, so the label wraps: 27 under 'A'
// gives 'B', as 1 does.
char MostSignificantLabel(char c, int32_t& index) {
  if (IsAsciiDigit(c)) return static_cast<char>('0' + (FloorDivMod(index, 10) + (c - '0')) % 10);
  if (IsAsciiUpper(c)) return static_cast<char>('A' + (FloorDivMod(index, 26) + (c - 'A')) % 26);
  return static_cast<char>('a' + (FloorDivMod(index, 26) + (c - 'a')) % 26);
}

int32_t NearestIndex(double value) {
  // The current rounding mode rounds halves to the even neighbour.
  const double rounded = std::nearbyint(value);
  // Written as a negation so that NaN also ends here; converting NaN or an out-of-range double to
  // an integer is undefined.
  if (!(rounded >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (rounded > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

// The cell index of a coordinate v in cells; the sign of the world's size in
// cells tells which way the cells count.
int32_t CellIndex(float cells, float worldCells) {
  // Taking off a half before rounding gives the floor inside a cell: 3.2 becomes 2.7, then 3. On
  // an exact edge the tie goes to the even index, so 3.0 gives 2 and 4.0 gives 4.
  if (worldCells > 0) return NearestIndex(static_cast<double>(cells) - 0.5);
  const int32_t index = NearestIndex(static_cast<double>(cells) + 0.5);
  // With a negative step, -2.3 cells becomes -1.8, rounds to -2 and ends as -3. The comparison
  // with the minimum keeps the decrement from overflowing.
  return worldCells < 0 && index > std::numeric_limits<int32_t>::min() ? index - 1 : index;
}

float CurrentWorldSize(const World& world) {
  const Landscape* const landscape = world.ObjectLandscape();
  if (landscape == nullptr) return 0;
  const zrn::LandscapeHeightGrid& grid = landscape->HeightGrid();
  return static_cast<float>(grid.GridWidth()) * grid.CellSize();
}

}  // namespace

int32_t FloorDivMod(int32_t& value, int32_t divisor) {
  int32_t quotient = value / divisor;
  int32_t remainder = value % divisor;
  // Division truncates towards zero, so -3 by 10 first gives 0 and -3, corrected here to -1 and 7.
  if (remainder < 0) {
    remainder += divisor;
    --quotient;
  }
  value = quotient;
  return remainder;
}

void AppendBounded(std::string& text, char c) {
  if (text.size() < kMaxGridReferenceLength) text += c;
}

void AppendUnbounded(std::string& text, const std::string& more) { text += more; }

void GridLabel(std::string& output, const std::string& pattern, int32_t index) {
  const auto first = std::find_if(pattern.begin(), pattern.end(), IsAsciiAlnum);
  // A pattern without a letter or digit adds nothing, not even its literals.
  if (first == pattern.end()) return;
  // Made from the least significant position up; what passes 31 characters
  // is the most significant part and is dropped.
  std::string reversed;
  // Index 17 under "A0" yields '7' here, then 'B' from the first position, and is output as "B7".
  for (auto c = pattern.end() - 1; c != first && reversed.size() < kMaxGridReferenceLength; --c) {
    reversed += LowerPositionLabel(*c, index);
  }
  if (reversed.size() < kMaxGridReferenceLength) reversed += MostSignificantLabel(*first, index);
  for (auto c = first; c != pattern.begin() && reversed.size() < kMaxGridReferenceLength;) {
    reversed += *--c;
  }
  for (auto c = reversed.rbegin(); c != reversed.rend(); ++c) AppendBounded(output, *c);
}

std::string MapGridPosition(const GridInfo& grid, const GridFrame& frame, const Vector3& position) {
  std::string reference;
  for (const char c : std::string(grid.format.CStr())) {
    if (c == 'X' || c == 'x') {
      const float cells = (position.x - frame.offsetX) * grid.inverseStepX;
      GridLabel(reference, grid.formatX.CStr(), CellIndex(cells, frame.worldSize * grid.inverseStepX));
    } else if (c == 'Y' || c == 'y') {
      // Rows count from the north edge.
      const float cells = (frame.worldSize - position.z - frame.offsetY) * grid.inverseStepY;
      GridLabel(reference, grid.formatY.CStr(), CellIndex(cells, frame.worldSize * grid.inverseStepY));
    } else {
      AppendBounded(reference, c);
    }
  }
  return reference;
}

std::string MapGridPosition(const Vector3& position) {
  const World* const world = GetWorld();
  if (world == nullptr) return {};
  const GridInfo* const grid = world->FindGridInfo(0.0f);
  if (grid == nullptr) return {};
  const WorldGeography& geography = world->Geography();
  return MapGridPosition(*grid, {geography.gridOffsetX, geography.gridOffsetY, CurrentWorldSize(*world)},
                         position);
}
