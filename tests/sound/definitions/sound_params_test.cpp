/*
 * Loads sound sets and their shaders from config text and checks the parsed result: limits,
 * defaults, shader volume, sample choice and what the bank keeps. Tests pass a config to UseConfig
 * first, then fetch sets by name from SoundParamsBank and compare fields and logged error lines.
 * Several tests reuse the names S and Sh with other contents, so they depend on UseConfig not
 * leaving the previous set in reach.
 */
#include "sound/definitions/sound_params.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

#include "tests/sound/definitions/sound_config_fixture.h"

namespace sound_params_test {

using vorn::test::Slot;

class SoundParamsTest : public sound_test::SoundConfigTest {
 protected:
  Ref<Sound::SoundParams> Set(const char* name) {
    return Sound::SoundParamsBank::GetInstance().Get(name);
  }
  // The one set "S" of the shader class given, with its shader loaded.
  const SoundShader* ShaderOf(const std::string& shaderBody) {
    UseConfig("class CfgSoundShaders { class Sh {" + shaderBody +
              "}; };"
              "class CfgSoundSets { class S { soundShaders[] = {\"Sh\"}; }; };");
    // Replacing set_ drops the hold on the set before it, so a shader pointer from an earlier
    // ShaderOf call must not be read after this.
    set_ = Set("S");
    // Null also covers a shader left out for having no usable samples: the set still loads, but
    // with a count of 0.
    return set_ && set_->ShaderCount() == 1 ? &set_->Shaders()[0] : nullptr;
  }

