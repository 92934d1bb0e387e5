/*
 * Follows a SoundObject from a configured set to its chosen samples, volumes and frequencies. The
 * text is parsed into a set, a builder wraps the set and holds the variables, and Prepare fills an
 * object with one item per shader; Select does the drawing without a builder. Expressions are
 * compiled against the builder's variable names, so those must be set before Prepare. Random
 * choices come from the global generator, which some tests seed to make the draws repeatable.
 */
#include "sound/definitions/sound_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/random/random_generator.h"
#include "sound/definitions/sound_conversions.h"
#include "sound/definitions/surround_panner.h"
#include "tests/sound/definitions/sound_config_fixture.h"

namespace sound_object_test {

using Sound::SoundObject;
using Sound::SoundObjectBuilder;

// Pair has two equally likely samples, Engine needs the variables speed and rpm, and Broken needs
// gear, so it fails to compile until a test supplies that name. Sample names are written without
// an extension and come back with ".wss".
constexpr const char* kShaders =
    "class CfgSoundShaders {"
    "  class Pair { samples[] = {{\"a\", 0.5}, {\"b\", 0.5}}; volume = 0.8; frequency = 1.1; };"
    "  class Single { samples[] = {{\"c\", 1}}; volume = 1; };"
    "  class Engine { samples[] = {{\"e\", 1}}; volume = \"speed / 10\"; frequency = \"rpm / "
    "1000\"; };"
    "  class Broken { samples[] = {{\"x\", 1}}; volume = \"gear * 2\"; };"
    "};";

class SoundObjectTest : public sound_test::SoundConfigTest {
 protected:
  void UseSets(const std::string& sets) {
    // Shaders and sets go into one text because UseConfig clears the previous configuration and
    // the banks.
    UseConfig(std::string(kShaders) + "class CfgSoundSets {" + sets + "};");
  }
  Ref<Sound::SoundParams> Set(const char* name) {
    const Ref<Sound::SoundParams> set = Sound::SoundParamsBank::GetInstance().Get(name);
    EXPECT_TRUE(set) << name;
    return set;
  }
};

// Every object here is new, so whatever prevents a repeated sample has to outlive the object.
// Reseeding before each run of six shows that the alternation does not hang on lucky draws.
TEST_F(SoundObjectTest, ABuildersObjectsAlternateBetweenTwoSamplesWhateverTheDraws) {
  UseSets("class S { soundShaders[] = {\"Pair\", \"Single\"}; };");
  const Ref<SoundObjectBuilder> builder = new SoundObjectBuilder(Set("S").Get());
  for (const uint32_t seed : {1u, 77u, 123456u}) {
    GlobalRandomGenerator().SetSeed(seed);
    std::string previous;
    for (int i = 0; i < 6; ++i) {
      const Ref<SoundObject> object = new SoundObject(builder->Set());
      ASSERT_TRUE(builder->Prepare(*object));
      ASSERT_TRUE(object->IsComplete());
      const std::string sample = object->Item(0).SampleName().CStr();
      EXPECT_NE(sample, previous) << "seed " << seed << " object " << i;
      previous = sample;
      // A shader with a single sample has nothing to alternate with and repeats it.
      EXPECT_STREQ(object->Item(1).SampleName().CStr(), "c.wss");
      EXPECT_EQ(object->Item(0).volume, 0.8f);
      EXPECT_EQ(object->Item(0).frequency, 1.1f);
      // The item points at the set's own shader, not at a copy, so the set's shaders must stay in
      // place while items refer to them.
      EXPECT_EQ(object->Item(0).shader, &builder->Set()->Shaders()[0]);
    }
  }
}

TEST_F(SoundObjectTest, WithoutRandomizersTheSetLevelValuesAreExactlyTheFactors) {
  UseSets(
      "class S { soundShaders[] = {\"Single\"}; volumeFactor = 1.5; frequencyFactor = 0.75; };");
  const Ref<SoundObject> object = new SoundObject(Set("S").Get());
  // Repeated selections must not accumulate: each starts again from the factors, and the exact
  // comparison leaves no room for rounding.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(object->Select());
    EXPECT_EQ(object->Volume(), 1.5f);
    EXPECT_EQ(object->Frequency(), 0.75f);
  }
}

