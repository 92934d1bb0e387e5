/*
 * Checks the reading of territory files in three layers: ReadTerritories on XML text,
 * TerritoryEntryName on paths, and LoadTerritoryFile, which joins both over a fake file system.
 * The text tests separate damage that costs one zone, such as a non-finite number, from damage
 * that refuses the whole text, such as a parse error. Surplus zones and territories are dropped
 * while the rest is kept. The load tests also look at what the fake recorded: the names opened,
 * the mode and the number of closes.
 */
#include "ai/territory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/name_hash_crc.h"
#include "tests/src/system/support/fake_file.h"

namespace {

// Wraps one zone's attributes in a complete document with colour 7, so a test row needs to give
// only the attributes and can count on exactly one territory.
std::string OneZone(const std::string& attributes) {
  return "<territories><territory color=\"7\"><zone " + attributes +
         "/></territory></territories>";
}

TEST(TerritoryZoneTest, AttributesAndTheirDefaults) {
  struct Case {
    const char* attributes;
    float x, z, r;
    int32_t kindId;
    int32_t smin, smax, dmin, dmax;
  };
  // The zone keeps its kind as a signed number with -1 for none, so the hash is cast the same way
  // before comparing.
  const int32_t graze = static_cast<int32_t>(CalcNameHash("Graze"));
  // Numbers are read from the front of the text: "12abc" gives 12, " 4.25" skips its blank, and
  // "abc" has no number and gives the default. An empty radius therefore becomes 1, not 0. An
  // integer too large for 32 bits, such as 99999999999, stops at 2147483647, and a negative count
  // is kept as it stands.
  const Case cases[] = {
      {R"(name="Graze" x="10.5" z="-3" r="25" smin="1" smax="4" dmin="2" dmax="8")", 10.5f,
       -3.0f, 25.0f, graze, 1, 4, 2, 8},
      // Nothing given: centre 0, radius 1, no kind, counts 0.
      {"", 0.0f, 0.0f, 1.0f, -1, 0, 0, 0, 0},
      {R"(x="abc" z="12abc" r="")", 0.0f, 12.0f, 1.0f, -1, 0, 0, 0, 0},
      {R"(r=" 4.25" smin="x" smax="99999999999")", 0.0f, 0.0f, 4.25f, -1, 0, 2147483647, 0, 0},
      {R"(x="1e2" dmin="-5")", 100.0f, 0.0f, 1.0f, -1, 0, 0, -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    const auto territories = ReadTerritories(OneZone(c.attributes));
    ASSERT_TRUE(territories.has_value());
    ASSERT_EQ(territories->size(), 1u);
    const Territory& territory = *(*territories)[0];
    EXPECT_EQ(territory.color, 7);
    EXPECT_EQ(territory.occupied, 0);
    ASSERT_EQ(territory.zones.size(), 1u);
    const Territory::Zone& zone = *territory.zones[0];
    EXPECT_EQ(zone.centre.x, c.x);
    EXPECT_EQ(zone.centre.y, 0.0f);
    EXPECT_EQ(zone.centre.z, c.z);
    EXPECT_EQ(zone.radius, c.r);
    EXPECT_EQ(zone.kindId, c.kindId);
    EXPECT_EQ(zone.smin, c.smin);
    EXPECT_EQ(zone.smax, c.smax);
    EXPECT_EQ(zone.dmin, c.dmin);
    EXPECT_EQ(zone.dmax, c.dmax);
  }
}

TEST(TerritoryZoneTest, NonFinitePlacesAndSizesRefuseTheZoneOnly) {
  // 1e300 and 1e39 are finite as written but lie beyond the float range (about 3.4e38), so the
  // value has to be judged as a float.
  for (const char* attributes :
       {R"(x="nan")", R"(z="inf")", R"(r="-INF")", R"(x="1e300")", R"(r="1e39")"}) {
    SCOPED_TRACE(attributes);
    const std::string text = std::string("<t><territory><zone x=\"1\"/><zone ") + attributes +
                             "/><zone x=\"3\"/></territory></t>";
    const auto territories = ReadTerritories(text);
    ASSERT_TRUE(territories.has_value());
    const Territory& territory = *(*territories)[0];
    // The refused zone leaves no gap: its neighbours with x 1 and 3 end up at indices 0 and 1.
    ASSERT_EQ(territory.zones.size(), 2u);
    EXPECT_EQ(territory.zones[0]->centre.x, 1.0f);
    EXPECT_EQ(territory.zones[1]->centre.x, 3.0f);
  }
}

TEST(TerritoryFileTest, TerritoriesAndZonesInDocumentOrderUnderAnyRoot) {
  const char* text = R"(<?xml version="1.0"?>
<anything>
  <territory color="-3">
    <zone name="Rest" x="1"/><note/><zone name="Water" x="2"/>
  </territory>
  <other><territory color="99"><zone x="50"/></territory></other>
  <territory/>
</anything>)";
  const auto territories = ReadTerritories(text);
  ASSERT_TRUE(territories.has_value());
  // The nested one is not a child of the root.
  ASSERT_EQ(territories->size(), 2u);
  const Territory& first = *(*territories)[0];
  EXPECT_EQ(first.color, -3);
  ASSERT_EQ(first.zones.size(), 2u);
  EXPECT_EQ(first.zones[0]->kindId, static_cast<int32_t>(CalcNameHash("Rest")));
  EXPECT_EQ(first.zones[1]->centre.x, 2.0f);
  // The bare territory element still counts; without attributes its colour is 0.
  EXPECT_EQ((*territories)[1]->color, 0);
  EXPECT_TRUE((*territories)[1]->zones.empty());
}

TEST(TerritoryFileTest, TextThatDoesNotParseGivesNothing) {
  std::string nested;
  // Properly closed, yet refused for its depth: a hundred levels are more than the reader accepts.
  for (int i = 0; i < 100; ++i) nested += "<a>";
  for (int i = 0; i < 100; ++i) nested += "</a>";
  // \xC3 begins a two-byte UTF-8 character, but '<' cannot continue it. The text with the zero
  // byte needs its length of 8 (3 + 1 + 4), since a plain C string would end at the zero.
  for (const std::string& text :
       {std::string("<t><territory></t>"), std::string(""), std::string("no xml"),
        std::string("<t>\xC3</t>"), std::string("<t>\0</t>", 8), nested}) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_FALSE(ReadTerritories(text).has_value());
  }
  // An empty root is a file without territories.
  const auto empty = ReadTerritories("<t/>");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST(TerritoryFileTest, CountsAreCapped) {
  std::string text = "<t><territory>";
  text.reserve(3u << 20);
  // Both loops go one past the cap. This one writes the maximum plus one zones; the next starts at
  // 1 because the territory holding the zones is already the first.
  for (size_t i = 0; i <= kMaxZonesPerTerritory; ++i) text += "<zone/>";
  text += "</territory>";
  for (size_t i = 1; i <= kMaxTerritoriesPerFile; ++i) text += "<territory/>";
  text += "</t>";
  const auto territories = ReadTerritories(text);
  ASSERT_TRUE(territories.has_value());
  EXPECT_EQ(territories->size(), kMaxTerritoriesPerFile);
  EXPECT_EQ((*territories)[0]->zones.size(), kMaxZonesPerTerritory);
}

TEST(TerritoryFileTest, EntryNames) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"\\ai\\.zones", ".zones"},   {"\\ai\\herds.xml", "herds"}, {"a.b.xml", "a.b"},
      {"herds", "herds"},           {"dz\\ai\\x", "x"},           {".zones", ".zones"},
      {"dz\\ai.d\\wolf.xml", "wolf"}, {"ai\\", ""},
  };
  // Only a backslash separates folders, and only the last dot of the final part starts an
  // extension, so "a.b.xml" gives "a.b" and the dot in "ai.d" does not matter. A name that begins
  // with its only dot keeps it, and a path ending in a backslash gives an empty name.
  for (const auto& c : cases) EXPECT_EQ(TerritoryEntryName(c.path), c.name) << c.path;
}