  // Keeps the set alive while a test reads the bare shader pointer into it that ShaderOf returned.
  Ref<Sound::SoundParams> set_;
};

// Smallest shader that survives loading: one sample with both a name and a probability.
constexpr const char* kOneShader =
    "class CfgSoundShaders { class Sh { samples[] = {{\"a\", 1}}; }; };";

// The inputs lie outside their limits, so the bound itself comes back. Volume factor 5 falls to
// 3.1622777, which is 10 dB as a factor, and -1 in Low rises to 0.
TEST_F(SoundParamsTest, SetValuesAreClampedLowerBoundFirst) {
  UseConfig(
      std::string(kOneShader) +
      "class CfgSoundSets { class S { soundShaders[] = {\"Sh\"};"
      "  volumeFactor = 5; volumeRandomizer = 0.5; volumeRandomizerMin = 3; frequencyFactor = 4;"
      "  frequencyRandomizer = -3; frequencyRandomizerMin = 20; soundShadersLimit = 260; };"
      "  class Low { soundShaders[] = {\"Sh\"}; volumeFactor = -1; frequencyFactor = 0.1; }; };");
  const Ref<Sound::SoundParams> set = Set("S");
  ASSERT_TRUE(set);
  const SoundSetParams& p = set->Parameters();
  EXPECT_NEAR(p.volumeFactor, 3.1622777f, 1e-6f);
  EXPECT_EQ(p.volumeRandomizer, 1.0f);
  EXPECT_NEAR(p.volumeRandomizerMin, 1.9952623f, 1e-6f);
  EXPECT_EQ(p.frequencyFactor, 2.0f);
  EXPECT_EQ(p.frequencyRandomizer, 0.0f);
  EXPECT_EQ(p.frequencyRandomizerMin, 12.0f);
  // 260 reads back as 4, which is 260 modulo 256, the value left when the low eight bits are kept.
  EXPECT_EQ(p.soundShadersLimit, 4);
  const Ref<Sound::SoundParams> low = Set("Low");
  ASSERT_TRUE(low);
  EXPECT_EQ(low->Parameters().volumeFactor, 0.0f);
  EXPECT_EQ(low->Parameters().frequencyFactor, 0.5f);
}

TEST_F(SoundParamsTest, AbsentKeysTakeTheReadersDefaults) {
  UseConfig(std::string(kOneShader) +
            "class CfgSoundSets { class S { soundShaders[] = {\"Sh\"}; }; };");
  const Ref<Sound::SoundParams> set = Set("S");
  ASSERT_TRUE(set);
  const SoundSetParams& p = set->Parameters();
  EXPECT_EQ(p.volumeFactor, 1.0f);
  EXPECT_EQ(p.volumeRandomizer, 1.0f);
  EXPECT_EQ(p.volumeRandomizerMin, 1.0f);
  EXPECT_EQ(p.frequencyFactor, 1.0f);
  // The loop flag is off unless a set asks for it. The whole mask is compared, so another flag
  // that is on by default would have to be added here.
  EXPECT_EQ(p.flags, SoundSetParams::kSpatial | SoundSetParams::kDoppler |
                         SoundSetParams::kSpeedOfSound | SoundSetParams::kObstruction);
  // -1 marks the absence of a delay, and both randomizers carry the same mark.
  EXPECT_EQ(p.delay, -1.0f);
  EXPECT_EQ(p.delayRandomizer, -1.0f);
  EXPECT_EQ(p.delayRandomizerMin, -1.0f);
  EXPECT_EQ(p.spatialityRange, 0.5f);
  // Compared exactly, so the reader's default has to be the literal 0.7853 and not a longer value
  // for a quarter of pi.
  EXPECT_EQ(p.spatialityRangeAngle, 0.7853f);
  EXPECT_EQ(p.volumeCurve.Get(), nullptr);
  // An absent key selects the bank's shared default object, hence the comparison of pointers and
  // not of contents.
  EXPECT_EQ(p.processor.Get(), Sound::SoundEmitterBank::GetInstance().DefaultEmitter());
  EXPECT_EQ(p.EmitterProcessor(), Sound::SoundEmitterBank::GetInstance().DefaultEmitter());
  EXPECT_EQ(p.PannerProcessor(), nullptr);
  EXPECT_EQ(p.distanceFilter.Get(), Sound::SoundDistanceLPFBank::GetInstance().DefaultFilter());
  EXPECT_EQ(set->StreamKind(), Sound::kSingleStream);
}

TEST_F(SoundParamsTest, ADelayClearsTheLoopAndBoundsItsRandomizers) {
  UseConfig(
      std::string(kOneShader) +
      "class CfgSoundSets {"
      "  class Delayed { soundShaders[] = {\"Sh\"}; loop = 1; delay = 2; delayRandomizer = 5;"
      "    delayRandomizerMin = 3; };"
      "  class Short { soundShaders[] = {\"Sh\"}; loop = 1; delay = 0.005; delayRandomizer = 1; };"
      "  class Kept { soundShaders[] = {\"Sh\"}; delay = 1; delayRandomizer = 0.5; "
      "delayRandomizerMin = -1; };"
      "};");
  struct Case {
    const char* set;
    bool loop;
    float delay;
    float randomizer;
    float randomizerMin;
    int32_t streamKind;
  };
  // Delayed: the delay 2 pulls randomizer 5 and minimum 3 down to 2, and the loop is dropped.
  // Short: 0.005 counts as no delay, so all three values become -1, the loop stays and the stream
  // is single. Kept: 0.5 is below the delay 1 and stays, while the minimum -1 is raised to 0.
  const Case cases[] = {{"Delayed", false, 2.0f, 2.0f, 2.0f, Sound::kDelayedStream},
                        {"Short", true, -1.0f, -1.0f, -1.0f, Sound::kSingleStream},
                        {"Kept", false, 1.0f, 0.5f, 0.0f, Sound::kDelayedStream}};
  for (const Case& c : cases) {
    const Ref<Sound::SoundParams> set = Set(c.set);
    ASSERT_TRUE(set) << c.set;
    const SoundSetParams& p = set->Parameters();
    EXPECT_EQ((p.flags & SoundSetParams::kLoop) != 0, c.loop) << c.set;
    EXPECT_EQ(p.delay, c.delay) << c.set;
    EXPECT_EQ(p.delayRandomizer, c.randomizer) << c.set;
    EXPECT_EQ(p.delayRandomizerMin, c.randomizerMin) << c.set;
    EXPECT_EQ(set->StreamKind(), c.streamKind) << c.set;
  }
}

// Separates the ways a key can fail to name a class. The text "none" gives no object, a number is
// not text and gives the default, and a name without a class gives no object either, so a misspelt
// name does not fall back to the default.
TEST_F(SoundParamsTest, ProcessorAndFilterKeysOfNoneOrNoTextSetNothingOrTheDefault) {
  UseConfig(std::string(kOneShader) +
            "class CfgSound3DProcessors { class Blend { type = \"panner\"; }; };"
            "class CfgDistanceFilters { class Far {}; };"
            "class CfgSoundSets {"
            "  class None { soundShaders[] = {\"Sh\"}; sound3DProcessingType = \"none\"; "
            "distanceFilter = \"\"; };"
            "  class Number { soundShaders[] = {\"Sh\"}; sound3DProcessingType = 3; distanceFilter "
            "= 1; };"
            "  class Named { soundShaders[] = {\"Sh\"}; sound3DProcessingType = \"Blend\"; "
            "distanceFilter = \"Far\"; };"
            "  class Missing { soundShaders[] = {\"Sh\"}; sound3DProcessingType = \"Gone\"; "
            "distanceFilter = \"Gone\"; };"
            "  class Flags { soundShaders[] = {\"Sh\"}; spatial = 0; doppler = 0; speedOfSound = "
            "0; loop = 1; };"
            "};");
  // Copied by value, so the parameters do not depend on the temporary Ref that Set returns.
  const SoundSetParams none = Set("None")->Parameters();
  EXPECT_EQ(none.processor.Get(), nullptr);
  EXPECT_EQ(none.distanceFilter.Get(), nullptr);
  const SoundSetParams number = Set("Number")->Parameters();
  EXPECT_EQ(number.processor.Get(), Sound::SoundEmitterBank::GetInstance().DefaultEmitter());
  EXPECT_EQ(number.distanceFilter.Get(),
            Sound::SoundDistanceLPFBank::GetInstance().DefaultFilter());
  const SoundSetParams named = Set("Named")->Parameters();
  // Blend is a panner, so of the three accessors by kind this one returns it and the other two
  // return null.
  ASSERT_NE(named.PannerProcessor(), nullptr);
  EXPECT_EQ(named.EmitterProcessor(), nullptr);
  EXPECT_EQ(named.SurroundPannerProcessor(), nullptr);
  ASSERT_TRUE(named.distanceFilter);
  EXPECT_STREQ(named.distanceFilter->GetName().CStr(), "Far");
  const SoundSetParams missing = Set("Missing")->Parameters();
  EXPECT_EQ(missing.processor.Get(), nullptr);
  EXPECT_EQ(missing.distanceFilter.Get(), nullptr);
  // Zero in spatial, doppler and speedOfSound clears those default flags, loop = 1 adds its own,
  // and obstruction stays because no key here touches it.
  EXPECT_EQ(Set("Flags")->Parameters().flags, SoundSetParams::kLoop | SoundSetParams::kObstruction);
}

// After loading, a volume is either a constant ready for use or an expression that Compile must
// still resolve against variable names. The two flags are opposites at this point, and an
// expression leaves the constant at 0.
TEST_F(SoundParamsTest, AShaderVolumeIsANumberADecibelTextOrAnExpression) {
  struct Case {
    const char* volume;
    float constant;
    bool expression;
    bool error;
  };
  // Decibels become a factor by 10^(dB/20), so -6 gives 0.50118726 and +3 gives 1.4125376. The
  // prefix may be db or dB but not DB, so "DB-6" passes quietly as an expression. "dbx" has the
  // prefix without a number and logs an error, while "db" alone logs nothing; both are then kept
  // as expressions.
  const Case cases[] = {{"0.8", 0.8f, false, false},
                        {"\"db-6\"", 0.50118726f, false, false},
                        {"\"dB+3\"", 1.4125376f, false, false},
                        {"\"dbx\"", 0.0f, true, true},
                        {"\"DB-6\"", 0.0f, true, false},
                        {"\"db\"", 0.0f, true, false},
                        {"\"speed * 0.1\"", 0.0f, true, false}};
  for (const Case& c : cases) {
    // The error count is taken per case, so lines from the case before have to go first.
    log_.Clear();
    const SoundShader* const shader =
        ShaderOf(std::string("samples[] = {{\"a\", 1}}; volume = ") + c.volume + ";");
    ASSERT_NE(shader, nullptr) << c.volume;
    EXPECT_NEAR(shader->Volume(), c.constant, 1e-6f) << c.volume;
    EXPECT_EQ((shader->Flags() & SoundShader::kVolumeExpression) != 0, c.expression) << c.volume;
    EXPECT_EQ((shader->Flags() & SoundShader::kVolumeCompiled) != 0, !c.expression) << c.volume;
    EXPECT_EQ(SoundErrorLines(), c.error ? 1 : 0) << c.volume;
  }
  // The loop's later cases cleared the log, so the message has to be produced again before its
  // text can be checked.
  ShaderOf("samples[] = {{\"a\", 1}}; volume = \"dbx\";");
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Sound: Error: invalid db value dbx"));
  // The text taken as an expression does not compile over the names.
  const SoundShader* const bad = ShaderOf("samples[] = {{\"a\", 1}}; volume = \"dbx\";");
  ASSERT_NE(bad, nullptr);
  const char* const names[] = {"speed"};
  // dbx reads as a variable name, and speed is the one name offered. The call goes through set_
  // because bad points to a const shader.
  EXPECT_FALSE(set_->Shaders()[0].Compile(names, 1));
}

TEST_F(SoundParamsTest, ShaderKeysAreReadWithTheirDefaults) {
  const SoundShader* const plain = ShaderOf("samples[] = {{\"Sounds\\Shot\", 1}};");
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain->GetName().CStr(), "Sh");
  // The sample name is lowered in case and gets .wss because it has no extension; a.ogg below
  // keeps its own.
  EXPECT_STREQ(plain->GetSample(0).name.CStr(), "sounds\\shot.wss");
  EXPECT_STREQ(plain->Category().CStr(), "3D");
  EXPECT_EQ(plain->Range(), 0.0f);
  // The volume default is 0, not the neutral 1 that frequency takes on the next line.
  EXPECT_EQ(plain->Volume(), 0.0f);
  EXPECT_EQ(plain->Frequency(), 1.0f);
  EXPECT_EQ(plain->Flags() & SoundShader::kLimitation, 0);
  EXPECT_EQ(plain->RangeCurve(), nullptr);
  const SoundShader* const full = ShaderOf(
      "samples[] = {{\"a.ogg\", 1}}; range = 300; category = \"weapons\"; limitation = 1;"
      "frequency = \"rpm / 1000\"; rangeCurve[] = {{0, 1}, {1, 0}};");
  ASSERT_NE(full, nullptr);
  EXPECT_STREQ(full->GetSample(0).name.CStr(), "a.ogg");
  EXPECT_EQ(full->Range(), 300.0f);
  EXPECT_STREQ(full->Category().CStr(), "weapons");
  EXPECT_NE(full->Flags() & SoundShader::kLimitation, 0);
  EXPECT_NE(full->Flags() & SoundShader::kFrequencyExpression, 0);
  // Frequency text stays uncompiled after loading, since rpm means nothing until variable names
  // are passed in.
  EXPECT_EQ(full->Flags() & SoundShader::kFrequencyCompiled, 0);
  EXPECT_NE(full->RangeCurve(), nullptr);
  // Index 3 is past the one sample and -1 is before it. Both give a placeholder with this name
  // instead of a read outside the array.
  EXPECT_STREQ(full->GetSample(3).name.CStr(), "Invalid shader sample");
  EXPECT_STREQ(full->GetSample(-1).name.CStr(), "Invalid shader sample");
}

