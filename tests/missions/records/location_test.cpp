/*
 * Checks map locations and their types: which points an area holds, how angles are reduced, and
 * how both are read from configuration. Parameterised cases cover the area and angle rules, and
 * the remaining tests load small class texts and look at the results. Types come from a shared
 * bank that reads the global configuration, so the fixture installs that configuration before a
 * test and clears it afterwards. Configured locations are parsed from text by a helper and find
 * their types through the same bank.
 */
#include "missions/records/location.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "tests/missions/records/archive_text_support.h"

namespace {

// Town changes the style to an area and sets a size and an importance, while Hill sets neither
// alpha nor importance. Together they show what is inherited, what is ignored for a style and what
// is filled in when absent.
constexpr const char* kTypes = R"(
class CfgLocationTypes {
  class Name { drawStyle = "name"; texture = ""; color[] = {1, 0.5, 0, 1}; size = 0; shadow = 1; font = "f"; textSize = 0.05; };
  class Town : Name { drawStyle = "Area"; size = 7; importance = 2; };
  class Hill : Name { drawStyle = "icon"; texture = "hill"; color[] = {0, 0, 1}; size = 3; };
};
)";

class LocationTest : public ::testing::Test {
 protected:
  void SetUp() override { vorn::test::UseConfig(kTypes); }
  void TearDown() override { GlobalConfig().Clear(); }
};

// One area check. a and b are half sizes along x and z before turning, angle is in radians, and
// point is an offset from the location's centre.
struct AreaCase {
  const char* what;
  float a, b, angle;
  bool rectangular;
  Vector3 point;
  bool inside;
};

class LocationArea : public LocationTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(LocationArea, FollowsTheHalfSizesAndTheShape) {
  const AreaCase& c = GetParam();
  // The location needs no type for this check. Its centre is away from the origin, so a test of
  // the point that forgot to subtract the centre would fail.
  Location location(Ref<LocationType>(), Vector3(100, 0, 200), c.a, c.b, c.angle);
  location.rectangular = c.rectangular;
  // The point is raised by 50 to show that height plays no part. Edges count as inside: with half
  // sizes of 5, an offset of 3.5 on both axes gives 24.5 against 25 and is in, while 3.6 gives
  // 25.92 and is out. A quarter turn lays the longer half size of 20 along x, so 19 is inside
  // there.
  EXPECT_EQ(location.IsInside(Vector3(100, 50, 200) + c.point), c.inside) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocationArea,
    ::testing::Values(AreaCase{"circle on its edge", 5, 5, 0, false, Vector3(0, 0, 5), true},
                      AreaCase{"circle diagonal inside", 5, 5, 0, false, Vector3(3.5f, 0, 3.5f), true},
                      AreaCase{"circle diagonal outside", 5, 5, 0, false, Vector3(3.6f, 0, 3.6f), false},
                      AreaCase{"ellipse reaches a along x", 10, 20, 0, false, Vector3(10, 0, 0), true},
                      AreaCase{"ellipse ends after a along x", 10, 20, 0, false, Vector3(10.1f, 0, 0), false},
                      AreaCase{"ellipse reaches b along z", 10, 20, 0, false, Vector3(0, 0, 20), true},
                      AreaCase{"ellipse ends after b along z", 10, 20, 0, false, Vector3(0, 0, 20.1f), false},
                      AreaCase{"rectangle edge on x inside", 10, 20, 0, true, Vector3(10, 0, 0), true},
                      AreaCase{"rectangle edge on z inside", 10, 20, 0, true, Vector3(0, 0, -20), true},
                      AreaCase{"rectangle past x", 10, 20, 0, true, Vector3(10.1f, 0, 0), false},
                      AreaCase{"rectangle past z", 10, 20, 0, true, Vector3(0, 0, 20.1f), false},
                      AreaCase{"turned rectangle swaps its axes", 10, 20, 1.5707964f, true, Vector3(19, 0, 0), true},
                      AreaCase{"zero a rectangle holds nothing", 0, 20, 0, true, Vector3(0, 0, 0), false},
                      AreaCase{"zero b ellipse holds not even its centre", 20, 0, 0, false, Vector3(0, 0, 1), false}));

// An angle in degrees, as configuration gives it, and the radians expected from it.
struct AngleCase {
  float degrees;
  float radians;
};

class LocationAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(LocationAngle, IsReducedByWholeTurns) {
  EXPECT_FLOAT_EQ(ReducedLocationAngle(GetParam().degrees), GetParam().radians) << GetParam().degrees;
}

// -90 becomes 270 degrees and 540 becomes 180. Exactly 360 stays a full turn, whereas 720 comes
// out as 0, so the result can equal two pi.
INSTANTIATE_TEST_SUITE_P(Cases, LocationAngle,
                         ::testing::Values(AngleCase{-90, 4.712389f}, AngleCase{720, 0}, AngleCase{360, 6.2831855f},
                                           AngleCase{540, 3.1415927f}, AngleCase{45, 0.7853982f}));

