// The rules of one melee frame's sweep: the lines between two blade
// positions and which contacts of the lines are struck.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "game/characters/simulation/melee_sweep.h"
#include "models/lod_shape.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"

namespace melee_sweep_test {
namespace {

using melee_sweep::LineContact;

TEST(MeleeSweepLines, TheBladesTravelGivesALineEveryFifteenCentimetresUpToSixteen) {
  struct Case {
    const char* name;
    bool hadPrevious;
    Vector3 moveStart;
    Vector3 moveEnd;
    int32_t steps;
  };
  // The end that travels further sets the count, not the sum or the mean. Half a metre at one end
  // and 0.3 m at the other gives ceil(0.5 / 0.15) = 4, where the sum would give 6. 15.1 cm is just
  // over one interval and gives 2. Without a previous line, or with a blade that is not finite,
  // the answer is the single present line.
  const Case cases[] = {
      {"half a metre: ceil(3.33) = 4", true, {0.5f, 0, 0}, {0.3f, 0, 0}, 4},
      {"4 cm: none between", true, {0.04f, 0, 0}, {0.0f, 0.03f, 0}, 1},
      {"just over 5 cm at one end", true, {0, 0, 0}, {0, 0, 0.051f}, 1},
      {"15.1 cm", true, {0, 0.151f, 0}, {0, 0, 0}, 2},
      {"no previous line", false, {5, 0, 0}, {5, 0, 0}, 1},
      {"a teleported blade is capped", true, {500, 0, 0}, {0, 0, 0}, 16},
      {"a non-finite blade", true, {std::numeric_limits<float>::infinity(), 0, 0}, {0, 0, 0}, 1},
  };
  // The last blade line lies away from the origin, so the count must come from the difference of
  // the positions and not from the positions themselves.
  const Vector3 lastStart(1.0f, 1.0f, 1.0f);
  const Vector3 lastEnd(1.5f, 1.0f, 1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(melee_sweep::TravelSteps(c.hadPrevious, lastStart, lastEnd, lastStart + c.moveStart, lastEnd + c.moveEnd),
              c.steps);
  }
}

// Distinct object addresses for the contacts; never dereferenced.
Object* Fake(uintptr_t n) { return reinterpret_cast<Object*>(n * 64); }

// The fields are the object, the ground flag and the character flag, in that order. The ground has
// no object of its own.
LineContact Ground() { return {nullptr, true, false, {}}; }
// The default numbers of Crate and Character differ, so the two never pass for the same object.
LineContact Crate(uintptr_t n = 1) { return {Fake(n), false, false, {}}; }
LineContact Character(uintptr_t n = 9) { return {Fake(n), false, true, {}}; }

// Turns the ground into a null entry, so a case can list what was struck, in order, as plain
// pointers.
std::vector<Object*> Objects(const std::vector<LineContact>& struck) {
  std::vector<Object*> objects;
  for (const LineContact& contact : struck) objects.push_back(contact.ground ? nullptr : contact.object);
  return objects;
}

TEST(MeleeSweepStrikes, TheLinesStrikeByTheSwingsRules) {
  struct Case {
    const char* name;
    std::vector<std::vector<LineContact>> lines;
    bool groundSeenBefore;
    std::vector<Object*> struck;
    bool groundSeenAfter;
  };
  // Once a crate is struck, the sweep looks at one more line, and there only a character can still
  // be struck. A character ends the sweep on its own line. The ground never ends it and counts
  // once in a swing, even when it was met in an earlier frame.
  const Case cases[] = {
      {"ground first, then a character: both, the ground once", {{Ground()}, {Character()}, {Ground()}}, false,
       {nullptr, Fake(9)}, true},
      {"a crate, then a character on the next line", {{Crate()}, {Character()}}, false, {Fake(1), Fake(9)}, false},
      {"a crate, then another crate: the second is not struck", {{Crate(1)}, {Crate(2)}}, false, {Fake(1)}, false},
      {"the sweep ends one line after the crate", {{Crate()}, {}, {Character()}}, false, {Fake(1)}, false},
      {"a character ends the sweep at once", {{Character()}, {Crate()}}, false, {Fake(9)}, false},
      {"ground again later in the swing adds nothing", {{Ground()}}, true, {}, true},
      {"an object met by two lines is struck once", {{Crate(3), Character(9)}, {Character(9)}}, false,
       {Fake(3), Fake(9)}, false},
      {"lines that meet nothing strike nothing", {{}, {}}, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SelectStruck both reads and updates this flag, which is how a swing remembers the ground
    // from one frame to the next. The case is const, so the test passes a copy.
    bool groundSeen = c.groundSeenBefore;
    EXPECT_EQ(Objects(melee_sweep::SelectStruck(c.lines, groundSeen)), c.struck);
    EXPECT_EQ(groundSeen, c.groundSeenAfter);
  }
  // The ground alone does not count here, but it does not hide an object met along with it.
  EXPECT_FALSE(melee_sweep::StrikesMoreThanGround({Ground()}));
  EXPECT_TRUE(melee_sweep::StrikesMoreThanGround({Ground(), Crate()}));
}

// The sample's hammer carries its blade line; the rifle, which is no melee
// weapon, has none.
TEST(MeleeSweepBlade, TheSampleHammersModelNamesItsBladeLine) {
  struct Case {
    const char* file;
    bool known;
  };
  for (const Case& c : {Case{"hammer.json", true}, Case{"rifle.json", false}}) {
    SCOPED_TRACE(c.file);
    const std::string path = (vorn::test::SourceTree() / "data/sample/models" / c.file).string();
    std::string error;
    const Ref<LODShape> model = model_builder::BuildModelFromFile(path.c_str(), c.file, error);
    ASSERT_TRUE(model) << error;
    const melee_sweep::BladePoints points = melee_sweep::FindBladePoints(*model);
    EXPECT_EQ(points.Known(), c.known);
    if (c.known) {
      // Two named points at the same place would count as known and yet give a blade of no length.
      EXPECT_NE(points.start, points.end);
    }
  }
}

}  // namespace
}  // namespace melee_sweep_test
