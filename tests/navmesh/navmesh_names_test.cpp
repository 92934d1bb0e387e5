/*
 * Checks how area and flag names from text become numbers, and which names are reported as
 * invalid. Each test calls the two lookup functions directly and compares the result, then reads
 * the log lines caught by a sink that the fixture installs and afterwards takes out again. The log
 * matters because a refused name still returns a usable value.
 */
#include "navmesh/navmesh_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/system/engine_log.h"

namespace {

// Static because the sink is a plain function with no object to write to; the fixture empties it
// before each test.
std::vector<std::string>& NameLogLines() {
  static std::vector<std::string> lines;
  return lines;
}

void CaptureNameLogLine(uint32_t, uint32_t, const char* text) { NameLogLines().push_back(text); }

class NavmeshNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NameLogLines().clear();
    previous_ = zrn::SetEngineLogSink(&CaptureNameLogLine);
  }
  void TearDown() override { zrn::SetEngineLogSink(previous_); }

 private:
  zrn::EngineLogSink previous_ = nullptr;
};

TEST_F(NavmeshNamesTest, AreaNamesGiveTheirIdsAndInvalidOnesAreReported) {
  struct Case {
    std::string name;
    int32_t area;
    const char* error;  // null: no line
  };
  // Case doesn't matter. Jump areas run from 48 to 63, the number being added to 48: JUMP3 gives
  // 51. A number out of range, or a name that merely contains jump, is reported and falls back to
  // 48; other unknown names give 0.
  const Case cases[] = {
      {"terrain", 1, nullptr},
      {"Water", 2, nullptr},
      {"waterdeepsea", 5, nullptr},
      {"building", 8, nullptr},
      {"DoorClosed", 13, nullptr},
      {"crouch", 16, nullptr},
      {"jump", 48, nullptr},
      {"JUMP3", 51, nullptr},
      {"jump15", 63, nullptr},
      {"jump16", 48, "Navmesh area type name 'jump16' is invalid"},
      {"jump-1", 48, "Navmesh area type name 'jump-1' is invalid"},
      {"superjump", 48, "Navmesh area type name 'superjump' is invalid"},
      {"lava", 0, "Navmesh area type name 'lava' is invalid"},
      {std::string(256, 'a'), 0, nullptr},
  };
  for (const Case& c : cases) {
    NameLogLines().clear();
    EXPECT_EQ(zrn::NavmeshAreaFromName(c.name), c.area) << c.name;
    if (c.error != nullptr) {
      // Stops the test before the line is indexed if none was logged.
      ASSERT_EQ(NameLogLines().size(), 1u) << c.name;
      EXPECT_EQ(NameLogLines()[0], c.error);
    } else if (c.name.size() <= zrn::kNavmeshNameMaxLength) {
      // Over-long names are left out of this check because they may log, as the next test shows.
      EXPECT_TRUE(NameLogLines().empty()) << c.name;
    }
  }
}

TEST_F(NavmeshNamesTest, OverLongNamesAreRefusedNotCut) {
  // Cut to 255 bytes both would read as valid names.
  const std::string area = "terrain" + std::string(300, ' ');
  EXPECT_EQ(zrn::NavmeshAreaFromName(area), 0);
  // 51 would mean that the start had been read as jump3; 48 is the fallback for a refused jump
  // name.
  EXPECT_EQ(zrn::NavmeshAreaFromName("jump3" + std::string(300, 'x')), 48);
  EXPECT_EQ(zrn::NavmeshFlagsFromName("walk" + std::string(300, ' ')), 0);
  // One line for each of the three names refused so far.
  ASSERT_EQ(NameLogLines().size(), 3u);
  EXPECT_NE(NameLogLines()[0].find("is invalid"), std::string::npos);
  EXPECT_EQ(zrn::NavmeshAreaFromName(std::string(254, ' ') + "X"), 0);
}

TEST_F(NavmeshNamesTest, FlagNamesGiveTheirBitsAndUnknownOnesZero) {
  struct Case {
    const char* name;
    uint16_t flags;
  };
  // Most names stand for one bit. The exceptions are none, all, and jump, which joins jumpover and
  // jumpdown: 128 + 256 = 384.
  const Case cases[] = {
      {"none", 0},       {"walk", 1},      {"Disabled", 2},   {"door", 4},
      {"inside", 8},     {"swim", 16},     {"swimsea", 32},   {"ladder", 64},
      {"jumpover", 128}, {"jumpdown", 256}, {"jump", 384},    {"climb", 512},
      {"crawl", 1024},   {"CROUCH", 2048},  {"all", 0xFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(zrn::NavmeshFlagsFromName(c.name), c.flags) << c.name;
  // The name none gives 0 silently and an unknown name gives 0 with a line, so the log is what
  // tells them apart.
  EXPECT_TRUE(NameLogLines().empty());
  EXPECT_EQ(zrn::NavmeshFlagsFromName("fly"), 0);
  ASSERT_EQ(NameLogLines().size(), 1u);
  EXPECT_EQ(NameLogLines()[0], "Navmesh flag name 'fly' is invalid");
}

}  // namespace
