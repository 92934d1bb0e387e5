#include "world/world_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "tests/world/global_config_text.h"
#include "tests/world/report_lines.h"
#include "world/clock.h"

namespace vorn::test {
namespace {

WorldGeography ReadWorld(const std::string& members) {
  const GlobalConfigText config("class CfgWorlds { class Island {" + members + "}; };");
  WorldGeography geography;
  geography.Read(*GlobalConfig().FindEntry("CfgWorlds")->FindEntry("Island"));
  return geography;
}

constexpr const char* kThreeLevels =
    "class Grid { offsetX = 10; offsetY = 800;"
    "  class A { zoomMax = 1000; format = \"XY\"; stepX = 0; stepY = 4; };"
    "  class B { zoomMax = 100; formatX = \"000\"; formatY = \"00\"; stepX = 10; stepY = -10; };"
    "  class C { zoomMax = 5000; stepX = 1000; stepY = 1000; };"
    "  notALevel = 3; };";

TEST(WorldSettings, AbsentPositionKeysGiveTheDefaultGlobePosition) {
  const ReportLines report;
  const WorldGeography defaults = ReadWorld(kThreeLevels);
  EXPECT_NEAR(defaults.latitude, -0.6981317f, 1e-6f);
  EXPECT_NEAR(defaults.longitude, 15.0f * 0.017453292f, 1e-6f);
  EXPECT_EQ(defaults.elevationOffset, 0.0f);
  const WorldGeography given =
      ReadWorld(std::string("latitude = 30; longitude = -90; elevationOffset = 7.5;") + kThreeLevels);
  EXPECT_NEAR(given.latitude, 30.0f * 0.017453292f, 1e-6f);
  EXPECT_NEAR(given.longitude, -90.0f * 0.017453292f, 1e-6f);
  EXPECT_EQ(given.elevationOffset, 7.5f);
}

TEST(WorldSettings, GridLevelsAreSortedByZoomWithSafeInverseSteps) {
  const ReportLines report;
  const WorldGeography geography = ReadWorld(kThreeLevels);
  ASSERT_EQ(geography.grids.size(), 3u);
  EXPECT_EQ(geography.grids[0].zoomMax, 100.0f);
  EXPECT_EQ(geography.grids[1].zoomMax, 1000.0f);
  EXPECT_EQ(geography.grids[2].zoomMax, 5000.0f);
  EXPECT_EQ(geography.grids[0].formatX, RString("000"));
  EXPECT_FLOAT_EQ(geography.grids[0].inverseStepY, -0.1f);
  // A step of 0 has an inverse of 0, not infinity.
  EXPECT_EQ(geography.grids[1].inverseStepX, 0.0f);
  EXPECT_FLOAT_EQ(geography.grids[1].inverseStepY, 0.25f);
  EXPECT_EQ(geography.gridOffsetX, 10.0f);
  EXPECT_EQ(geography.gridOffsetY, 800.0f);
  EXPECT_TRUE(report.Lines().empty());
}

TEST(WorldSettings, TheGridLevelIsTheFirstWhoseZoomReachesTheValue) {
  const ReportLines report;
  const WorldGeography geography = ReadWorld(kThreeLevels);
  EXPECT_EQ(geography.FindGridInfo(0.0f), &geography.grids[0]);
  EXPECT_EQ(geography.FindGridInfo(100.0f), &geography.grids[0]);
  EXPECT_EQ(geography.FindGridInfo(100.5f), &geography.grids[1]);
  EXPECT_EQ(geography.FindGridInfo(5000.0f), &geography.grids[2]);
  EXPECT_EQ(geography.FindGridInfo(5000.5f), nullptr);
}

TEST(WorldSettings, AWorldWithoutGridLevelsIsReportedWithTheGridsPath) {
  const ReportLines report;
  const WorldGeography geography = ReadWorld("class Grid { offsetX = 1; };");
  EXPECT_TRUE(geography.grids.empty());
  EXPECT_EQ(geography.FindGridInfo(0.0f), nullptr);
  ASSERT_EQ(report.Lines().size(), 1u);
  EXPECT_EQ(report.Lines()[0].rfind("No grid info given in ", 0), 0u) << report.Lines()[0];
  EXPECT_NE(report.Lines()[0].find("CfgWorlds/Island"), std::string::npos) << report.Lines()[0];
  EXPECT_NE(report.Lines()[0].find("Grid"), std::string::npos) << report.Lines()[0];
  // A world without even a Grid class says the same.
  const ReportLines second;
  ReadWorld("latitude = 1;");
  EXPECT_TRUE(ReportLines::Has(second.Lines(), "No grid info given in "));
}

TEST(WorldStartDates, TheDayIsNotHeldToItsMonth) {
  const WorldStartDate february = ReadStartDate("31/2/2011", "0:00");
  const WorldStartDate march = ReadStartDate("3/3/2011", "0:00");
  EXPECT_EQ(february.date, march.date);
  EXPECT_NEAR(february.date, 61.0f / 365.0f, 1e-6f);
  EXPECT_EQ(february.year, 2011);
}

TEST(WorldStartDates, TimesAreClampedTo24And60) {
  const WorldStartDate late = ReadStartDate("1/1/2011", "25:70");
  EXPECT_EQ(late.timeOfDay, ReadStartDate("1/1/2011", "24:60").timeOfDay);
  // 24:60 is 1:00 of the next day: the time is taken on 1/1/2000.
  EXPECT_NEAR(late.timeOfDay, 25.0f / 8760.0f, 1e-6f);
  EXPECT_NEAR(ReadStartDate("", "14:30").timeOfDay, 14.5f / 8760.0f, 1e-6f);
}

TEST(WorldStartDates, TheYearDefaultsTo2000AndIsClamped) {
  EXPECT_EQ(ReadStartDate("", "").year, 2000);
  EXPECT_EQ(ReadStartDate("5/6", "").year, 2000);
  EXPECT_EQ(ReadStartDate("1/1/12000", "").year, 9999);
  EXPECT_EQ(ReadStartDate("1/1/12", "").year, 1000);
  const WorldStartDate fallback = DefaultStartDate();
  EXPECT_EQ(fallback.year, 1985);
  EXPECT_NEAR(fallback.date * 365.0f, 130.0f, 1e-3f);
  EXPECT_NEAR(fallback.timeOfDay * 8760.0f, 8.0f, 1e-4f);
}

}  // namespace
}  // namespace vorn::test