class TerritoryFileLoadTest : public testing::Test {
 protected:
  zrn::test::FakeFileSystem files_;
};

TEST_F(TerritoryFileLoadTest, OpensInsideTheDataAndNamesTheEntry) {
  // The fake holds the name without the leading backslash that the call below passes, so the
  // loader has to drop it before opening.
  files_.files["ai\\herds.xml"].bytes =
      "<t><territory><zone x=\"4\"/></territory><territory/></t>";
  const auto file = LoadTerritoryFile("\\ai\\herds.xml");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->name, "herds");
  EXPECT_EQ(file->id, CalcNameHash("herds"));
  ASSERT_EQ(file->territories.size(), 2u);
  EXPECT_EQ(file->territories[0]->zones[0]->centre.x, 4.0f);
  EXPECT_EQ(files_.modes["ai\\herds.xml"], zrn::kFileOpenRead);
  EXPECT_EQ(files_.files["ai\\herds.xml"].closes, 1);
}

TEST_F(TerritoryFileLoadTest, MissingBrokenAndOutsideFilesGiveNothing) {
  files_.files["ai\\broken.xml"].bytes = "<t><territory>";
  // These two exist in the fake and hold valid XML, so only a check of the path itself can refuse
  // them; a failed lookup would not explain the result.
  files_.files["..\\secret.xml"].bytes = "<t/>";
  files_.files["c:\\secret.xml"].bytes = "<t/>";
  for (const char* path : {"ai\\missing.xml", "ai\\broken.xml", "..\\secret.xml",
                           "ai\\..\\..\\secret.xml", "c:\\secret.xml", ""}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(LoadTerritoryFile(path).has_value());
  }
  // Not merely refused but never opened. Using count avoids adding the entry that is being looked
  // for.
  EXPECT_EQ(files_.modes.count("..\\secret.xml"), 0u);
  // A file that opens but does not parse must still be closed, exactly once.
  EXPECT_EQ(files_.files["ai\\broken.xml"].closes, 1);
}

}  // namespace