TEST_F(LocationTest, TypesReadTheirClassAndAreSharedIgnoringCase) {
  Ref<LocationType> town = GLocationTypeBank().FindOrLoad("Town");
  EXPECT_EQ(town->drawStyle, LocationDrawStyle::kArea);
  EXPECT_FLOAT_EQ(town->size, 1.0f);  // an area's size is not read
  EXPECT_FLOAT_EQ(town->importance, 2.0f);
  // Colours are packed as alpha, red, green, blue. Town inherits {1, 0.5, 0, 1} from Name, and 0.5
  // becomes 0x80.
  EXPECT_EQ(town->color, 0xFFFF8000u);
  Ref<LocationType> again = GLocationTypeBank().FindOrLoad("TOWN");
  EXPECT_EQ(again.Get(), town.Get());
  // The type keeps the spelling of its class, whatever letter case it was asked for in.
  EXPECT_STREQ(again->name.CStr(), "Town");

  Ref<LocationType> hill = GLocationTypeBank().FindOrLoad("hill");
  EXPECT_EQ(hill->drawStyle, LocationDrawStyle::kIcon);
  EXPECT_FLOAT_EQ(hill->size, 3.0f);
  EXPECT_FLOAT_EQ(hill->importance, 0.0f);
  // A colour of three components is taken as opaque, which gives the leading 0xFF.
  EXPECT_EQ(hill->color, 0xFF0000FFu);
  ASSERT_TRUE(hill->texture);
  // The configured texture name has no extension, and .paa is added to it.
  EXPECT_STREQ(hill->texture->GetName().CStr(), "hill.paa");
}

TEST_F(LocationTest, ATypeNoLocationHoldsIsReadAgain) {
  LocationType* first = nullptr;
  {
    Ref<LocationType> town = GLocationTypeBank().FindOrLoad("Town");
    first = town.Get();
    // Find returns a type that is already loaded and does not load one itself, as the null result
    // after this block shows.
    EXPECT_EQ(GLocationTypeBank().Find("town"), first);
  }
  // The bank does not keep a type alive: once the last reference is gone, the type can no longer
  // be found.
  EXPECT_EQ(GLocationTypeBank().Find("town"), nullptr);
  // The replacement gives Town an importance of 5 instead of 2, so the value read below shows
  // which configuration the type came from.
  vorn::test::UseConfig(
      "class CfgLocationTypes { class Town { drawStyle = \"Area\"; texture = \"\"; color[] = {1, 1, 1, 1}; "
      "shadow = 0; font = \"f\"; textSize = 0; importance = 5; }; };");
  Ref<LocationType> town = GLocationTypeBank().FindOrLoad("town");
  EXPECT_FLOAT_EQ(town->importance, 5.0f);
}

// Parses the text and collects the locations of its Names class in the order they are handed over.
// The parsed file is local, so callers look at the locations after it is gone. A failed parse is
// recorded with EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<Ref<Location>> ReadNames(const std::string& text) {
  ParamFile file;
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  EXPECT_EQ(file.ParseStream(in), LSOK);
  std::vector<Ref<Location>> locations;
  ReadConfiguredLocations(*file.GetEntry("Names"), [&](Ref<Location> l) { locations.push_back(std::move(l)); });
  return locations;
}

TEST_F(LocationTest, ConfiguredLocationsRankByTheirOrderAboveTheirTypesImportance) {
  const std::vector<Ref<Location>> locations = ReadNames(R"(
class Names {
  class Harbour { name = "Harbour"; position[] = {100, 200}; type = "Town"; radiusA = 30; radiusB = 40; angle = -90;
    speech[] = {"harbour"};
    class SpeechVariants { class Near { speech[] = {"near", "harbour"}; }; class Near2 { speech[] = {}; }; };
  };
  stray = 1;
  class Peak { name = "Peak"; position[] = {5, 6}; };
};
)");
  ASSERT_EQ(locations.size(), 2u);
  const Location& harbour = *locations[0];
  EXPECT_STREQ(harbour.type->name.CStr(), "Town");
  // The two numbers are x and z, and the height is 0.
  EXPECT_EQ(harbour.position, Vector3(100, 0, 200));
  EXPECT_FLOAT_EQ(harbour.a, 30);
  EXPECT_FLOAT_EQ(harbour.b, 40);
  EXPECT_FLOAT_EQ(harbour.angle, 4.712389f);
  EXPECT_STREQ(harbour.text.CStr(), "Harbour");
  EXPECT_STREQ(harbour.className.CStr(), "Harbour");
  ASSERT_EQ(harbour.speech.size(), 1u);
  // A variant without any words still counts as a variant.
  ASSERT_EQ(harbour.speechVariants.size(), 2u);
  EXPECT_STREQ(harbour.speechVariants[0].name.CStr(), "Near");
  EXPECT_EQ(harbour.speechVariants[0].speech.size(), 2u);
  // The entry that is no class counts: j = 2 of N = 3.
  EXPECT_FLOAT_EQ(harbour.importance, 2.0f + 1.0f);
  const Location& peak = *locations[1];
  // A location without a type gets Name, and radii that are left out are 0.
  EXPECT_STREQ(peak.type->name.CStr(), "Name");
  // The share added to the type's importance is (N - j) / N. Harbour, at j = 0, adds 3/3 to Town's
  // 2. Peak, at j = 2, adds 1/3 to Name's 0; if the stray entry were not counted it would be 1/2.
  EXPECT_FLOAT_EQ(peak.importance, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(peak.a, 0);
  EXPECT_EQ(peak.side, 4);
}

TEST_F(LocationTest, ASpeechVariantOfANamePresentIsNotAddedTwice) {
  Location location;
  EXPECT_TRUE(location.AddSpeechVariant({RString("Near"), {RString("a")}}));
  // The name alone decides. The second variant has other words, yet it is refused and the first
  // one's words remain.
  EXPECT_FALSE(location.AddSpeechVariant({RString("Near"), {RString("b")}}));
  ASSERT_EQ(location.speechVariants.size(), 1u);
  EXPECT_STREQ(location.speechVariants[0].speech[0].CStr(), "a");
}

}  // namespace
