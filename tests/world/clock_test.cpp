/*
 * Tests a game clock that counts whole ticks within a year and keeps smaller or recent changes
 * pending. Steps gather until they are large enough, then move the ticks and carry into the year,
 * while the time of day shows the pending part at once. Most clocks are built straight from a
 * record, which lets the calendar and formatting tests start from values that setting the time
 * would not allow. The last tests send the same record through an archive and a byte stream and
 * compare what comes back, including incomplete data.
 */
#include "world/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "core/value_pack.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::ReportLogOpen;
using vorn::test::Slot;

constexpr int32_t kYearTicks = kGameClockTicksPerYear;
constexpr int32_t kDayTicks = kGameClockTicksPerDay;
constexpr int32_t kHourTicks = kGameClockTicksPerHour;
// One tick as a fraction of the year, the unit in which AdvanceTime and SetTime take their times.
constexpr float kTick = 1.0f / static_cast<float>(kYearTicks);

// The record is taken over as it stands, without the clamping of SetTime. That is how tests get
// negative ticks, a NaN time of day or an extreme year, and why the ticks and the time of day need
// not agree.
Clock ClockAt(int32_t ticks, int32_t year, float timeOfDay, float multiplier = 1.0f) {
  GameClockRecord record;
  record.timeInYear32 = ticks;
  // Divided in double and then narrowed, because a float cannot hold every tick number exactly.
  record.timeInYear = static_cast<float>(static_cast<double>(ticks) / kYearTicks);
  record.timeOfDay = timeOfDay;
  record.timeMultiplier = multiplier;
  record.year = year;
  Clock clock;
  clock.FromRecord(record);
  return clock;
}

// The time of day that belongs to a tick count: the ticks into the current day over the ticks of a
// day, so 13 hours give 13/24.
float DayFraction(int32_t ticks) {
  return static_cast<float>(static_cast<double>(ticks % kDayTicks) / kDayTicks);
}

TEST(ClockCalendarTest, DaysInMonthFollowsTheLeapYearRules) {
  struct Case {
    int32_t year;
    int month;
    int days;
  };
  // Months count from 0, so 1 is February. 1900 and 2100 are divisible by 100 but not by 400 and
  // have 28 days, 2000 has 29. A month outside 0 to 11 gives 0 days.
  for (const Case& c : {Case{1900, 1, 28}, Case{2100, 1, 28}, Case{2000, 1, 29}, Case{2004, 1, 29},
                        Case{2001, 1, 28}, Case{2001, 0, 31}, Case{2001, 3, 30}, Case{2001, 11, 31},
                        Case{2001, 12, 0}, Case{2001, -1, 0}}) {
    SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.month));
    EXPECT_EQ(Clock::DaysInMonth(c.year, c.month), c.days);
  }
}

