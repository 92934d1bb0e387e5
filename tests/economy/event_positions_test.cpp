/*
 * Follows the spawn positions of events from their two sources, the event spawns XML and the
 * locations in a configuration, into the position lists of the registered event types. Events have
 * to be registered first, since positions under an unknown name are dropped. Loading from a
 * configuration also writes the XML, which a second registry then reads back. Further tests
 * shuffle the lists and compare them between events. Dropped positions, a missing class and close
 * positions are checked through the lines the fixture collects in report_.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "economy/dynamic_events.h"
#include "tests/economy/storage_folder_fixture.h"

namespace {

class EventPositionsTest : public StorageFolderFixture {
 protected:
  bool Logged(const std::string& line) const {
    // The whole line has to match, so a change of wording or number format in a report fails the
    // test.
    return std::find(report_.lines.begin(), report_.lines.end(), line) != report_.lines.end();
  }
  bool ParseConfig(const char* text) {
    // Parse takes a path, so the text first goes into a file in the test's folder.
    const std::string path = dir_.Write("config.cpp", text).string();
    return config_.Parse(path.c_str()) == LSOK;
  }
  static std::vector<std::pair<float, float>> Places(const DynamicEventType& type) {
    std::vector<std::pair<float, float>> places;
    // Keeps the list's order but leaves out height and angle, which the tests check on the
    // positions themselves.
    for (const DynamicEventPosition& p : type.positions) places.emplace_back(p.x, p.z);
    return places;
  }

  DynamicEvents events_{&GetCentralEconomySettings()};
  ParamFile config_;
};

TEST_F(EventPositionsTest, XmlPositionsOfKnownEventsAreReadWithTheirAngles) {
  DynamicEventType& heli = events_.FindOrAddType("StaticHeli");
  DynamicEventType& cars = events_.FindOrAddType("VehicleCar");
  ASSERT_TRUE(events_.ChainEvents());
  heli.initialSpawnPending = false;
  // A position is skipped when x or z is negative or missing, while 0 is valid. Names are matched
  // by exact case, so statichelI adds nothing, and neither does an event with an empty name or
  // none. A second block for StaticHeli adds to the first instead of replacing it.
  const char* const xml = R"(<eventposdef>
  <event name="StaticHeli">
    <pos x="0" z="0"/>
    <pos x="-5" z="10" a="30"/>
    <pos x="12.5" z="7" a="90"/>
    <pos x="3" z="-1"/>
    <pos z="4"/>
    <pos x="8" z="9" a="-2"/>
  </event>
  <event name="statichelI"><pos x="1" z="1"/></event>
  <event><pos x="1" z="1"/></event>
  <event name=""><pos x="1" z="1"/></event>
  <event name="StaticHeli"><pos x="100" z="200"/></event>
</eventposdef>)";
  ASSERT_TRUE(events_.LoadEventSpawnsXmlText(xml));
  const std::vector<std::pair<float, float>> expected = {{0.0f, 0.0f}, {12.5f, 7.0f}, {8.0f, 9.0f},
                                                         {100.0f, 200.0f}};
  EXPECT_EQ(Places(heli), expected);
  EXPECT_EQ(heli.positions[0].angle, -1.0f);
  EXPECT_EQ(heli.positions[1].angle, 90.0f);
  // The -2 in the file becomes -1, the same value as for a position written without an angle.
  EXPECT_EQ(heli.positions[2].angle, -1.0f);
  EXPECT_EQ(heli.positions[0].y, 0.0f);
  EXPECT_TRUE(cars.positions.empty());
  // The spawners were told: their initial spawn took the pending mark.
  EXPECT_FALSE(cars.initialSpawnPending);
}

// Infinite coordinates (written so, or too large for a float) lie on no
// map: the position is skipped; an infinite angle is no angle.
TEST_F(EventPositionsTest, NonFiniteCoordinatesAreSkippedAndNonFiniteAnglesDropped) {
  DynamicEventType& heli = events_.FindOrAddType("StaticHeli");
  const char* const xml = R"(<eventposdef><event name="StaticHeli">
    <pos x="inf" z="3"/>
    <pos x="4" z="INFINITY"/>
    <pos x="1e39" z="3"/>
    <pos x="4" z="nan"/>
    <pos x="5" z="6" a="inf"/>
    <pos x="7" z="8" a="1e40"/>
    <pos x="9" z="10" a="45"/>
  </event></eventposdef>)";
  ASSERT_TRUE(events_.LoadEventSpawnsXmlText(xml));
  // A bad coordinate costs the whole position, a bad angle only the angle: the first four entries
  // are gone, and the next two stay with -1.
  const std::vector<std::pair<float, float>> expected = {{5.0f, 6.0f}, {7.0f, 8.0f}, {9.0f, 10.0f}};
  EXPECT_EQ(Places(heli), expected);
  ASSERT_EQ(heli.positions.size(), 3u);
  EXPECT_EQ(heli.positions[0].angle, -1.0f);
  EXPECT_EQ(heli.positions[1].angle, -1.0f);
  EXPECT_EQ(heli.positions[2].angle, 45.0f);
}

TEST_F(EventPositionsTest, AnUnreadableFileLeavesTheEventsWithoutPositions) {
  DynamicEventType& heli = events_.FindOrAddType("StaticHeli");
  // The text breaks off before its closing tags. The load below fails for another reason: there is
  // no positions file to read.
  EXPECT_FALSE(events_.LoadEventSpawnsXmlText("<eventposdef><event name=\"StaticHeli\">"));
  EXPECT_FALSE(events_.LoadEventSpawns());
  EXPECT_TRUE(heli.positions.empty());
  // The spawners are told only after a successful load, so the initial spawn is still pending.
  EXPECT_TRUE(heli.initialSpawnPending);
}

TEST_F(EventPositionsTest, PositionsBeyondTheCapAreDroppedWithOneLine) {
  DynamicEventType& heli = events_.FindOrAddType("StaticHeli");
  std::string xml = "<eventposdef><event name=\"StaticHeli\">";
  // Three positions more than fit; all three are dropped, but the report has a single line for the
  // event.
  for (size_t i = 0; i < kMaxEventPositions + 3; ++i) xml += "<pos x=\"1\" z=\"2\"/>";
  xml += "</event></eventposdef>";
  ASSERT_TRUE(events_.LoadEventSpawnsXmlText(xml));
  EXPECT_EQ(heli.positions.size(), kMaxEventPositions);
  EXPECT_EQ(std::count(report_.lines.begin(), report_.lines.end(),
                       "[DynEvent] StaticHeli: more than 65536 positions, the rest are dropped"),
            1);
}

// Five entries with different faults: {7} and 3 do not hold two numbers each, and the test finds
// just one place at (0, 0) for the two of them. The array named other is not read, and Unknown is
// not registered by the test.
constexpr const char* kEventLocationsConfig = R"(
class cfgSpawns {
  class ServerEvents {
    class StaticHeli {
      locations[] = {{10, 20}, {5, 6, 45}, {7}, 3, {1, 2, -4}};
      other[] = {{50, 50}};
    };
    class Unknown { locations[] = {{1, 1}}; };
    class VehicleCar {};
  };
};
)";

TEST_F(EventPositionsTest, ConfigurationLocationsAreExportedAndReadBackAlike) {
  ASSERT_TRUE(ParseConfig(kEventLocationsConfig));
  CentralEconomy& economy = Economy();
  DynamicEvents& events = economy.Events();
  DynamicEventType& heli = events.FindOrAddType("StaticHeli");
  DynamicEventType& cars = events.FindOrAddType("VehicleCar");
  ASSERT_TRUE(events.LoadSpawnDefinitions(config_, true));
  const std::vector<std::pair<float, float>> expected = {
      {10.0f, 20.0f}, {5.0f, 6.0f}, {0.0f, 0.0f}, {1.0f, 2.0f}};
  ASSERT_EQ(Places(heli), expected);
  EXPECT_EQ(heli.positions[0].angle, 0.0f);  // two numbers: angle 0
  EXPECT_EQ(heli.positions[1].angle, 45.0f);
  EXPECT_EQ(heli.positions[3].angle, -1.0f);  // a negative angle is none

  // The load above has also written this file. An angle is written only if the position has one,
  // so (1, 2) has no a attribute, and an event without positions still gets an empty element.
  const std::string written = Read("MPMissions\\M.W\\cfgEventSpawns.xml");
  EXPECT_NE(written.find("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"),
            std::string::npos);
  EXPECT_NE(written.find("<pos x=\"5.000000\" z=\"6.000000\" a=\"45.000000\" />"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("<pos x=\"1.000000\" z=\"2.000000\" />"), std::string::npos);
  EXPECT_NE(written.find("<event name=\"VehicleCar\" />"), std::string::npos);

  // A separate registry that knows only StaticHeli, so its places can come from nothing but the
  // file; the VehicleCar element there is ignored.
  DynamicEvents again;
  DynamicEventType& heliAgain = again.FindOrAddType("StaticHeli");
  ASSERT_TRUE(again.LoadEventSpawns());
  EXPECT_EQ(Places(heliAgain), expected);
  EXPECT_EQ(heliAgain.positions[1].angle, 45.0f);
  EXPECT_TRUE(cars.positions.empty());
}

TEST_F(EventPositionsTest, MissingSpawnClassIsReportedAndNothingIsTold) {
  ASSERT_TRUE(ParseConfig("class Other {};\n"));
  DynamicEventType& heli = events_.FindOrAddType("StaticHeli");
  ASSERT_TRUE(events_.ChainEvents());
  EXPECT_FALSE(events_.LoadSpawnDefinitions(config_, true));
  EXPECT_TRUE(Logged("!!! Failed to load \"cfgSpawns\" - No spawn definition can be spawned."));
  // As with an unreadable file, a failed load leaves the pending mark in place.
  EXPECT_TRUE(heli.initialSpawnPending);
}

TEST_F(EventPositionsTest, ShuffleSwapsDrawnPairsAndKeepsEveryPosition) {
  DynamicEventType& heli = events_.FindOrAddType("StaticHeli");
  for (int i = 0; i < 4; ++i) heli.positions.push_back({static_cast<float>(i), 0.0f, 0.0f, -1.0f});
  // Four draws of two: (0,3), (1,1) kept, (2,0), (3,1).
  const std::vector<float> draws = {0.0f, 0.99f, 0.3f, 0.3f, 0.6f, 0.0f, 0.99f, 0.3f};
  size_t next = 0;
  // The remainder keeps a surplus draw inside the list, so drawing too often fails the count below
  // instead of reading past the end.
  events_.ShufflePositions([&] { return draws[next++ % draws.size()]; });
  EXPECT_EQ(next, 8u);
  std::vector<float> order;
  for (const DynamicEventPosition& p : heli.positions) order.push_back(p.x);
  EXPECT_EQ(order, (std::vector<float>{2.0f, 0.0f, 3.0f, 1.0f}));

  DynamicEventType& single = events_.FindOrAddType("StaticOne");
  single.positions.push_back({5.0f, 0.0f, 5.0f, -1.0f});
  single.ShufflePositions([]() -> float {
    ADD_FAILURE() << "drew for one position";
    return 0.0f;
  });
}

TEST_F(EventPositionsTest, ClosePositionsBetweenEventsAreListedAndTotalled) {
  DynamicEventType& a = events_.FindOrAddType("StaticA");
  DynamicEventType& b = events_.FindOrAddType("StaticB");
  events_.FindOrAddType("StaticEmpty");
  // Across the events the distances are 0.5 and 1.0 from the first position and about 0.71 and
  // 1.12 from the second, so two are below 1. The two positions of StaticA are 0.5 apart but are
  // not compared with each other.
  a.positions = {{0.0f, 0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.5f, -1.0f}};
  b.positions = {{0.5f, 0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f, -1.0f}};
  // (0,0)-(1,0) lies at exactly the range: not close.
  EXPECT_EQ(events_.CheckSimilarPositions(1.0f), 2);
  EXPECT_TRUE(Logged(
      "[ClosePosition] Event:StaticA [pos:0.00,0.50] with Event:StaticB pos:[0.50,0.00]"));
  EXPECT_TRUE(Logged("  !!! Check events StaticA and StaticB, they have:2 in range:1.00 similar "
                     "positions..."));
  EXPECT_TRUE(Logged("  !!! Check events total: 2 point at similar positions..."));
  // The closest pair is exactly 0.5 apart, and the range itself is excluded here too, so nothing
  // is counted.
  EXPECT_EQ(ClosePosition(a, b, 0.5f), 0);
}

}  // namespace
