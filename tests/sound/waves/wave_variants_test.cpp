/*
 * Checks how file waves chain and keep what they are given, and how waves made from configured
 * sound objects get their variant, settings, mix and pauses. The queue tests make waves from files
 * through the sound system, while the object tests install a config text, prepare a SoundObject
 * from a named set and hand that to the factory. The tests drive the state themselves: Skip and
 * Play move a chain along, and writing GlobalGameTime ends a pause. Headers load on the audio
 * jobs, so a file wave goes through HeaderLoads before it is skipped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/random/random_generator.h"
#include "core/time.h"
#include "sound/definitions/distance_filter.h"
#include "sound/definitions/sound_object.h"
#include "sound/definitions/sound_params.h"
#include "sound/streams/multi_audio_stream.h"
#include "sound/waves/file_wave.h"
#include "sound/waves/object_wave.h"
#include "tests/sound/definitions/sound_config_fixture.h"
#include "tests/sound/waves/wave_fixture.h"

namespace {

using Sound::OutputWave;
using Sound::QueueWave;
using sound_test::CountCall;
using sound_test::CountingContext;

class QueueWaveTest : public sound_test::WaveTest {
 protected:
  // The cast is unchecked and relies on the factory making a QueueWave for a file name. At 8000 Hz
  // a file of 0.5 seconds holds 4000 samples of two bytes each.
  Ref<QueueWave> Queue(const char* name, double seconds) {
    return static_cast<QueueWave*>(FileWave(MonoWav(name, seconds, 8000)).Get());
  }
};

// The handover happens in Play of the wave in front: once A has ended, A's Play unchains B, and
// once B has ended, B's Play unchains C. A's Update stays false until the last link has ended, so
// whoever holds the head can tell from it alone when the chain is done.
TEST_F(QueueWaveTest, AChainPlaysInTurnAndItsHeadIsDoneWhenTheLastWaveEnds) {
  const Ref<QueueWave> a = Queue("a.wav", 0.5);
  const Ref<QueueWave> b = Queue("b.wav", 0.5);
  const Ref<QueueWave> c = Queue("c.wav", 0.5);
  a->SetRepeatCount(1);
  b->AppendTo(a.Get(), 1);
  // Both waves are appended to the head, yet C lands behind B, because AppendTo looks for the end
  // of the chain and not for the wave it is given.
  c->AppendTo(a.Get(), 1);
  ASSERT_EQ(a->Next(), b.Get());
  ASSERT_EQ(b->Next(), c.Get());
  EXPECT_TRUE(b->IsChained());
  EXPECT_FALSE(a->IsChained());
  const Ref<CountingContext> done = new CountingContext;
  a->SetOnDone(&CountCall, done.Get());

  b->Play();
  c->Play();
  EXPECT_FALSE(b->IsPlayRequested()) << "a chained wave waits for the one before";
  EXPECT_FALSE(c->IsPlayRequested());

  ASSERT_TRUE(HeaderLoads(*a));
  a->Skip(0.5f);  // played to its end
  ASSERT_TRUE(a->IsTerminated());
  EXPECT_FALSE(a->Update()) << "B and C still play";
  a->Play();
  EXPECT_FALSE(b->IsChained()) << "B took over";
  EXPECT_EQ(done->calls, 1) << "A's on-done fires when A ends";

  ASSERT_TRUE(HeaderLoads(*b));
  ASSERT_TRUE(HeaderLoads(*c));
  b->Skip(0.5f);
  EXPECT_FALSE(a->Update()) << "C still plays";
  // The same Skip is tried on C before and after B hands over. While C is chained it does not end
  // C; after B's Play it does.
  c->Skip(0.5f);
  EXPECT_FALSE(c->IsTerminated()) << "C is still driven by B";
  b->Play();
  EXPECT_FALSE(c->IsChained()) << "C took over";
  c->Skip(0.5f);
  EXPECT_TRUE(a->IsQueueDone());
  EXPECT_TRUE(a->Update());
  // The count is read again because the end of the whole chain must not fire A's callback a second
  // time.
  EXPECT_EQ(done->calls, 1);
}

TEST_F(QueueWaveTest, AChainStopsGrowingAtItsCapAndNeverLoopsBack) {
  const Ref<QueueWave> head = Queue("head.wav", 0.1);
  std::vector<Ref<QueueWave>> tail;
  // The cap counts the head as well, so kMaxChain - 1 of these waves join and the last six are
  // turned away.
  for (int32_t i = 0; i < QueueWave::kMaxChain + 5; ++i) {
    // The vector holds a reference to each wave, so the ones turned away and the ones linked in
    // stay alive for the walk below.
    tail.push_back(static_cast<QueueWave*>(system_->CreateEmptyWave(0.1f)));
    tail.back()->AppendTo(head.Get(), 1);
  }
  int32_t length = 0;
  for (const QueueWave* wave = head.Get(); wave != nullptr; wave = wave->Next()) ++length;
  EXPECT_EQ(length, QueueWave::kMaxChain);
  // A wave appended to itself would make its own Next, and a walk like the one above would not
  // end.
  head->AppendTo(head.Get(), 1);
  EXPECT_FALSE(head->IsChained());
}

// The position of such a call is still taken and just its velocity is dropped. NaN sits in x and
// infinity in y, so a check of one component, or of NaN alone, would fail here.
TEST_F(QueueWaveTest, APositionWithANonFiniteVelocityKeepsTheLastVelocity) {
  const Ref<QueueWave> wave = Queue("moving.wav", 0.1);
  wave->SetPosition(Vector3(1, 2, 3), Vector3(4, 5, 6), false);
  wave->SetPosition(Vector3(7, 8, 9), Vector3(NAN, 0, 0), false);
  EXPECT_EQ(wave->GetPosition(), Vector3(7, 8, 9));
  EXPECT_EQ(wave->GetVelocity(), Vector3(4, 5, 6));
  wave->SetPosition(Vector3(7, 8, 9), Vector3(0, INFINITY, 0), false);
  EXPECT_EQ(wave->GetVelocity(), Vector3(4, 5, 6));
}

// Neither the radius nor the curve is set here, so 0.5 and the curve are what a new file wave
// starts with. An object wave refuses the same filter call, as a later test shows.
TEST_F(QueueWaveTest, AFileWaveKeepsTheProcessorsItIsGiven) {
  const Ref<QueueWave> wave = Queue("filtered.wav", 0.1);
  const Ref<Sound::DistanceFilter> filter = new Sound::DistanceFilter;
  wave->SetDistanceFilter(filter.Get());
  EXPECT_EQ(wave->GetDistanceFilter(), filter.Get());
  EXPECT_FLOAT_EQ(wave->GetInnerRadius(), 0.5f);
  EXPECT_NE(wave->GetDistanceCurve(), nullptr) << "the built-in curve until one is given";
}

// Near and Far differ in range (50 and 400), and Far alone counts towards a set's
// soundShadersLimit. Gear and Rev compute their volume from a variable: Object supplies "gear", so
// Gear can be prepared, while nothing here supplies "rpm", which makes Rev the shader that fails.
constexpr const char* kShaders =
    "class CfgSoundShaders {"
    "  class Near { samples[] = {{\"near\", 1}}; volume = 0.5; range = 50; };"
    "  class Far { samples[] = {{\"far\", 1}}; volume = 0.01; range = 400; limitation = 1; };"
    "  class Gear { samples[] = {{\"gear\", 1}}; volume = \"gear * 2\"; range = 30; };"
    "  class Rev { samples[] = {{\"rev\", 1}}; volume = \"rpm * 2\"; range = 30; };"
    "};";

// Builds its own sound system because it derives from the config fixture and not from WaveTest.
class ObjectWaveTest : public sound_test::SoundConfigTest {
 protected:
  ObjectWaveTest() : profile_(dir_.File("player.vorn").string()) {
    Sound::OutputSoundSystemSetup setup;
    setup.profilePath = [this] { return profile_; };
    system_ = new OutputSoundSystem(setup);
  }
  // Joins the test's sets to the shared shaders in one config text. Call it before Object, which
  // looks the set up by name in the bank.
  void UseSets(const std::string& sets) {
    UseConfig(std::string(kShaders) + "class CfgSoundSets {" + sets + "};");
  }
  // An object of the set, prepared with the variables.
  Ref<Sound::SoundObject> Object(const char* set, float gear = 1.0f) {
    // EXPECT is used in this helper because a gtest ASSERT returns without a value and so cannot
    // stand in a function that returns one.
    const Ref<Sound::SoundParams> params = Sound::SoundParamsBank::GetInstance().Get(set);
    EXPECT_TRUE(params) << set;
    const Ref<Sound::SoundObjectBuilder> builder = new Sound::SoundObjectBuilder(params.Get());
    InternedString name;
    InternString(name, "gear");
    // The builder is given the addresses of two locals, so Prepare has to run before this function
    // returns.
    builder->SetVariables(&name, &gear, 1);
    Ref<Sound::SoundObject> object = new Sound::SoundObject(params.Get());
    EXPECT_TRUE(builder->Prepare(*object));
    return object;
  }
  // The cast relies on the factory making an ObjectWave for a SoundObject. Which variant it is,
  // the tests find out with casts of their own.
  Ref<Sound::ObjectWave> Wave(Sound::SoundObject* object) {
    return static_cast<Sound::ObjectWave*>(system_->CreateWave(object, nullptr));
  }

  // The system's profilePath callback reads profile_ through this. Members are destroyed in
  // reverse order, so profile_ and the directory must stay declared before system_ to outlive it.
  vorn::test::TempDir dir_;
  std::string profile_;
  sound_test::StreamFiles files_;
  Ref<OutputSoundSystem> system_;
};

TEST_F(ObjectWaveTest, TheFactoryPicksTheVariantByTheSetsStreamKind) {
  UseSets(
      "class One { soundShaders[] = {\"Near\"}; loop = 1; };"
      "class Two { soundShaders[] = {\"Near\", \"Far\"}; };"
      "class Paused { soundShaders[] = {\"Near\"}; delay = 2; };");
  // One shader gives a single stream and two give a mix, but a delay decides first: Paused has one
  // shader, just like One, and still becomes a LoopPauseWave. The three casts must exclude each
  // other in each row.
  const struct {
    const char* set;
    bool single;
    bool multi;
    bool paused;
  } cases[] = {
      {"One", true, false, false}, {"Two", false, true, false}, {"Paused", false, false, true}};
  for (const auto& c : cases) {
    const Ref<Sound::SoundObject> object = Object(c.set);
    const Ref<Sound::ObjectWave> wave = Wave(object.Get());
    ASSERT_FALSE(wave.IsNull()) << c.set;
    EXPECT_EQ(dynamic_cast<Sound::SingleStreamWave*>(wave.Get()) != nullptr, c.single) << c.set;
    EXPECT_EQ(dynamic_cast<Sound::MultiStreamWave*>(wave.Get()) != nullptr, c.multi) << c.set;
    EXPECT_EQ(dynamic_cast<Sound::LoopPauseWave*>(wave.Get()) != nullptr, c.paused) << c.set;
    EXPECT_STREQ(wave->Name().CStr(), object->Item(0).SampleName().CStr());
  }
}

// Spatial leaves out spatial, doppler and speedOfSound, so their flags are checked as the defaults
// of a set, and Flat shows that a zero turns each one off. Looping is the other way round: it is
// off unless the set asks for it.
TEST_F(ObjectWaveTest, InitializeTakesTheSetsFlagsAndTheObjectsSettings) {
  UseSets(
      "class Spatial { soundShaders[] = {\"Near\"}; loop = 1; spatialityRange = 2; };"
      "class Flat { soundShaders[] = {\"Near\"}; spatial = 0; doppler = 0; speedOfSound = 0; };");
  const Ref<Sound::SoundObject> spatial = Object("Spatial");
  spatial->SetWaveKind(Sound::WaveSpeech);
  spatial->SetEveryFrame(true);
  spatial->SetObstruction(0.5f, 0.25f);
  const Ref<Sound::ObjectWave> wave = Wave(spatial.Get());
  EXPECT_TRUE(wave->Is3D());
  EXPECT_TRUE(wave->Has(OutputWave::kPositionSet));
  EXPECT_TRUE(wave->Has(OutputWave::kLooping));
  EXPECT_TRUE(wave->Has(OutputWave::kDoppler));
  EXPECT_TRUE(wave->HasTravelDelay());
  EXPECT_EQ(wave->GetKind(), Sound::WaveSpeech);
  EXPECT_TRUE(wave->GetMatrixRefresh());
  EXPECT_FLOAT_EQ(wave->GetObstruction(), 0.5f);
  EXPECT_FLOAT_EQ(wave->GetOcclusion(), 0.25f);
  // Comes from the set's spatialityRange of 2.
  EXPECT_FLOAT_EQ(wave->GetInnerRadius(), 2.0f);
  EXPECT_FLOAT_EQ(wave->MaxDistance(), 50.0f) << "the first shader's range";
  EXPECT_NEAR(wave->GetVolume(), 0.5f * spatial->Volume(), 1e-5f);

  const Ref<Sound::ObjectWave> flat = Wave(Object("Flat").Get());
  EXPECT_FALSE(flat->Is3D());
  EXPECT_FALSE(flat->Has(OutputWave::kLooping));
  EXPECT_FALSE(flat->Has(OutputWave::kDoppler));
  EXPECT_FALSE(flat->HasTravelDelay());
}

TEST_F(ObjectWaveTest, WhatOnlyAFileWaveTakesIsRefusedWithADebugLine) {
  UseSets("class One { soundShaders[] = {\"Near\"}; };");
  const Ref<Sound::ObjectWave> wave = Wave(Object("One").Get());
  const Ref<Sound::DistanceFilter> filter = new Sound::DistanceFilter;
  // The refused call leaves the wave with the filter from its set's parameters.
  wave->SetDistanceFilter(filter.Get());
  EXPECT_NE(wave->GetDistanceFilter(), filter.Get());
  EXPECT_EQ(wave->GetDistanceFilter(), wave->Set()->Parameters().distanceFilter.Get());
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::DebugOutput, "Method not valid for this object !!!"));
  const Ref<QueueWave> head = static_cast<QueueWave*>(system_->CreateEmptyWave(1.0f));
  wave->AppendTo(head.Get(), 1);
  EXPECT_EQ(head->Next(), nullptr);
}

TEST_F(ObjectWaveTest, TheMixTakesEveryShaderHeardAtTheDistanceAndTheLoudestLimitedOnes) {
  UseSets(
      "class Mix { soundShaders[] = {\"Near\", \"Far\"}; soundShadersLimit = 1; };"
      "class None { soundShaders[] = {\"Near\", \"Far\"}; soundShadersLimit = 0; };");
  // The limit applies to shaders marked with limitation and to no others: with a limit of 0 at
  // distance 10, Far is left out but Near still plays. Range is tested per shader, so at 100 Near
  // (50) drops out while Far (400) stays.
  const struct {
    const char* set;
    Vector3 at;
    int32_t subStreams;
  } cases[] = {
      {"Mix", Vector3(0, 0, 10), 2},    // both heard, the limited one within its limit
      {"None", Vector3(0, 0, 10), 1},   // no room for the limited one
      {"Mix", Vector3(0, 0, 100), 1},   // beyond Near's range, Far still heard
      {"Mix", Vector3(0, 0, 1000), 0},  // beyond every range: an empty mix
  };
  for (const auto& c : cases) {
    const Ref<Sound::SoundObject> object = Object(c.set);
    object->SetPosition(c.at);
    const Ref<Sound::ObjectWave> wave = Wave(object.Get());
    auto* const stream = static_cast<Sound::MultiAudioStream*>(wave->Stream());
    EXPECT_EQ(stream->SubStreamCount(), c.subStreams) << c.set << " at " << c.at.z;
    // This holds in every row, even where Far is not in the mix, so the distance comes from the
    // set's shaders and not from the streams now playing.
    EXPECT_FLOAT_EQ(wave->MaxDistance(), 400.0f) << "the largest shader range";
    // An empty mix must be able to rebuild too, or a source that starts out of range could not
    // become audible later.
    EXPECT_TRUE(stream->CanRebuild());
  }
}

TEST_F(ObjectWaveTest, APausingWaveWaitsItsDelayThenChoosesItsSamplesAgain) {
  UseSets("class Paused { soundShaders[] = {\"Near\"}; delay = 2; };");
  const Time saved = GlobalGameTime;
  // A fixed game time makes the resume time exact: the delay of 2 seconds is 2000 ms, so 100000
  // becomes 102000.
  GlobalGameTime = Time(100000);
  const Ref<Sound::ObjectWave> wave = Wave(Object("Paused").Get());
  auto* const paused = static_cast<Sound::LoopPauseWave*>(wave.Get());
  ASSERT_TRUE(paused->IsPausing());
  EXPECT_EQ(paused->ResumeMs(), 102000u);
  wave->Play();
  EXPECT_FALSE(wave->IsPlayRequested()) << "still pausing";
  GlobalGameTime = Time(102000);
  // This Play ends the pause, at the very millisecond it is due; the Play after it is the one
  // checked for a play request.
  wave->Play();
  EXPECT_FALSE(paused->IsPausing());
  wave->Play();
  EXPECT_TRUE(wave->IsPlayRequested());
  EXPECT_FALSE(wave->Update()) << "a pausing wave repeats while held";
  GlobalGameTime = saved;
}

// When the pause ends, the wave prepares its sound again with the builder it holds. If that fails
// it must terminate and report itself done through Update, or its owner would keep a wave that can
// no longer play.
TEST_F(ObjectWaveTest, APausingWaveThatCannotBePreparedAgainUnloadsItself) {
  UseSets(
      "class Geared { soundShaders[] = {\"Gear\"}; delay = 1; };"
      "class Revving { soundShaders[] = {\"Rev\"}; };");
  const Time saved = GlobalGameTime;
  GlobalGameTime = Time(5000);
  const Ref<Sound::ObjectWave> wave = Wave(Object("Geared", 3.0f).Get());
  ASSERT_FALSE(wave.IsNull());
  auto* const paused = static_cast<Sound::LoopPauseWave*>(wave.Get());
  ASSERT_TRUE(paused->IsPausing());
  // A builder that cannot prepare: its set's expression reads a variable
  // it does not have.
  const Ref<Sound::SoundObjectBuilder> other =
      new Sound::SoundObjectBuilder(Sound::SoundParamsBank::GetInstance().Get("Revving").Get());
  InternedString speed;
  InternString(speed, "speed");
  const float value = 1.0f;
  other->SetVariables(&speed, &value, 1);
  paused->UseBuilder(other.Get());
  // The pause of 1 second began at 5000 and is due at 6000, so at 7000 this Play goes straight to
  // the failing preparation.
  GlobalGameTime = Time(7000);
  wave->Play();
  EXPECT_FALSE(paused->IsPausing());
  EXPECT_TRUE(wave->IsTerminated());
  EXPECT_TRUE(wave->Update());
  GlobalGameTime = saved;
}

}  // namespace