TEST_F(SoundParamsTest, SampleProbabilitiesAreShareOfTheirSum) {
  struct Case {
    const char* samples;
    float first;
    float second;
    int errors;
  };
  // Probabilities 2 and 6 sum to 8, giving 0.25 and 0.75. A second value of -1 marks a case with
  // one sample. A sum of 0 cannot be divided by, and -1 with -3 is refused although it would
  // divide to 0.25 and 0.75; both log one line and fall back to equal shares. In the last row a
  // lacks a probability and c is not a pair, so b and d alone share 1 + 3, without an error.
  const Case cases[] = {{"{{\"a\", 2}, {\"b\", 6}}", 0.25f, 0.75f, 0},
                        {"{{\"a\", 5}}", 1.0f, -1.0f, 0},
                        {"{{\"a\", 0}, {\"b\", 0}}", 0.5f, 0.5f, 1},
                        {"{{\"a\", -1}, {\"b\", -3}}", 0.5f, 0.5f, 1},
                        {"{{\"a\"}, {\"b\", 1}, \"c\", {\"d\", 3}}", 0.25f, 0.75f, 0}};
  for (const Case& c : cases) {
    log_.Clear();
    const SoundShader* const shader = ShaderOf(std::string("samples[] = ") + c.samples + ";");
    ASSERT_NE(shader, nullptr) << c.samples;
    EXPECT_FLOAT_EQ(shader->GetSample(0).probability, c.first) << c.samples;
    if (c.second >= 0.0f) {
      EXPECT_FLOAT_EQ(shader->GetSample(1).probability, c.second) << c.samples;
    }
    EXPECT_EQ(SoundErrorLines(), c.errors) << c.samples;
    if (c.errors > 0) {
      EXPECT_TRUE(log_.Contains(Slot::LstF, "Sh")) << c.samples;
    }
  }
}