TEST_F(SoundObjectTest, RandomizersKeepEachInstanceWithinTheirDecibelsAndSemitones) {
  // 1.9952623 is 10^(6 / 20), or 6 dB, so a factor of 2 ranges from about 1.00 to 3.99. Twelve
  // semitones are an octave, which takes the frequency from 0.5 to 2.
  UseSets(
      "class S { soundShaders[] = {\"Single\"}; volumeFactor = 2; volumeRandomizer = 1.9952623;"
      "  frequencyRandomizer = 12; frequencyRandomizerMin = 0; };");
  const Ref<SoundObject> object = new SoundObject(Set("S").Get());
  bool louder = false;
  bool quieter = false;
  for (int i = 0; i < 400; ++i) {
    ASSERT_TRUE(object->Select());
    EXPECT_GE(object->Volume(), 2.0f * DbToLinear(-6.0f) * 0.99999f);
    EXPECT_LE(object->Volume(), 2.0f * DbToLinear(6.0f) * 1.00001f);
    EXPECT_GE(object->Frequency(), 0.5f * 0.99999f);
    EXPECT_LE(object->Frequency(), 2.0f * 1.00001f);
    louder |= object->Volume() > 2.0f * DbToLinear(3.0f);
    quieter |= object->Volume() < 2.0f * DbToLinear(-3.0f);
  }
  // Both flags are needed to show that the sign varies; values that only ever rose would also pass
  // the bounds above.
  EXPECT_TRUE(louder && quieter);
}

TEST_F(SoundObjectTest, DrawsComeOnePerShaderThenTwoForVolumeThenTwoForFrequency) {
  UseSets(
      "class S { soundShaders[] = {\"Pair\", \"Pair\"}; volumeRandomizer = 1.9952623; "
      "volumeRandomizerMin = 1.2;"
      "  frequencyRandomizer = 5; frequencyRandomizerMin = 1; };");
  const Ref<SoundObject> object = new SoundObject(Set("S").Get());
  // A second generator with the same seed replays the sequence, so the test can work out each
  // result by itself. An added, dropped or reordered draw in Select shifts all later values and
  // fails here.
  RandomGenerator draws(4242u, 0u);
  GlobalRandomGenerator().SetSeed(4242u);
  ASSERT_TRUE(object->Select());
  // Elements of a braced list are evaluated left to right, so the first draw belongs to the first
  // shader.
  const char* const expectedSamples[2] = {draws.RandomFloat() < 0.5f ? "a.wss" : "b.wss",
                                          draws.RandomFloat() < 0.5f ? "a.wss" : "b.wss"};
  const float a = LinearToDb(1.9952623f);
  const float b = LinearToDb(1.2f);
  // The size is drawn in decibels between the minimum and the maximum, and a second draw gives the
  // sign. With b about 1.58 and a about 6, a draw of 0.5 gives 3.79 dB, and a sign draw below 0.5
  // makes it -3.79.
  float db = draws.RandomFloat() * (a - b) + b;
  if (draws.RandomFloat() < 0.5f) db = -db;
  float semitones = draws.RandomFloat() * (5.0f - 1.0f) + 1.0f;
  if (draws.RandomFloat() < 0.5f) semitones = -semitones;
  EXPECT_STREQ(object->Item(0).SampleName().CStr(), expectedSamples[0]);
  EXPECT_STREQ(object->Item(1).SampleName().CStr(), expectedSamples[1]);
  EXPECT_FLOAT_EQ(object->Volume(), DbToLinear(db));
  EXPECT_FLOAT_EQ(object->Frequency(), SemitonesToRatio(semitones));
}

TEST_F(SoundObjectTest, ExpressionsAreCompiledOverTheBuildersVariablesAndEvaluatedWithTheirValues) {
  UseSets("class S { soundShaders[] = {\"Engine\", \"Single\"}; };");
  const Ref<SoundObjectBuilder> builder = new SoundObjectBuilder(Set("S").Get());
  // Names and values pair up by position: rpm is 2000 and speed is 5, giving a volume of 5 / 10 =
  // 0.5 and a frequency of 2000 / 1000 = 2.
  const InternedString names[] = {sound_test::Interned("rpm"), sound_test::Interned("speed")};
  const float values[] = {2000.0f, 5.0f};
  builder->SetVariables(names, values, 2);
  const Ref<SoundObject> object = new SoundObject(builder->Set());
  ASSERT_TRUE(builder->Prepare(*object));
  EXPECT_TRUE(builder->HasExpressions());
  EXPECT_NEAR(object->Item(0).volume, 0.5f, 1e-6f);
  EXPECT_NEAR(object->Item(0).frequency, 2.0f, 1e-6f);
  EXPECT_EQ(object->Item(1).volume, 1.0f);
  const float later[] = {500.0f, 10.0f};
  // Only the numbers are evaluated again, in the same order as the names; the sample already
  // chosen stays.
  EXPECT_TRUE(object->UpdateValues(later, 2));
  EXPECT_NEAR(object->Item(0).volume, 1.0f, 1e-6f);
  EXPECT_NEAR(object->Item(0).frequency, 0.5f, 1e-6f);
  EXPECT_STREQ(object->Item(0).SampleName().CStr(), "e.wss");
  const Ref<SoundObject> empty = new SoundObject(builder->Set());
  // An object that was never prepared has no items to update.
  EXPECT_FALSE(empty->UpdateValues(later, 2));
}

