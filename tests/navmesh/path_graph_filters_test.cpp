/*
 * Checks how path filters are loaded from config text and how a filter then decides whether a
 * polygon may be used. Load parses a text, hands its filter class to the loader and returns the
 * filters by value, while a captured log shows which entries were refused. The tests then look
 * filters up by name and read their flag masks, their costs per area and the answer of Passes.
 */
#include "navmesh/path_graph_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "src/system/engine_log.h"

namespace {

std::vector<std::string>& FilterLogLines() {
  static std::vector<std::string> lines;
  return lines;
}

void CaptureFilterLogLine(uint32_t, uint32_t, const char* text) {
  FilterLogLines().push_back(text);
}

class PathGraphFiltersTest : public ::testing::Test {
 protected:
  // The captured lines are static and shared by the tests, so they are cleared before the new sink
  // goes in.
  void SetUp() override {
    FilterLogLines().clear();
    previousSink_ = zrn::SetEngineLogSink(&CaptureFilterLogLine);
  }
  void TearDown() override { zrn::SetEngineLogSink(previousSink_); }

  // The filters of the text's class "PathGraphFilters".
  zrn::PathGraphFilters Load(const std::string& text) {
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    file_ = std::make_unique<ParamFile>();
    EXPECT_EQ(file_->ParseStream(in), LSOK) << text;
    zrn::PathGraphFilters filters;
    const ParamEntryPtr filtersClass = file_->FindEntry("PathGraphFilters");
    // A text without the class gives an empty entry pointer, which is passed on as null; the
    // loader has to accept that and load nothing.
    filters.Load(filtersClass ? filtersClass.operator->() : nullptr);
    return filters;
  }