TEST_F(SoundParamsTest, ASampleIsChosenByWhereTheDrawFallsAndMovesOnAroundTheEnd) {
  // The shares are 0.2, 0.6 and 0.2, so the samples end at 0.2, 0.8 and 1.
  const SoundShader* const shader = ShaderOf("samples[] = {{\"a\", 2}, {\"b\", 6}, {\"c\", 2}};");
  ASSERT_NE(shader, nullptr);
  struct Case {
    float x;
    int32_t index;
  };
  // A draw on a boundary belongs to the later sample; one that falls on
  // none (past the end, NaN) to the last.
  for (const Case& c : {Case{0.0f, 0}, Case{0.19f, 0}, Case{0.2f, 1}, Case{0.21f, 1},
                        Case{0.79f, 1}, Case{0.81f, 2}, Case{0.9999f, 2}, Case{1.5f, 2},
                        Case{std::numeric_limits<float>::quiet_NaN(), 2}}) {
    // Starts at an index no sample has, so a call that returns true without writing the index
    // fails the next check.
    int32_t index = -5;
    EXPECT_TRUE(shader->SelectSample(c.x, index));
    EXPECT_EQ(index, c.index) << c.x;
  }
  // Stepping on from the last sample wraps to 0; with a single sample, below, the index comes back
  // unchanged.
  for (const auto& [from, to] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}}) {
    int32_t index = from;
    shader->NextSample(index);
    EXPECT_EQ(index, to) << from;
  }
  const SoundShader* const single = ShaderOf("samples[] = {{\"a\", 1}};");
  int32_t index = 0;
  single->NextSample(index);
  EXPECT_EQ(index, 0);
}