// Steps in ticks, each handed to AdvanceTime in turn.
TEST(ClockAdvanceTest, WholeTicksApplyOnceAQuarterSecondGathersAndCarryIntoTheYear) {
  struct Case {
    const char* name;
    int32_t ticks;
    int32_t year;
    float multiplier;
    std::vector<double> stepsInTicks;
    // The result of the last step only; earlier results are overwritten in the loop.
    bool lastApplied;
    int32_t endTicks;
    int32_t endYear;
  };
  // Twelve ticks stay pending and thirteen are applied. From the last tick of 2000, steps of 12
  // and 1 are applied together and end 13 ticks later, on tick 12 of 2001. Going back 13 from tick
  // 0 lands 13 before the end of 1999, and 50 ticks at 64 times speed make 3200.
  const Case cases[] = {
      {"a quarter second is pending only", 1000, 2000, 1.0f, {12}, false, 1000, 2000},
      {"the last tick plus one more crosses the year",
       kYearTicks - 1,
       2000,
       1.0f,
       {12, 1},
       true,
       12,
       2001},
      {"back before tick 0 is the year before", 0, 2000, 1.0f, {-13}, true, kYearTicks - 13, 1999},
      {"acceleration multiplies each step", 0, 2000, 64.0f, {50}, true, 3200, 2000},
      {"pending changes of both signs cancel", 500, 2000, 1.0f, {10, -10, 10}, false, 500, 2000},
      {"years of change stay within the year's ticks",
       0,
       2000,
       1.0f,
       {2.5 * kYearTicks},
       true,
       kYearTicks / 2,
       2002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clock clock = ClockAt(c.ticks, c.year, DayFraction(c.ticks), c.multiplier);
    bool applied = false;
    for (const double step : c.stepsInTicks) {
      // The steps are written in ticks for reading and turned into the year fractions the clock
      // expects.
      applied = clock.AdvanceTime(static_cast<float>(step / kYearTicks));
    }
    EXPECT_EQ(applied, c.lastApplied);
    EXPECT_EQ(clock.TimeInYear32(), c.endTicks);
    EXPECT_EQ(clock.Year(), c.endYear);
    // The float fraction is stored beside the ticks, so it has to move with them.
    EXPECT_FLOAT_EQ(clock.TimeInYear(), static_cast<float>(c.endTicks / double{kYearTicks}));
    // The pending change is what is left below a tick.
    EXPECT_LT(std::fabs(clock.ChangeTime()), c.lastApplied ? kTick : 13 * kTick);
  }
}

TEST(ClockAdvanceTest, APendingChangeShowsInTheTimeOfDay) {
  Clock clock = ClockAt(8 * kHourTicks, 1985, DayFraction(8 * kHourTicks));
  // A fifth of a second is too little to be applied, so the ticks stay at eight o'clock while the
  // time of day moves on by 0.2 / 86400.
  EXPECT_FALSE(clock.AdvanceTime(0.2f * kClockOneSecond));
  EXPECT_EQ(clock.TimeInYear32(), 8 * kHourTicks);
  EXPECT_NEAR(clock.TimeOfDay(), 8.0 / 24.0 + 0.2 / 86400.0, 1e-7);
  EXPECT_GT(clock.TimeOfDay(), static_cast<float>(8.0 / 24.0));
}

TEST(ClockAdvanceTest, NonFiniteTimesLeaveTheClockAndAreReportedOncePerCallingPlace) {
  const ReportLogOpen open;
  RecordingFrameFunctions recorded;
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const Clock start = ClockAt(5 * kDayTicks, 1990, 0.0f);

  Clock clock = start;
  // A loop calls from a single place in the source, so these three failures produce one report.
  // The infinity on the next statement is another place and gets its own.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(clock.AdvanceTime(kNaN));
  EXPECT_FALSE(clock.AdvanceTime(kInfinity));
  for (int i = 0; i < 2; ++i) clock.SetTime(0.0f, -kInfinity, 2000);
  // Whole records are compared, so the pending change must be untouched as well; a NaN that had
  // slipped in would make them unequal.
  EXPECT_EQ(clock.ToRecord(), start.ToRecord());

  // An infinite acceleration makes every finite step infinite.
  Clock accelerated = ClockAt(5 * kDayTicks, 1990, 0.0f, kInfinity);
  // The step itself is finite; multiplied by the clock's acceleration it is not, so the check has
  // to cover the product.
  EXPECT_FALSE(accelerated.AdvanceTime(kClockOneSecond));
  EXPECT_EQ(accelerated.TimeInYear32(), 5 * kDayTicks);

  const std::vector<std::string> lines = recorded.Texts(Slot::LstF);
  // Four calling places reported: two for AdvanceTime, one for SetTime, one for the accelerated
  // clock. They come in call order, which makes index 2 the one from SetTime.
  ASSERT_EQ(lines.size(), 4u);
  for (const std::string& line : lines) {
    EXPECT_NE(line.find("not a finite number"), std::string::npos) << line;
    EXPECT_NE(line.find("clock_test.cpp:"), std::string::npos) << line;
  }
  EXPECT_NE(lines[2].find("Clock::SetTime"), std::string::npos);
}

TEST(ClockSetTimeTest, TimeDateAndYearAreTakenIntoRangeAndRemaindersPend) {
  struct Case {
    const char* name;
    float timeOfDay;
    float date;
    int32_t year;
    int32_t ticks;
    int32_t expectedYear;
  };
  // The first value is a fraction of the year too, so 1/365 adds one day to the date. A date of -3
  // becomes 0, and 7 becomes one whole year, which is tick 0 of the next. Years are held within
  // 1800 to 3000.
  const Case cases[] = {
      {"mid-year", 0.0f, 0.5f, 2000, kYearTicks / 2, 2000},
      {"a quarter of the year and a day", 1.0f / 365.0f, 0.25f, 2000, kYearTicks / 4 + kDayTicks,
       2000},
      {"below zero is the year's start", -1.0f, -3.0f, 2000, 0, 2000},
      {"a whole year carries into the next", 0.0f, 7.0f, 2000, 0, 2001},
      {"early years are 1800", 0.0f, 0.5f, 1500, kYearTicks / 2, 1800},
      {"late years are 3000", 0.0f, 0.5f, 12000, kYearTicks / 2, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clock clock;
    clock.SetTime(c.timeOfDay, c.date, c.year);
    EXPECT_NEAR(clock.TimeInYear32(), c.ticks, 1);
    EXPECT_EQ(clock.Year(), c.expectedYear);
    EXPECT_NEAR(clock.TimeOfDay(), DayFraction(clock.TimeInYear32()), 1e-6);
  }

  Clock clock;
  // Three tenths of a tick cannot move the ticks and must not be lost, so it stays as the pending
  // change.
  clock.SetTime(0.3f * kTick, 0.0f, 2000);
  EXPECT_EQ(clock.TimeInYear32(), 0);
  EXPECT_NEAR(static_cast<double>(clock.ChangeTime()) * kYearTicks, 0.3, 1e-3);
}

// The expected values follow std::tm: years since 1900, months from 0, days from 1. The ticks
// supply the day and the time of day supplies the hour, which lets a case set them apart.
struct CalendarCase {
  const char* name;
  int32_t ticks;
  float timeOfDay;
  int32_t year;
  int tmYear;
  int month;
  int day;
  int hour;
  int minute;
  int second;
};

TEST(ClockGetTmTest, CalendarFieldsOfTheClock) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Day 130 is 11 May, since January to April take 120 days in 1985 and the remaining 10 are
  // counted from 0. A time of day of 1.25 on day 10 gives 12 January at 6:00. The tick year has
  // 365 days, so the last day of a leap year is reached only through a time of day past 1; in
  // other years that stops at the last second.
  const CalendarCase cases[] = {
      {"the start date", 130 * kDayTicks + 8 * kHourTicks, static_cast<float>(8.0 / 24.0), 1985, 85,
       4, 11, 8, 0, 0},
      {"half past eight", 0, static_cast<float>(8.5 / 24.0), 2001, 101, 0, 1, 8, 30, 0},
      {"an odd hour is that hour, not the one before", 13 * kHourTicks,
       DayFraction(13 * kHourTicks), 2001, 101, 0, 1, 13, 0, 0},
      {"seconds", 31 * kDayTicks, static_cast<float>((3600.0 + 62.0) / 86400.0), 2001, 101, 1, 1, 1,
       1, 2},
      {"day 59 of a leap year is 29 February", 59 * kDayTicks, 0.0f, 2000, 100, 1, 29, 0, 0, 0},
      {"day 59 of another year is 1 March", 59 * kDayTicks, 0.0f, 2001, 101, 2, 1, 0, 0, 0},
      {"a time of day past 1 moves to the next day", 10 * kDayTicks, 1.25f, 2001, 101, 0, 12, 6, 0,
       0},
      {"past 31 December is its last second", 364 * kDayTicks + 23 * kHourTicks, 1.01f, 2001, 101,
       11, 31, 23, 59, 59},
      {"in a leap year that day is 31 December", 364 * kDayTicks + 23 * kHourTicks, 1.5f, 2000, 100,
       11, 31, 12, 0, 0},
      {"before the first day is 31 December before", 0, -0.25f, 2001, 100, 11, 31, 18, 0, 0},
      {"a non-finite time of day is midnight", 3 * kDayTicks, kNaN, 2001, 101, 0, 4, 0, 0, 0},
      {"ticks below zero come from the year's end", -kDayTicks, 0.5f, 2001, 101, 11, 31, 12, 0, 0},
      {"ticks past the year come from its start", kYearTicks + 31 * kDayTicks, 0.0f, 2001, 101, 1,
       1, 0, 0, 0},
      {"a huge time of day ends the year", 0, 1e30f, 2001, 101, 11, 31, 23, 59, 59},
  };
  for (const CalendarCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::tm tm{};
    ClockAt(c.ticks, c.year, c.timeOfDay).GetTm(tm);
    EXPECT_EQ(tm.tm_year, c.tmYear);
    EXPECT_EQ(tm.tm_mon, c.month);
    EXPECT_EQ(tm.tm_mday, c.day);
    EXPECT_EQ(tm.tm_hour, c.hour);
    EXPECT_EQ(tm.tm_min, c.minute);
    EXPECT_EQ(tm.tm_sec, c.second);
  }
}

TEST(ClockGetTmTest, TheWeekdayComesFromTheDateAndExtremeYearsDoNotOverflow) {
  std::tm tm{};
  ClockAt(130 * kDayTicks + 8 * kHourTicks, 1985, static_cast<float>(8.0 / 24.0)).GetTm(tm);
  EXPECT_EQ(tm.tm_wday, 6);  // 11 May 1985 was a Saturday.

  // Preset to a value that must survive: for a year this extreme the weekday is left alone.
  // Subtracting 1900 from the smallest integer would overflow, so the year stays at that minimum.
  std::tm far{};
  far.tm_wday = 4;
  ClockAt(0, std::numeric_limits<int32_t>::min(), 0.0f).GetTm(far);
  EXPECT_EQ(far.tm_year, std::numeric_limits<int>::min());
  EXPECT_EQ(far.tm_wday, 4);
}

TEST(ClockFormatTest, FormatLettersAreReplacedAndTheBufferAlwaysEnds) {
  std::tm tm{};
  tm.tm_hour = 8;
  tm.tm_min = 5;
  tm.tm_sec = 3;
  tm.tm_mday = 11;
  tm.tm_mon = 4;
  tm.tm_year = 85;
  struct Case {
    const char* format;
    size_t capacity;
    const char* text;
  };
  // The hour is written with a space before it and no zero, minutes and seconds with two digits.
  // Unknown letters, a doubled percent sign and a percent sign at the end write nothing. With room
  // for 4 characters the text stops after 3 to leave space for the terminator.
  const Case cases[] = {
      {"%H:%M:%S", 32, " 8:05:03"},
      {"%d.%y", 32, "11.85"},
      {"[%x%q]", 32, "[]"},
      {"100%%", 32, "100"},
      {"end %", 32, "end "},
      {"%H:%M:%S", 4, " 8:"},
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Filled with x so that a terminator that was not written cannot be mistaken for one that was
    // already there.
    std::vector<char> buffer(c.capacity, 'x');
    FormatClockTime(c.format, buffer, tm);
    EXPECT_STREQ(buffer.data(), c.text);
  }
  // The space also comes before a two-digit hour, so it is not padding to a fixed width.
  tm.tm_hour = 17;
  char buffer[16];
  FormatClockTime("%H", buffer, tm);
  EXPECT_STREQ(buffer, " 17");

  Clock clock = ClockAt(0, 2001, static_cast<float>(13.75 / 24.0));
  clock.FormatTime("%H:%M on %d", buffer);
  EXPECT_STREQ(buffer, " 13:45 on 1");
}

TEST(ClockDateTest, DatesBecomeYearFractionsWithinTheirLimits) {
  constexpr double kSecond = 1.0 / 31'536'000.0;
  struct Case {
    const char* date;
    const char* time;
    int32_t yearIn;
    int32_t yearOut;
    double fraction;
  };
  // Values out of range go to the nearest limit: 30:75 counts as 24 hours and 60 minutes, 25 hours
  // in all, and 40/13 as 31 December. Parts that are missing keep their default, which for the
  // year is the value passed in, itself held within 1000 to 9999.
  const Case cases[] = {
      {"15/6/2010", "12:30", 0, 2010, (31 + 28 + 31 + 30 + 31 + 14) / 365.0 + 12.5 / 8760.0},
      {"1/3/2000", "0:0", 0, 2000, (31 + 29) / 365.0},
      {"0/0/1500", "30:75", 0, 1500, 25.0 / 8760.0},
      {"40/13/2001", "-3:-1", 0, 2001, (334 + 30) / 365.0},
      {"", "", 1985, 1985, 0.0},
      {"5", "7", 3, 1000, 4 / 365.0 + 7 / 8760.0},
      {"2/99999999999999999999/", "x", 20000, 9999, (334 + 1) / 365.0},
      {nullptr, nullptr, 2004, 2004, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date != nullptr ? c.date : "null") + " " +
                 (c.time != nullptr ? c.time : "null"));
    int32_t year = c.yearIn;
    const float fraction = ParseDateTime(c.date, c.time, year);
    EXPECT_EQ(year, c.yearOut);
    // Results lie half a second past the exact moment, so rounding down to whole seconds cannot
    // fall into the second before.
    EXPECT_NEAR(fraction, c.fraction + 0.5 * kSecond, 2e-7);
  }
  // Months count from 1 here, unlike in DaysInMonth. The same date lies one day later in a leap
  // year, but the divisor remains 365.
  EXPECT_NEAR(DateToYearFraction(2001, 3, 1, 0, 0), (31 + 28) / 365.0 + 0.5 * kSecond, 2e-7);
  EXPECT_NEAR(DateToYearFraction(2000, 3, 1, 0, 0), (31 + 29) / 365.0 + 0.5 * kSecond, 2e-7);
}

