// Map grid references: labels of indices under a pattern, the floor
// division they use, and references of positions under a grid level.

#include "missions/map_grid.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "world/world_settings.h"

namespace {

TEST(GridLabel, PatternsAndIndices) {
  struct Case {
    const char* pattern;
    int32_t index;
    const char* label;
  };
  const Case cases[] = {
      {"000", 123, "123"},
      {"000", 1234, "234"},  // what is left above the first position is dropped
      {"A", 27, "B"},
      {"A", -1, "Z"},
      {"A0", 27, "C7"},
      {"1", 0, "1"},  // a pattern digit offsets its position
      {"--", 5, ""},
      {"", 5, ""},
      {"00", -1, "99"},
      {"a0", 3, "a3"},
      {"B-00", 104, "C-04"},  // literals between positions keep the index
      {"#A", 0, "#A"},        // a prefix before the first position stays
      {"0K", 7, "7K"},        // K after the first is a literal
      {"0j", 9, "0i"},        // j offsets by 9: (9 + 9) mod 10
      {"A", INT_MIN, "C"},    // floor(-2147483648 / 26) leaves remainder 2
  };
  for (const Case& c : cases) {
    std::string label;
    GridLabel(label, c.pattern, c.index);
    EXPECT_EQ(label, c.label) << c.pattern << " " << c.index;
  }
}

TEST(GridLabel, StaysWithinThirtyOneCharacters) {
  std::string label;
  GridLabel(label, std::string(40, '0'), 12345);
  EXPECT_EQ(label.size(), kMaxGridReferenceLength);
  EXPECT_EQ(label.substr(label.size() - 5), "12345");
  std::string full(30, 'x');
  GridLabel(full, "000", 123);
  EXPECT_EQ(full, std::string(30, 'x') + "1");
}

TEST(FloorDivMod, RemainderIsNeverNegative) {
  struct Case {
    int32_t value;
    int32_t divisor;
    int32_t remainder;
    int32_t quotient;
  };
  const Case cases[] = {{27, 10, 7, 2}, {-1, 10, 9, -1}, {-10, 10, 0, -1}, {-11, 26, 15, -1},
                        {0, 26, 0, 0},  {INT_MIN, 10, 2, -214748365}};
  for (const Case& c : cases) {
    int32_t value = c.value;
    EXPECT_EQ(FloorDivMod(value, c.divisor), c.remainder) << c.value;
    EXPECT_EQ(value, c.quotient) << c.value;
  }
}

GridInfo Level(const char* format, const char* formatX, const char* formatY, float stepX, float stepY) {
  GridInfo grid;
  grid.format = format;
  grid.formatX = formatX;
  grid.formatY = formatY;
  grid.stepX = stepX;
  grid.stepY = stepY;
  grid.inverseStepX = stepX != 0 ? 1 / stepX : 0;
  grid.inverseStepY = stepY != 0 ? 1 / stepY : 0;
  return grid;
}

TEST(MapGridPosition, ColumnsAndRowsFromTheNorthEdgeHalvesToEven) {
  const GridInfo grid = Level("XY", "0", "0", 100, 100);
  const GridFrame frame{0, 0, 15360};
  struct Case {
    Vector3 position;
    const char* reference;
  };
  const Case cases[] = {
      {{250, 0, 15010}, "23"},  // column v = 2.5, row v = 3.5
      {{300, 0, 15010}, "23"},  // on a grid line: 2.5 rounds to 2
      {{50, 0, 15350}, "00"},
      {{1, 0, 15359}, "00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapGridPosition(grid, frame, c.position), c.reference) << c.position.x;
  }
}

TEST(MapGridPosition, NegativeStepsAndLiteralsOfTheFormat) {
  // The sample island's grid: offsets (0, 800), steps 100 and -100.
  const GridInfo grid = Level("X-Y", "00", "00", 100, -100);
  const GridFrame frame{0, 800, 1024};
  // Row v = (1024 - 500 - 800) / -100 = 2.76: the world counts rows the
  // other way, so the nearest of 3.26, minus one.
  EXPECT_EQ(MapGridPosition(grid, frame, {150, 0, 500}), "01-02");
  // Without a world size the index is the nearest of v + 0.5.
  EXPECT_EQ(MapGridPosition(grid, GridFrame{0, 0, 0}, {150, 0, 0}), "02-00");
}

TEST(MapGridPosition, ALongReferenceIsCutAtThirtyOneCharacters) {
  const GridInfo grid = Level("XYXYXYXYXYXY--------", "000", "000", 1, 1);
  const std::string reference = MapGridPosition(grid, GridFrame{0, 0, 1000}, {1.5f, 0, 998.5f});
  EXPECT_EQ(reference.size(), kMaxGridReferenceLength);
  EXPECT_EQ(reference.substr(0, 6), "001001");
}

TEST(MapGridPosition, NoWorldGivesAnEmptyReference) { EXPECT_EQ(MapGridPosition(Vector3{1, 2, 3}), ""); }

}  // namespace
