/*
 * Checks how a Gearbox reads its ratio table from configuration text and how it then picks gears
 * by itself. Load divides the ratios by a scale, mends a table that is too short and finds the
 * neutral. ChooseGear is then called again and again with a speed, a load and the current time; it
 * either changes gear at once or notes a wanted gear and a shift time, and a later call completes
 * the shift. Gears are indices into the ratio table, so in a usual table 0 is reverse, 1 is
 * neutral and 2 is the first forward gear.
 */
#include "vehicles/ground/gearbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vehicles/ground/ground_config_fixture.h"

namespace {

using ground_test::GroundConfigTest;

class GearboxTest : public GroundConfigTest {
 protected:
  // Takes the bare ratio list and wraps it into a gearBox array. The answer of Load goes to
  // loadAnswer_ because the gearbox itself is the return value.
  Gearbox Loaded(const std::string& ratios, float scale = 1.0f) {
    Gearbox gearbox;
    loadAnswer_ = gearbox.Load(Member("gearBox[] = {" + ratios + "};", "gearBox"), scale);
    return gearbox;
  }
  // Holds the answer of the latest Loaded call, so it must be read before the next one.
  bool loadAnswer_ = false;
};

// The members are a full piece of class text, not just ratios, so that a case can leave the
// gearBox array out.
struct LoadCase {
  const char* name;
  std::string members;
  float scale;
  std::vector<float> ratios;
  const char* report;  // null: none
};

TEST_F(GearboxTest, LoadDividesByTheScaleAndMendsOrReportsABadTable) {
  // Builds "-1, 0, 2, 3, ..., 19": twenty entries that begin with a proper reverse and neutral, so
  // the length is the one thing to report.
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += (i == 0 ? "-1" : ", " + std::to_string(i == 1 ? 0 : i));
  // The expected table after the cut and the division by 2: -0.5, 0, then 1, 1.5 and so on up to
  // 15 / 2 = 7.5.
  std::vector<float> sixteen = {-0.5f, 0.0f};
  for (int i = 2; i < 16; ++i) sixteen.push_back(static_cast<float>(i) / 2.0f);
  // A table with fewer than three entries ends as -1, 0, 1 over the scale, so scale 4 gives -0.25,
  // 0, 0.25. A scale of 0 is replaced by 0.01, which turns 1 into 100. A table in the wrong order
  // is reported but used as it is.
  const LoadCase cases[] = {
      {"usable", "gearBox[] = {-2, 0, 2, 4};", 2.0f, {-1.0f, 0.0f, 1.0f, 2.0f}, nullptr},
      {"two entries",
       "gearBox[] = {-1, 0};",
       4.0f,
       {-0.25f, 0.0f, 0.25f},
       "Invalid gearbox, only 2 entry, at least 3 expected"},
      {"missing",
       "other = 1;",
       1.0f,
       {-1.0f, 0.0f, 1.0f},
       "Invalid gearbox, only 0 entry, at least 3 expected"},
      {"scale 0 divides by 0.01",
       "gearBox[] = {-1, 0, 1};",
       0.0f,
       {-100.0f, 0.0f, 100.0f},
       nullptr},
      {"wrong order kept",
       "gearBox[] = {1, 0, 2};",
       1.0f,
       {1.0f, 0.0f, 2.0f},
       "Invalid gearbox, first entries need to be reverse, neutral, forward"},
      {"longer than 16 is cut", "gearBox[] = {" + twenty + "};", 2.0f, sixteen,
       "only the first 16 are used"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case counts its own reports. Those of the last case outlive the loop, and the check
    // after it needs them, so the case of twenty gears has to stay last.
    recorder_.Clear();
    Gearbox gearbox;
    const ParamEntryPtr cls = TestClass(c.members);
    // Load answers true even for the tables it reports, because each of them ends up with a
    // neutral.
    EXPECT_TRUE(gearbox.Load(cls->FindEntry("gearBox"), c.scale));
    ASSERT_EQ(gearbox.Ratios().size(), c.ratios.size());
    for (size_t i = 0; i < c.ratios.size(); ++i)
      EXPECT_FLOAT_EQ(gearbox.Ratios()[i], c.ratios[i]) << i;
    // The neutral is engaged and wanted.
    EXPECT_EQ(gearbox.NeutralGear(), 1);
    EXPECT_EQ(gearbox.CurrentGear(), 1);
    EXPECT_EQ(gearbox.WantedGear(), 1);
    if (c.report != nullptr) {
      EXPECT_EQ(ReportCount(c.report), 1) << Reports();
    } else {
      EXPECT_EQ(Reports(), "");
    }
  }
  // The cut names the array and its class.
  EXPECT_EQ(ReportCount("Test.gearBox: 20 gears"), 1) << Reports();
}

// Three entries are enough, but none of them is 0. Load then answers false, the gearbox sits in
// gear 0, and ShiftToNeutral refuses and leaves the gear alone.
TEST_F(GearboxTest, ATableWithoutNeutralStaysInItsGearAndSaysSo) {
  Gearbox gearbox = Loaded("-1, 0.5, 1");
  EXPECT_FALSE(loadAnswer_);
  EXPECT_EQ(gearbox.NeutralGear(), Gearbox::kNoNeutral);
  EXPECT_EQ(gearbox.CurrentGear(), 0);
  EXPECT_EQ(ReportCount("No neutral"), 1);
  EXPECT_FALSE(gearbox.ShiftToNeutral());
  EXPECT_EQ(gearbox.CurrentGear(), 0);
}

TEST_F(GearboxTest, FromNeutralOrReverseItEngagesFirstOrReverseAtOnceBeyondATenth) {
  // The same time is passed to every call, so a gear change seen here cannot have waited for a
  // delay.
  const Time now(10'000);
  {
    Gearbox gearbox = Loaded("-1, 0, 1, 2");
    EXPECT_FALSE(gearbox.ChooseGear(0.05f, 10.0f, now));
    EXPECT_EQ(gearbox.CurrentGear(), 1);
    EXPECT_EQ(gearbox.WantedGear(), 1);
  }
  {
    Gearbox gearbox = Loaded("-1, 0, 1, 2");
    EXPECT_TRUE(gearbox.ChooseGear(0.2f, 10.0f, now));
    EXPECT_EQ(gearbox.CurrentGear(), 2);
  }
  {
    Gearbox gearbox = Loaded("-1, 0, 1, 2");
    EXPECT_TRUE(gearbox.ChooseGear(-0.2f, 10.0f, now));
    EXPECT_EQ(gearbox.CurrentGear(), 0);
    // Moving backwards in reverse keeps it.
    EXPECT_FALSE(gearbox.ChooseGear(-1.0f, 10.0f, now));
    EXPECT_EQ(gearbox.CurrentGear(), 0);
    // Rolling forwards again leaves reverse for the first gear.
    EXPECT_TRUE(gearbox.ChooseGear(0.5f, 10.0f, now));
    EXPECT_EQ(gearbox.CurrentGear(), 2);
  }
}

// One upshift from the first gear; delayMs is the expected wait between the call that asks for the
// shift and the moment it may happen.
struct ShiftCase {
  const char* name;
  float speed;
  float load;
  int32_t wanted;
  int64_t delayMs;
};

TEST_F(GearboxTest, ShiftDelaysShortenWithTheExcessOfSpeedOverLoad) {
  // In gear 2 of ratio 1: d is the speed itself; gear 3 has ratio 2.
  const ShiftCase cases[] = {
      {"up at d 1.5", 1.5f, 1.0f, 3, 333},
      {"up at d 1", 1.0f, 1.0f, 3, 1000},
      {"up at d 0.8", 0.8f, 0.5f, 3, 1000},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.name);
    Gearbox gearbox = Loaded("-1, 0, 1, 2");
    const Time start(5'000);
    // Leaving neutral happens at once, which puts the gearbox in gear 2 before the timed shift
    // begins.
    ASSERT_TRUE(gearbox.ChooseGear(0.2f, 100.0f, start));
    ASSERT_EQ(gearbox.CurrentGear(), 2);
    const Time now(20'000);
    // This call only records the wish: it answers false, sets the wanted gear and puts the shift
    // time at now plus the delay.
    EXPECT_FALSE(gearbox.ChooseGear(c.speed, c.load, now));
    EXPECT_EQ(gearbox.WantedGear(), c.wanted);
    EXPECT_EQ(gearbox.ShiftTime().Milliseconds(), now.Milliseconds() + c.delayMs);
    // One millisecond early nothing changes, and on the exact millisecond the shift happens.
    // Asking again with the same values must not restart the wait, or the second call would come
    // too early as well.
    EXPECT_FALSE(gearbox.ChooseGear(c.speed, c.load, now.AddMilliseconds(c.delayMs - 1)));
    EXPECT_TRUE(gearbox.ChooseGear(c.speed, c.load, now.AddMilliseconds(c.delayMs)));
    EXPECT_EQ(gearbox.CurrentGear(), c.wanted);
  }
}

TEST_F(GearboxTest, ItShiftsDownUnderLoadAndNeverBelowFirstByItself) {
  Gearbox gearbox = Loaded("-1, 0, 1, 2, 3");
  ASSERT_TRUE(gearbox.ChooseGear(0.2f, 100.0f, Time(0)));
  // Fast and light: up to the top gear.
  Time now(1'000);
  // The limit on the tries keeps a gearbox that never shifts from hanging the test; the assertion
  // after the loop then fails instead.
  for (int i = 0; i < 4 && gearbox.CurrentGear() != 4; ++i) {
    gearbox.ChooseGear(10.0f, 1.0f, now);
    now = now.AddMilliseconds(1'000);
  }
  ASSERT_EQ(gearbox.CurrentGear(), 4);
  // Slow and loaded: down to the first gear, not to neutral.
  for (int i = 0; i < 4; ++i) {
    gearbox.ChooseGear(0.2f, 10.0f, now);
    now = now.AddMilliseconds(1'000);
  }
  // Gear 2 is the first forward gear. Neutral, at index 1, is not entered by a downshift, however
  // low the speed in this loop.
  EXPECT_EQ(gearbox.CurrentGear(), 2);
}

TEST_F(GearboxTest, ABlockedGearboxIgnoresUpshiftsWhileInGear) {
  Gearbox gearbox = Loaded("-1, 0, 1, 2");
  ASSERT_TRUE(gearbox.ChooseGear(0.2f, 100.0f, Time(0)));
  gearbox.SetBlockUpshiftInGear(true);
  // In the delay test a speed of 1.5 at load 1 already asks for gear 3. Here 5 at load 1 does not
  // even change the wanted gear, so the block stops the wish itself and not just the shift.
  EXPECT_FALSE(gearbox.ChooseGear(5.0f, 1.0f, Time(10'000)));
  EXPECT_EQ(gearbox.WantedGear(), 2);
}

}  // namespace