// A save archive's tree and a loading archive over it.
ParamClass& SavedTree(const ParamArchive& archive) {
  // Returns a reference into the archive's own tree, so the archive has to outlive it, and
  // deleting a member through it changes what a later load finds.
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}

// The returned pointer is dereferenced directly in the Serialize calls; the temporary lives until
// the end of that statement, long enough for the load.
std::unique_ptr<ParamArchiveLoadEntry> LoadingFrom(ParamClass& root) {
  auto load = std::make_unique<ParamArchiveLoadEntry>(
      std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  load->SetPass(1);
  return load;
}

TEST(ClockArchiveTest, TheClockRoundTripsAndOlderSavesTakeTheTicksFromTheFraction) {
  // The time of day of 0.4 does not match the ticks, so a loader that worked it out from them
  // would be noticed. The three ticks added next stay pending, which gives changeTime a value
  // worth saving.
  Clock saved = ClockAt(100 * kDayTicks + 7, 1999, 0.4f, 2.0f);
  ASSERT_FALSE(saved.AdvanceTime(3 * kTick));
  ParamArchiveSave save(1);
  ASSERT_EQ(saved.Serialize(save), LSOK);
  Clock loaded;
  ASSERT_EQ(loaded.Serialize(*LoadingFrom(SavedTree(save))), LSOK);
  EXPECT_EQ(loaded.ToRecord(), saved.ToRecord());

  // Without "timeInYear32" the ticks come from "timeInYear".
  SavedTree(save).DeleteMember("timeInYear32");
  Clock older;
  ASSERT_EQ(older.Serialize(*LoadingFrom(SavedTree(save))), LSOK);
  // The fraction is a float and too coarse to give the tick back exactly, so 100 ticks of
  // difference are allowed.
  EXPECT_NEAR(older.TimeInYear32(), 100 * kDayTicks + 7, 100);
  EXPECT_EQ(older.Year(), 1999);

  // These five are required and the load reports LSNoEntry when one is gone; timeInYear32 is the
  // one that can be replaced. A fresh archive per name keeps one deletion from affecting the next.
  for (const char* required : {"timeInYear", "changeTime", "timeOfDay", "year", "timeMultiplier"}) {
    SCOPED_TRACE(required);
    ParamArchiveSave partial(1);
    ASSERT_EQ(saved.Serialize(partial), LSOK);
    SavedTree(partial).DeleteMember(required);
    Clock clock;
    EXPECT_EQ(clock.Serialize(*LoadingFrom(SavedTree(partial))), LSNoEntry);
  }
}

TEST(ClockStreamTest, TheWireRecordRoundTripsAndACutRecordKeepsTheRest) {
  Clock sent = ClockAt(77 * kDayTicks, 2010, 0.6f, 64.0f);
  // A tenth of a tick at 64 times speed is 6.4 ticks, below what is applied, so the record on the
  // wire carries a pending change.
  ASSERT_FALSE(sent.AdvanceTime(0.1f * kTick));
  ValuePackWriter writer;
  sent.WriteToStream(writer);
  ASSERT_EQ(writer.Size(), kGameClockWireSize);

  GameClocks pair = InitialGameClocks();
  ReadGameClocks({writer.Data(), writer.Size()}, pair);
  // The stream fills the first clock of the pair; the second must keep its initial value.
  EXPECT_EQ(pair[0], sent.ToRecord());
  EXPECT_EQ(pair[1], InitialGameClocks()[1]);

  ValuePackReader whole(writer.Data(), writer.Size());
  Clock received;
  received.ReadFromStream(whole);
  EXPECT_EQ(received.ToRecord(), sent.ToRecord());

  const Clock before = ClockAt(3 * kDayTicks, 1985, 0.1f);
  // The two time fields fill the first 8 bytes. A cut at 11 leaves 3 bytes of the next field,
  // which are not used, so both cuts give the same result: the new times with the rest as before.
  for (const size_t cut : {size_t{8}, size_t{11}}) {
    SCOPED_TRACE(cut);
    ValuePackReader shortReader(writer.Data(), cut);
    Clock partial = before;
    partial.ReadFromStream(shortReader);
    GameClockRecord expected = before.ToRecord();
    expected.timeInYear = sent.TimeInYear();
    expected.timeInYear32 = sent.TimeInYear32();
    EXPECT_EQ(partial.ToRecord(), expected);
  }
}

}  // namespace