TEST_F(SoundParamsTest, ShadersWithoutSamplesOrClassesAreLeftOutAndTheSetStaysInTheBank) {
  UseConfig(
      "class CfgSoundShaders { class Good { samples[] = {{\"a\", 1}}; }; class Empty { samples[] = "
      "{}; };"
      "  class Bad { samples[] = {{\"b\"}}; }; };"
      "class CfgSoundSets { class Mixed { soundShaders[] = {\"Empty\", \"Good\", \"Gone\", "
      "\"Bad\"}; };"
      "  class Hollow { soundShaders[] = {\"Gone\", \"Empty\"}; }; class Two { soundShaders[] = "
      "{\"Good\", \"Good\"}; }; };");
  const Ref<Sound::SoundParams> mixed = Set("Mixed");
  ASSERT_TRUE(mixed);
  // Empty has no samples, Gone has no class and the sample of Bad has no probability. Good is
  // left, at index 0 and not at its place in the list.
  ASSERT_EQ(mixed->ShaderCount(), 1);
  EXPECT_STREQ(mixed->Shaders()[0].GetName().CStr(), "Good");
  const Ref<Sound::SoundParams> hollow = Set("Hollow");
  ASSERT_TRUE(hollow);
  // A set whose class exists loads even when no shader survives, so a valid Ref does not mean
  // there is something to play.
  EXPECT_FALSE(hollow->HasShaders());
  EXPECT_EQ(Set("Hollow").Get(), hollow.Get());
  // Good listed twice makes two shaders: duplicates are not merged, and two are enough for a multi
  // stream.
  EXPECT_EQ(Set("Two")->StreamKind(), Sound::kMultiStream);
  EXPECT_EQ(SoundErrorLines(), 0);
}