TEST_F(SoundObjectTest, ASetThatNeverCompilesFailsEveryPreparationAndIsTriedAgainEachTime) {
  UseSets("class S { soundShaders[] = {\"Single\", \"Broken\"}; };");
  const Ref<SoundObjectBuilder> builder = new SoundObjectBuilder(Set("S").Get());
  const InternedString names[] = {sound_test::Interned("speed")};
  const float values[] = {1.0f};
  builder->SetVariables(names, values, 1);
  for (int i = 0; i < 3; ++i) {
    const Ref<SoundObject> object = new SoundObject(builder->Set());
    EXPECT_FALSE(builder->Prepare(*object)) << i;
    EXPECT_EQ(object->ItemCount(), 0);
    EXPECT_EQ(object->Volume(), 0.0f);
    // The flag stays clear after a failure, so the next Prepare tries to compile again. The failed
    // object keeps no items, not even one for the valid first shader.
    EXPECT_EQ(builder->Set()->Shaders()[1].Flags() & SoundShader::kVolumeCompiled, 0);
  }
  // Once the variable exists the next preparation compiles and succeeds.
  const InternedString gear[] = {sound_test::Interned("gear")};
  // The new names replace speed, and values[0] now stands for gear, so the volume is 1 * 2 = 2.
  builder->SetVariables(gear, values, 1);
  const Ref<SoundObject> object = new SoundObject(builder->Set());
  EXPECT_TRUE(builder->Prepare(*object));
  EXPECT_NEAR(object->Item(1).volume, 2.0f, 1e-6f);
}

TEST_F(SoundObjectTest, ASetWithoutShadersMakesNoCompleteObject) {
  UseSets("class S { soundShaders[] = {}; };");
  const Ref<SoundObjectBuilder> builder = new SoundObjectBuilder(Set("S").Get());
  const Ref<SoundObject> object = new SoundObject(builder->Set());
  // An empty shader list is no failure: there is nothing to choose, and the object counts as
  // complete. Only the missing set below makes Select fail.
  EXPECT_TRUE(builder->Prepare(*object));
  EXPECT_TRUE(object->IsComplete());
  const Ref<SoundObject> orphan = new SoundObject(nullptr);
  EXPECT_FALSE(orphan->Select());
  EXPECT_FALSE(orphan->IsComplete());
}

TEST_F(SoundObjectTest, ANewObjectHasItsConstructionValuesAndKeepsWhatIsSet) {
  UseSets("class S { soundShaders[] = {\"Single\"}; };");
  const Ref<SoundObject> object = new SoundObject(Set("S").Get());
  // The volume stays 0 until a selection succeeds, while obstruction and occlusion start at 1.
  EXPECT_EQ(object->Volume(), 0.0f);
  EXPECT_EQ(object->Obstruction(), 1.0f);
  EXPECT_EQ(object->Occlusion(), 1.0f);
  EXPECT_EQ(object->GetWaveKind(), Sound::WaveEffect);
  EXPECT_EQ(object->SceneCategory(), 2);
  EXPECT_FALSE(object->EveryFrame());
  EXPECT_FALSE(object->LoadAtOnce());
  EXPECT_EQ(object->Velocity().x, 0.0f);
  EXPECT_EQ(object->VariableProvider(), nullptr);
  EXPECT_EQ(object->StreamKind(), Sound::kSingleStream);
  // One call sets both values, obstruction first and occlusion second.
  object->SetObstruction(0.5f, 0.25f);
  object->SetWaveKind(Sound::WaveEnvironment);
  object->SetEveryFrame(true);
  object->SetSceneCategory(8);
  object->SetPosition(Vector3(1, 2, 3));
  EXPECT_EQ(object->Obstruction(), 0.5f);
  EXPECT_EQ(object->Occlusion(), 0.25f);
  EXPECT_EQ(object->GetWaveKind(), Sound::WaveEnvironment);
  EXPECT_TRUE(object->EveryFrame());
  EXPECT_EQ(object->SceneCategory(), 8);
  EXPECT_EQ(object->Position().y, 2.0f);
}

}  // namespace sound_object_test
