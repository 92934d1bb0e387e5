/*
 * Checks the small building blocks of the sound definitions: enum name tables, interned names, the
 * SoundVariables list, unit conversions, error lines and AudioBuffer. No config is loaded; the
 * tests call the functions directly and read log output from the fixture's recorder. The recorder
 * sees lines because the fixture lifts log silencing for the length of each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/diagnostics.h"
#include "core/strings/interned_string.h"
#include "sound/definitions/audio_buffer.h"
#include "sound/definitions/sound_conversions.h"
#include "sound/definitions/sound_enums.h"
#include "sound/definitions/sound_error_report.h"
#include "sound/definitions/sound_variables.h"
#include "tests/sound/definitions/sound_config_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace sound_values_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

using sound_test::Interned;

class SoundValuesTest : public testing::Test {
 protected:
  // The previous state is saved before silencing is lifted, and the destructor puts it back, so
  // other tests in the same process are not affected.
  SoundValuesTest() : silenced_(LogsSilenced()) { SetLogsSilenced(false); }
  ~SoundValuesTest() override { SetLogsSilenced(silenced_); }

  RecordingFrameFunctions log_;
  bool silenced_;
};

// Counts up to the row with value -1. The table must end with such a row, or the loop runs past
// it.
int RowsBeforeTheEnd(const EnumNameEntry* rows) {
  int count = 0;
  while (rows[count].value != -1) ++count;
  return count;
}

TEST_F(SoundValuesTest, EveryNameTableHoldsItsRowsInOrderAndEndsWithTheEmptyRow) {
  struct Case {
    const EnumNameEntry* rows;
    int count;
    const char* first;
    const char* last;
  };
  const Case cases[] = {{Sound::VoiceKindNames(), 13, "Voice3D", "VoiceCount"},
                        {Sound::ReverbPresetNames(), 31, "Default", "Disabled"},
                        {Sound::OutputKindNames(), 4, "DefaultOutput", "WeaponsOutputEx"},
                        {Sound::WaveKindNames(), 7, "WaveEffect", "WaveUI"}};
  for (const Case& c : cases) {
    // Asserted, not expected: with a wrong count the reads below could go past the end of the
    // table.
    ASSERT_EQ(RowsBeforeTheEnd(c.rows), c.count) << c.first;
    // Value and row number must agree, because callers index a table directly by enum value, as
    // the VoiceWeaponsNoAtt check does.
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(c.rows[i].value, i) << c.first;
    EXPECT_STREQ(c.rows[0].name.CStr(), c.first);
    EXPECT_STREQ(c.rows[c.count - 1].name.CStr(), c.last);
    EXPECT_TRUE(c.rows[c.count].name.IsEmpty());
    EXPECT_EQ(c.rows[c.count].text, nullptr);
  }
  EXPECT_STREQ(Sound::ReverbPresetNames()[7].name.CStr(), "Autitorium");
  EXPECT_STREQ(Sound::VoiceKindNames()[Sound::VoiceWeaponsNoAtt].name.CStr(), "VoiceWeaponsNoAtt");
}

TEST_F(SoundValuesTest, TheWaveParameterNamesAreInternedOnce) {
  EXPECT_EQ(Sound::DistanceVariableName(), Interned("distance"));
  EXPECT_EQ(Sound::ChannelsVariableName(), Interned("channels"));
  EXPECT_EQ(Sound::SampleRateVariableName(), Interned("sampleRate"));
  EXPECT_EQ(Sound::EmptyWaveName(), Interned("Empty wave"));
}

TEST_F(SoundValuesTest, VariablesAreSetByNameAndAMissingOneReadsZeroWithALine) {
  SoundVariables variables;
  variables.Set(Interned("speed"), 3.0f);
  variables.Set(Interned("rpm"), 1000.0f);
  // Setting a present name replaces its value and adds no row, so the count is 2 after three
  // calls.
  variables.Set(Interned("speed"), 5.0f);
  EXPECT_EQ(variables.Count(), 2);
  EXPECT_EQ(variables.Get(Interned("speed")), 5.0f);
  EXPECT_EQ(variables.GetByText("rpm"), 1000.0f);
  // Checked before the failing read, to show that reads of present names log nothing.
  EXPECT_TRUE(log_.Texts(Slot::LstF).empty());
  EXPECT_EQ(variables.Get(Interned("gear")), 0.0f);
  EXPECT_EQ(log_.Texts(Slot::LstF),
            std::vector<std::string>{"Sound: Error: Variable gear not found"});
}

TEST_F(SoundValuesTest, CopiesGoOutOnlyForTheExactCount) {
  SoundVariables variables;
  variables.Set(Interned("a"), 1.0f);
  variables.Set(Interned("b"), 2.0f);
  float values[3] = {9.0f, 9.0f, 9.0f};
  // Two variables are held, so a request for 3 is refused as a whole and the buffer keeps its 9. A
  // partial copy would leave the caller with a mix of real and stale values.
  EXPECT_FALSE(variables.CopyValues(values, 3));
  EXPECT_EQ(values[0], 9.0f);
  EXPECT_TRUE(variables.CopyValues(values, 2));
  EXPECT_EQ(values[1], 2.0f);
  InternedString names[2];
  EXPECT_FALSE(variables.CopyNames(names, 1));
  EXPECT_TRUE(names[0].IsNull());
  EXPECT_TRUE(variables.CopyNames(names, 2));
  // Names come out in the order they were set, the same order as the values above, so the two
  // arrays can be matched by index.
  EXPECT_EQ(names[1], Interned("b"));
}

TEST_F(SoundValuesTest, EightVariablesLiveInsideAndTheListStopsAtItsCap) {
  SoundVariables variables;
  for (int i = 0; i < kMaxSoundVariables; ++i)
    EXPECT_TRUE(variables.Set(Interned("v" + std::to_string(i)), 1.0f));
  // The list is full, so a new name is refused with false and a log line that names it.
  EXPECT_FALSE(variables.Set(Interned("one_too_many"), 1.0f));
  EXPECT_EQ(variables.Count(), kMaxSoundVariables);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "one_too_many"));
  // A present name still takes its value.
  EXPECT_TRUE(variables.Set(Interned("v3"), 7.0f));
  EXPECT_EQ(variables.Get(Interned("v3")), 7.0f);
}

TEST_F(SoundValuesTest, DecibelsAndSemitonesConvertAsTheirFormulas) {
  // The logarithm of 0 is minus infinity; -100 is returned in its place, so the result stays
  // finite.
  EXPECT_EQ(LinearToDb(0.0f), -100.0f);
  EXPECT_NEAR(LinearToDb(1.0f), 0.0f, 1e-6f);
  // The factor is 10^(dB/20): -6 gives 10^-0.3, about 0.501, and 20 gives 10.
  EXPECT_NEAR(DbToLinear(-6.0f), 0.50118726f, 1e-6f);
  EXPECT_NEAR(DbToLinear(20.0f), 10.0f, 1e-5f);
  // The ratio is 2^(semitones/12), so 12 doubles the frequency and -12 halves it.
  EXPECT_NEAR(SemitonesToRatio(12.0f), 2.0f, 1e-6f);
  EXPECT_NEAR(SemitonesToRatio(-12.0f), 0.5f, 1e-6f);
}

// The conversions' 2^x: close to the exact value over the whole normal
// range (whole numbers exact), and the library's beyond it.
TEST_F(SoundValuesTest, TheConversionsPowerOfTwoIsWithinFloatPrecision) {
  double worst = 0.0;
  // -126 and 127 are the lowest and highest whole exponents of normal floats. The odd step makes
  // the samples fall on many different fractions between whole numbers.
  for (float x = -126.0f; x <= 127.0f; x += 0.00731f) {
    const double exact = std::exp2(static_cast<double>(x));
    worst = std::max(worst, std::fabs(SoundExp2(x) - exact) / exact);
  }
  // The error is relative to the exact double value, and 2e-7 is less than two float steps at 1,
  // each about 1.2e-7.
  EXPECT_LT(worst, 2e-7);
  for (const float whole : {-126.0f, -1.0f, 0.0f, 1.0f, 10.0f, 127.0f})
    EXPECT_EQ(SoundExp2(whole), std::exp2(whole)) << whole;
  // -140 gives a subnormal, 127.5 is still finite, and 200 overflows to infinity. Equality holds
  // for infinity too.
  for (const float outside : {-140.0f, 127.5f, 200.0f})
    EXPECT_EQ(SoundExp2(outside), std::exp2(outside)) << outside;
  // NaN is unequal even to itself, so it cannot be checked with EXPECT_EQ.
  EXPECT_TRUE(std::isnan(SoundExp2(std::numeric_limits<float>::quiet_NaN())));
}

TEST_F(SoundValuesTest, ASoundErrorIsOneReportLine) {
  SoundErrorReport("no device");
  SoundErrorReportF("shader %s", "Shot");
  // The outer parentheses are needed because the macro would otherwise split its arguments at the
  // comma inside the braces.
  EXPECT_EQ(log_.Texts(Slot::LstF),
            (std::vector<std::string>{"Sound: Error: no device", "Sound: Error: shader Shot"}));
}

TEST_F(SoundValuesTest, AnAudioBufferReportsItsSizeAsTheMemoryItHolds) {
  const Ref<Sound::AudioBuffer> buffer = new Sound::AudioBuffer(4096);
  EXPECT_EQ(buffer->Size(), 4096u);
  EXPECT_EQ(buffer->GetMemoryUsed(), 4096u);
  // Touches the last byte, so the buffer must really hold the whole size it reports.
  buffer->Data()[4095] = 7;
  EXPECT_EQ(buffer->Data()[4095], 7);
}

}  // namespace sound_values_test