TEST_F(SoundParamsTest, TheBankKeepsOneObjectPerNameAndNothingForWhatDoesNotLoad) {
  UseConfig(std::string(kOneShader) +
            "class CfgSoundSets { class S { soundShaders[] = {\"Sh\"}; }; };");
  const Ref<Sound::SoundParams> first = Set("S");
  ASSERT_TRUE(first);
  EXPECT_EQ(Set("S").Get(), first.Get());
  EXPECT_STREQ(first->GetName().CStr(), "S");
  // A failed lookup gives an empty Ref and adds no entry, so the count below is still 1.
  EXPECT_FALSE(Set(""));
  EXPECT_FALSE(Set("Nothing"));
  EXPECT_FALSE(Set(nullptr));
  EXPECT_EQ(Sound::SoundParamsBank::GetInstance().Count(), 1);
}

TEST_F(SoundParamsTest, SamplesAndShadersBeyondTheirCapsAreDroppedWithOneLineEach) {
  std::string samples;
  for (int i = 0; i < kMaxShaderSamples + 5; ++i)
    samples += (i ? "," : "") + std::string("{\"s") + std::to_string(i) + "\", 1}";
  std::string shaders;
  for (int i = 0; i < kMaxSetShaders + 3; ++i) shaders += (i ? "," : "") + std::string("\"Big\"");
  UseConfig("class CfgSoundShaders { class Big { samples[] = {" + samples +
            "}; }; };"
            "class CfgSoundSets { class S { soundShaders[] = {" +
            shaders + "}; }; };");
  const Ref<Sound::SoundParams> set = Set("S");
  ASSERT_TRUE(set);
  EXPECT_EQ(set->ShaderCount(), kMaxSetShaders);
  EXPECT_EQ(set->Shaders()[0].SampleCount(), kMaxShaderSamples);
  // One line per shader read past its samples, one for the set.
  EXPECT_EQ(SoundErrorLines(), kMaxSetShaders + 1);
}

TEST_F(SoundParamsTest, SetListsTakeTheSetsWithShadersInOrder) {
  UseConfig(std::string(kOneShader) +
            "class CfgSoundSets { class A { soundShaders[] = {\"Sh\"}; }; class B { soundShaders[] "
            "= {\"Sh\"}; };"
            "  class Hollow { soundShaders[] = {}; }; };"
            "class Holder { sets[] = {\"B\", \"Gone\", \"Hollow\", \"A\"}; one = \"A\"; nested[] = "
            "{{\"A\", \"B\"}}; };");
  const ParamEntryPtr holder = GlobalConfig().FindEntry("Holder");
  SoundSetList list;
  // Gone has no class and Hollow has no shaders, so both are skipped and B, A remain in the order
  // written.
  EXPECT_TRUE(list.LoadByKey(*holder, "sets"));
  ASSERT_EQ(list.Size(), 2);
  EXPECT_STREQ(list[0]->GetName().CStr(), "B");
  EXPECT_STREQ(list[1]->GetName().CStr(), "A");
  SoundSetList one;
  // A single text is accepted where an array could stand and makes a list of one.
  EXPECT_TRUE(one.LoadByKey(*holder, "one"));
  EXPECT_EQ(one.Size(), 1);
  SoundSetList none;
  EXPECT_FALSE(none.LoadByKey(*holder, "absent"));
  EXPECT_TRUE(none.Empty());
  SoundSetList nested;
  // nested is an array within an array, so its first item is passed as a value, with no key to
  // look up.
  EXPECT_TRUE(nested.LoadFromValue(holder->FindEntry("nested")->GetItem(0)));
  EXPECT_EQ(nested.Size(), 2);
  // one holds A and list holds B, A. The merge appends B and skips A, leaving A, B.
  one.MergeUnique(list);
  ASSERT_EQ(one.Size(), 2);
  EXPECT_STREQ(one[1]->GetName().CStr(), "B");
  EXPECT_EQ(one[0], list[1]);
}

}  // namespace sound_params_test