  bool Logged(const std::string& part) const {
    for (const std::string& line : FilterLogLines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  zrn::EngineLogSink previousSink_ = nullptr;
  std::unique_ptr<ParamFile> file_;
};

// The unknown flag 'fly' adds no bit, so the exclude mask is just 2 | 4. The unknown area 'lava'
// does have an effect: its cost of 9 is written to area 0. Filter names are matched with their
// case, so "animal" finds nothing.
TEST_F(PathGraphFiltersTest, FlagsAndCostsAreReadByName) {
  const auto filters = Load(R"(
class PathGraphFilters {
  class Animal {
    class Flags {
      include[] = {"walk", "Swim"};
      exclude[] = {"disabled", "door", "fly"};
      exclusive[] = {"inside"};
    };
    class Costs {
      water = 4.5;
      jump3 = 2;
      lava = 9;
    };
  };
};
)");
  const zrn::PathGraphFilter* const animal = filters.Find("Animal");
  ASSERT_NE(animal, nullptr);
  EXPECT_EQ(animal->includeFlags, 1 | 16);
  EXPECT_EQ(animal->excludeFlags, 2 | 4);
  EXPECT_EQ(animal->exclusiveFlags, 8);
  EXPECT_FLOAT_EQ(animal->costs[2], 4.5f);
  EXPECT_FLOAT_EQ(animal->costs[51], 2.0f);
  // An unknown area name lands on area 0, as the name lookup says.
  EXPECT_FLOAT_EQ(animal->costs[0], 9.0f);
  EXPECT_FLOAT_EQ(animal->costs[1], 1.0f);
  EXPECT_TRUE(Logged("Navmesh flag name 'fly' is invalid"));
  EXPECT_TRUE(Logged("Navmesh area type name 'lava' is invalid"));
  EXPECT_EQ(filters.Find("animal"), nullptr);
}

TEST_F(PathGraphFiltersTest, PolygonsPassByFlagsAndAnOpenArea) {
  const auto filters = Load(R"(
class PathGraphFilters {
  class NoFlags {};
  class Walker {
    class Flags { include[] = {"walk"}; exclude[] = {"door"}; exclusive[] = {"inside"}; };
    class Costs { water = 0; };
  };
};
)");
  const zrn::PathGraphFilter* const noFlags = filters.Find("NoFlags");
  ASSERT_NE(noFlags, nullptr);
  // At least one include flag has to match, so a filter without any lets no polygon through, even
  // one with all flag bits set.
  EXPECT_FALSE(noFlags->Passes(0xFFFF, 1));
  for (const float cost : noFlags->costs) EXPECT_FLOAT_EQ(cost, 1.0f);

  const zrn::PathGraphFilter* const walker = filters.Find("Walker");
  ASSERT_NE(walker, nullptr);
  struct Case {
    uint16_t flags;
    uint32_t area;
    bool passes;
  };
  // The masks are include 1, exclude 4 and exclusive 8. Flags 1 | 8 hold the include and exclusive
  // bits and lack the excluded one, so they pass in area 1; adding 4 closes the polygon.
  const Case cases[] = {
      {1 | 8, 1, true},       {1, 1, false},  // exclusive "inside" missing
      {1 | 8 | 4, 1, false},  // excluded "door"
      {16 | 8, 1, false},     // no include flag
      {1 | 8, 2, false},      // water closed by its zero cost
      {1 | 8, 64, false},     // no such area
  };
  for (const Case& c : cases) {
    EXPECT_EQ(walker->Passes(c.flags, c.area), c.passes) << c.flags << " " << c.area;
  }
}

TEST_F(PathGraphFiltersTest, TheFirstFilterOfANameIsKept) {
  zrn::PathGraphFilters filters;
  zrn::PathGraphFilter first;
  first.includeFlags = 1;
  zrn::PathGraphFilter second;
  second.includeFlags = 2;
  EXPECT_TRUE(filters.Add("Infected", first));
  EXPECT_FALSE(filters.Add("Infected", second));
  EXPECT_EQ(filters.Find("Infected")->includeFlags, 1);
  EXPECT_EQ(filters.Count(), 1u);
  // An empty name and one of 256 characters are refused with the same false as a duplicate.
  EXPECT_FALSE(filters.Add("", first));
  EXPECT_FALSE(filters.Add(std::string(256, 'f'), first));
}

// 1e40 is beyond the range of a float and counts as not finite. A cost of 0.25 is kept, so values
// below one are allowed. The array given for ladder is not a number and leaves the default, and a
// plain value among the filter classes is logged and not counted.
TEST_F(PathGraphFiltersTest, CostsThatAreNotFiniteNonNegativeNumbersStayOne) {
  const auto filters = Load(R"(
class PathGraphFilters {
  class Odd {
    class Flags { include[] = {"all"}; };
    class Costs { water = -2; terrain = 1e40; building = 0.25; ladder[] = {3}; };
  };
  notAFilter = 3;
};
)");
  const zrn::PathGraphFilter* const odd = filters.Find("Odd");
  ASSERT_NE(odd, nullptr);
  EXPECT_FLOAT_EQ(odd->costs[2], 1.0f);
  EXPECT_FLOAT_EQ(odd->costs[1], 1.0f);
  EXPECT_FLOAT_EQ(odd->costs[8], 0.25f);
  EXPECT_FLOAT_EQ(odd->costs[14], 1.0f);
  EXPECT_TRUE(Logged("Path filter 'Odd': cost of area 'water'"));
  EXPECT_TRUE(Logged("Path filter 'Odd': cost of area 'terrain'"));
  EXPECT_TRUE(Logged("notAFilter"));
  EXPECT_EQ(filters.Count(), 1u);
}

// Names start at F0, so with room for 1024 filters F1023 is the last one kept and F1024 to F1028
// are dropped. The capacity check bounds the storage as well as the count.
TEST_F(PathGraphFiltersTest, TheNumberOfFiltersIsCapped) {
  std::string text = "class PathGraphFilters {\n";
  for (uint32_t i = 0; i < zrn::kMaxPathGraphFilters + 5; ++i) {
    text += "class F" + std::to_string(i) + " {};\n";
  }
  text += "};\n";
  const auto filters = Load(text);
  EXPECT_EQ(filters.Count(), zrn::kMaxPathGraphFilters);
  EXPECT_LE(filters.Capacity(), 2 * zrn::kMaxPathGraphFilters);
  EXPECT_NE(filters.Find("F1023"), nullptr);
  EXPECT_EQ(filters.Find("F1024"), nullptr);
  EXPECT_TRUE(Logged("more than 1024 path filters"));
}

TEST_F(PathGraphFiltersTest, AMissingClassLoadsNothing) {
  EXPECT_EQ(Load("class Other {};").Count(), 0u);
}

}  // namespace
