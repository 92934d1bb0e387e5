/*
 * Loads distance filters and 3D processors from config text and checks their parsed keys, which
 * bank holds them, and the values they compute for a given distance. A test installs a config with
 * a Holder class, loads an object through one of Holder's keys, and passes it a SoundVariables
 * list made by AtDistance. Filters, emitters and panners share one pattern: inner values up to
 * innerRange, outer values from range on, and a blend between them. Filters and processors differ
 * in how strictly they read type names and in whether a class inside Holder is accepted.
 */
#include "sound/definitions/sound_processors.h"

#include <gtest/gtest.h>

#include <string>

#include "sound/definitions/distance_filter.h"
#include "sound/definitions/sound_enums.h"
#include "sound/definitions/sound_variables.h"
#include "tests/sound/definitions/sound_config_fixture.h"

namespace sound_processors_test {

constexpr float kPi = 3.14159265f;

// Supplies the inputs by the names the filters and processors look up. The sample rate matters to
// filters, whose open cutoff equals it.
SoundVariables AtDistance(float distance, float sampleRate = 44100.0f) {
  SoundVariables variables;
  variables.Set(Sound::DistanceVariableName(), distance);
  variables.Set(Sound::SampleRateVariableName(), sampleRate);
  return variables;
}

class SoundProcessorsTest : public sound_test::SoundConfigTest {
 protected:
  Ref<Sound::DistanceFilter> Filter(const char* key) {
    // The entry is dereferenced at once, so a test's config must contain a Holder class before
    // this is called. Processor has the same need.
    return Sound::SoundDistanceLPFBank::GetInstance().Get(*GlobalConfig().FindEntry("Holder"), key);
  }
  Ref<Sound::ProcessingType> Processor(const char* key) {
    return Sound::CreateSound3DProcessor(*GlobalConfig().FindEntry("Holder"), key);
  }
};

TEST_F(SoundProcessorsTest, AFilterFallsFromTheSampleRateToItsMinimumCutoffOverItsRange) {
  UseConfig(
      "class CfgDistanceFilters { class Far { type = \"lowPassFilter\"; minCutoffFrequency = 300; "
      "}; };"
      "class Holder { filter = \"Far\"; };");
  const Ref<Sound::DistanceFilter> filter = Filter("filter");
  ASSERT_TRUE(filter);
  struct Case {
    float distance;
    float cutoff;
  };
  // The stretch runs from 100 to 1500, so 800 lies halfway, at 0.5. The cutoff has then fallen by
  // 0.7071 of the way from 44100 to 300, that is by 30971.3 to 13128.7. 0.7071 is the square root
  // of 0.5, which fits the default power factor 2 used as a root. Up to 100 the cutoff is the
  // sample rate, and from 1500 on it stays at the minimum.
  const Case cases[] = {{800.0f, 13128.7f}, {50.0f, 44100.0f}, {100.0f, 44100.0f},
                        {1500.0f, 300.0f},  {1501.0f, 300.0f}, {5000.0f, 300.0f}};
  for (const Case& c : cases)
    EXPECT_NEAR(filter->GetCutoff(AtDistance(c.distance)), c.cutoff, 0.1f) << c.distance;
  EXPECT_STREQ(filter->GetName().CStr(), "Far");
}

TEST_F(SoundProcessorsTest, FilterKeysAreReadWithTheirDefaultsAndLimits) {
  UseConfig(
      "class CfgDistanceFilters {"
      "  class Plain {};"
      "  class Slow { type = \"NOTCHFILTER\"; powerFactor = 0; innerRange = -5; range = -10; };"
      "  class Steep { type = \"highPassFilter\"; powerFactor = 1000; innerRange = 200; range = "
      "50; };"
      "  class Odd { type = \"sideways\"; qFactor = 3; };"
      "};"
      "class Holder { plain = \"Plain\"; slow = \"Slow\"; steep = \"Steep\"; odd = \"Odd\";"
      "  class inline { type = \"bandPassFilter\"; range = 900; }; };");
  struct Case {
    const char* key;
    int32_t kind;
    float minCutoff;
    float innerRange;
    float range;
    float powerFactor;
  };
  // Plain shows the defaults of missing keys. Slow shows the lower limits: power 0 becomes 0.0001,
  // inner range -5 becomes 0, and range -10 is raised to that inner range. Steep shows power 1000
  // cut to 100 and range 50 raised to 200. Type names match in any case, as NOTCHFILTER does, and
  // an unknown one gives a low pass. The last row is read from a class written directly in Holder.
  const Case cases[] = {{"plain", Sound::kLowPassFilter, 44100.0f, 100.0f, 1500.0f, 2.0f},
                        {"slow", Sound::kNotchFilter, 44100.0f, 0.0f, 0.0f, 0.0001f},
                        {"steep", Sound::kHighPassFilter, 44100.0f, 200.0f, 200.0f, 100.0f},
                        {"odd", Sound::kLowPassFilter, 44100.0f, 100.0f, 1500.0f, 2.0f},
                        {"inline", Sound::kBandPassFilter, 44100.0f, 100.0f, 900.0f, 2.0f}};
  for (const Case& c : cases) {
    const Ref<Sound::DistanceFilter> filter = Filter(c.key);
    ASSERT_TRUE(filter) << c.key;
    EXPECT_EQ(filter->Kind(), c.kind) << c.key;
    EXPECT_EQ(filter->MinCutoffFrequency(), c.minCutoff) << c.key;
    EXPECT_EQ(filter->InnerRange(), c.innerRange) << c.key;
    EXPECT_EQ(filter->Range(), c.range) << c.key;
    EXPECT_EQ(filter->PowerFactor(), c.powerFactor) << c.key;
  }
  EXPECT_EQ(Filter("odd")->QFactor(), 3.0f);
  // At the one distance of a filter without a stretch it is still open.
  EXPECT_EQ(Filter("steep")->GetCutoff(AtDistance(200.0f, 22050.0f)), 22050.0f);
}

TEST_F(SoundProcessorsTest, TheDefaultFilterHasTheValuesOfANewFilter) {
  const Sound::DistanceFilter* const filter =
      Sound::SoundDistanceLPFBank::GetInstance().DefaultFilter();
  EXPECT_EQ(filter->Kind(), Sound::kLowPassFilter);
  // A filter built without config has a minimum cutoff of 300, whereas a config class that omits
  // the key gets 44100, as the Plain case above shows. The two defaults are separate and must not
  // be merged.
  EXPECT_EQ(filter->MinCutoffFrequency(), 300.0f);
  EXPECT_EQ(filter->InnerRange(), 100.0f);
  EXPECT_EQ(filter->Range(), 1500.0f);
  EXPECT_EQ(filter, Sound::SoundDistanceLPFBank::GetInstance().DefaultFilter());
}

TEST_F(SoundProcessorsTest, AFilterOrProcessorNamingNoClassLoadsNothing) {
  // The first config has no filter or processor list at all; the second, below, has both lists but
  // leaves them empty. Neither may yield an object.
  UseConfig("class Holder { filter = \"Far\"; processor = \"Near\"; };");
  EXPECT_FALSE(Filter("filter"));
  EXPECT_FALSE(Processor("processor"));
  UseConfig(
      "class CfgDistanceFilters {}; class CfgSound3DProcessors {};"
      "class Holder { filter = \"Far\"; processor = \"Near\"; };");
  EXPECT_FALSE(Filter("filter"));
  EXPECT_FALSE(Processor("processor"));
  EXPECT_FALSE(Filter("absent"));
  // The failed loads leave no empty entries behind in the bank.
  EXPECT_EQ(Sound::SoundDistanceLPFBank::GetInstance().Count(), 0);
}

TEST_F(SoundProcessorsTest, TwoLoadsOfOneFilterHoldTheirOwnObjectsAndTheBankTheLast) {
  UseConfig(
      "class CfgDistanceFilters { class Far {}; }; class Holder { a = \"Far\"; b = \"Far\"; };");
  const Ref<Sound::DistanceFilter> first = Filter("a");
  const Ref<Sound::DistanceFilter> second = Filter("b");
  ASSERT_TRUE(first && second);
  // Unlike the set bank, Get builds a new object on each load and puts it in place of the entry
  // with that name. The first object lives on through its own Ref, and the count stays 1.
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(Sound::SoundDistanceLPFBank::GetInstance().Find(sound_test::Interned("Far")),
            second.Get());
  EXPECT_EQ(Sound::SoundDistanceLPFBank::GetInstance().Count(), 1);
}

TEST_F(SoundProcessorsTest, TheProcessorTypeChoosesTheBankAndOtherTypesMakeNone) {
  UseConfig(
      "class CfgSound3DProcessors {"
      "  class Spread { type = \"emitter\"; radius = 2; };"
      "  class Blend { type = \"panner\"; innerRange = 5; range = 50; };"
      "  class Around { type = \"surround_panner\"; };"
      "  class Shouted { type = \"Emitter\"; };"
      "  class Untyped {};"
      "};"
      "class Holder { spread = \"Spread\"; blend = \"Blend\"; around = \"Around\"; shouted = "
      "\"Shouted\";"
      "  untyped = \"Untyped\"; class inline { type = \"emitter\"; }; };");
  const Ref<Sound::ProcessingType> spread = Processor("spread");
  ASSERT_TRUE(spread);
  EXPECT_EQ(spread->Kind(), Sound::kEmitterProcessing);
  // The cast is unchecked, so it relies on the kind having been compared just before.
  EXPECT_EQ(static_cast<Sound::MultiChannelEmitter*>(spread.Get())->Radius(), 2.0f);
  const Ref<Sound::ProcessingType> blend = Processor("blend");
  ASSERT_TRUE(blend);
  EXPECT_EQ(blend->Kind(), Sound::kPannerProcessing);
  EXPECT_EQ(Sound::SoundPannerBank::GetInstance().Find(sound_test::Interned("Blend")), blend.Get());
  // Each key fails for its own reason: a surround panner is not made here, Emitter differs in
  // case, Untyped gives no type, inline is a class and not a name, and absent has no entry.
  // Filters, by contrast, ignore case and accept the inline class.
  for (const char* key : {"around", "shouted", "untyped", "inline", "absent"})
    EXPECT_FALSE(Processor(key)) << key;
  // The name itself is recognised, so the refusal of Around above comes from the creation step and
  // not from the lookup.
  EXPECT_EQ(Sound::ProcessingKindByName("surround_panner"), Sound::kSurroundPannerProcessing);
  EXPECT_EQ(Sound::ProcessingKindByName("Panner"), Sound::kNoProcessing);
}

TEST_F(SoundProcessorsTest, AnEmitterSpreadsItsChannelsNearAndGathersThemAtPiFarAway) {
  UseConfig(
      "class CfgSound3DProcessors { class Spread { type = \"emitter\"; innerRange = 10; range = "
      "30; radius = 4; }; };"
      "class Holder { spread = \"Spread\"; };");
  const Ref<Sound::ProcessingType> made = Processor("spread");
  ASSERT_TRUE(made);
  const auto& emitter = static_cast<const Sound::MultiChannelEmitter&>(*made);
  struct Case {
    float distance;
    float azimuths[4];
    float radius;
  };
  // Azimuths are in radians. Up to distance 10 the four channels sit at odd multiples of a quarter
  // of pi with radius 4. At 20, halfway to 30, each has moved half of its way to pi: channel 1
  // goes from 0.785 by half of 2.356 to 1.963, and the radius is 2. From 30 on all meet at pi with
  // radius 0.
  const Case cases[] = {
      {5.0f, {3.926991f, 0.7853982f, 2.3561945f, -0.7853982f}, 4.0f},
      {20.0f,
       {3.926991f - 0.5f * 0.78539824f, 0.7853982f + 0.5f * 2.3561945f,
        2.3561945f + 0.5f * 0.78539824f, -0.7853982f + 0.5f * 3.926991f},
       2.0f},
      {30.0f, {kPi, kPi, kPi, kPi}, 0.0f},
      {31.0f, {kPi, kPi, kPi, kPi}, 0.0f},
  };
  for (const Case& c : cases) {
    const SoundVariables at = AtDistance(c.distance);
    for (int32_t kind = 0; kind < 4; ++kind) {
      EXPECT_NEAR(emitter.GetChannelAzimuth(kind, at), c.azimuths[kind], 1e-5f)
          << c.distance << " kind " << kind;
    }
    // Index 4 is past the four channels and gives 0 at each distance, even where the real channels
    // give pi.
    EXPECT_EQ(emitter.GetChannelAzimuth(4, at), 0.0f);
    EXPECT_NEAR(emitter.GetChannelRadius(at), c.radius, 1e-5f) << c.distance;
  }
}

TEST_F(SoundProcessorsTest, ARangeBelowTheInnerRangeIsRaisedAndItsOneDistanceGivesTheInnerValues) {
  UseConfig(
      "class CfgSound3DProcessors {"
      "  class Spread { type = \"emitter\"; innerRange = 10; range = 2; radius = 4; };"
      "  class Blend { type = \"panner\"; innerRange = 10; range = 2; };"
      "};"
      "class Holder { spread = \"Spread\"; blend = \"Blend\"; };");
  const Ref<Sound::ProcessingType> spread = Processor("spread");
  const Ref<Sound::ProcessingType> blend = Processor("blend");
  ASSERT_TRUE(spread && blend);
  const auto& emitter = static_cast<const Sound::MultiChannelEmitter&>(*spread);
  const auto& panner = static_cast<const Sound::MultiChannelPanner&>(*blend);
  EXPECT_EQ(emitter.Range(), 10.0f);
  EXPECT_EQ(panner.Range(), 10.0f);
  // Range 2 was raised to 10, so this is the one distance where both limits meet. The inner side
  // wins here, and at 10.5 the pan factor is already 0.
  const SoundVariables at = AtDistance(10.0f);
  EXPECT_NEAR(emitter.GetChannelAzimuth(0, at), 3.926991f, 1e-6f);
  EXPECT_EQ(emitter.GetChannelRadius(at), 4.0f);
  EXPECT_EQ(panner.GetPanFactor(at), 1.0f);
  EXPECT_EQ(panner.GetPanFactor(AtDistance(10.5f)), 0.0f);
}

TEST_F(SoundProcessorsTest, APannerBlendsAlongItsRangeCurveOrTheLinearOne) {
  UseConfig(
      "class CfgSound3DProcessors {"
      "  class Linear { type = \"panner\"; innerRange = 10; range = 20; };"
      "  class Curved { type = \"panner\"; innerRange = 10; range = 20; rangeCurve[] = {{0, 1}, "
      "{1, 0.5}, {2, 0}}; };"
      "};"
      "class Holder { linear = \"Linear\"; curved = \"Curved\"; };");
  const Ref<Sound::ProcessingType> linear = Processor("linear");
  const Ref<Sound::ProcessingType> curved = Processor("curved");
  ASSERT_TRUE(linear && curved);
  const auto& plain = static_cast<const Sound::MultiChannelPanner&>(*linear);
  const auto& shaped = static_cast<const Sound::MultiChannelPanner&>(*curved);
  EXPECT_EQ(plain.RangeCurve(), nullptr);
  ASSERT_NE(shaped.RangeCurve(), nullptr);
  EXPECT_EQ(plain.GetPanFactor(AtDistance(5.0f)), 1.0f);
  // 12.5 is a quarter of the way from 10 to 20, so the linear blend gives 1 - 0.25.
  EXPECT_NEAR(plain.GetPanFactor(AtDistance(12.5f)), 0.75f, 1e-6f);
  // The curve's x runs to 2, and the range is stretched over all of it: a quarter of the way is x
  // = 0.5, between the points 1 and 0.5, which gives 0.75. Without the stretch, x = 0.25 would
  // give 0.875.
  EXPECT_NEAR(shaped.GetPanFactor(AtDistance(12.5f)), 0.75f, 1e-6f);
  EXPECT_NEAR(shaped.GetPanFactor(AtDistance(17.5f)), 0.25f, 1e-6f);
  EXPECT_NEAR(shaped.GetPanFactor(AtDistance(15.0f)), 0.5f, 1e-6f);
  EXPECT_EQ(plain.GetPanFactor(AtDistance(25.0f)), 0.0f);
}

TEST_F(SoundProcessorsTest, TheDefaultEmitterHasTheValuesOfANewEmitter) {
  const Sound::MultiChannelEmitter* const emitter =
      Sound::SoundEmitterBank::GetInstance().DefaultEmitter();
  EXPECT_EQ(emitter->Kind(), Sound::kEmitterProcessing);
  EXPECT_EQ(emitter->Radius(), 3.0f);
  EXPECT_EQ(emitter->Range(), 4.0f);
  EXPECT_EQ(emitter->InnerRange(), 1.0f);
}

}  // namespace sound_processors_test
