// The words of a transmission played through the sound scene: in turn,
// with their pauses, the message delivered by the word after "xmit" when
// it starts, the noise loop under them, and a scene that makes no wave
// leaving nothing to wait for.

#include "unitai/radio/radio_word_playback.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "objects/object_variants.h"
#include "objects/sound_scene.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/recording_frame_functions.h"

namespace radio_word_playback_test {
namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

struct Started {
  std::string name;
  float volume = 0.0f;
  float frequency = 0.0f;
  float distance = 0.0f;
  const Object* owner = nullptr;
  bool looped = false;
  std::shared_ptr<bool> finished = std::make_shared<bool>(false);
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  std::shared_ptr<float> setVolume = std::make_shared<float>(-1.0f);
};

class FakeWave final : public PlayingSound {
 public:
  explicit FakeWave(const Started& started) : started_(started) {}
  ~FakeWave() override { *started_.alive = false; }
  bool IsFinished() const override { return *started_.finished; }
  void SetMode(int32_t) override {}
  void MoveTo(const Vector3&, const Vector3&) override {}
  void SetVolume(float volume, float) override { *started_.setVolume = volume; }
  void Stop() override { *started_.finished = true; }

 private:
  Started started_;
};

class FakeScene final : public SoundScene {
 public:
  FakeScene() { InstallSoundScene(this); }
  ~FakeScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float) const override { return true; }
  float ChannelVolume(SoundChannel channel) const override { return channel == SoundChannel::kSpeech ? 0.8f : 0.0f; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    Started started;
    started.name = std::string(start.name);
    started.volume = start.volume;
    started.frequency = start.frequency;
    started.distance = start.distance;
    started.owner = start.owner;
    started.looped = start.playback == SoundPlayback::kLooped;
    waves.push_back(started);
    return std::make_unique<FakeWave>(started);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Started& wave : waves) names.push_back(wave.name);
    return names;
  }
  void Finish(size_t index) { *waves.at(index).finished = true; }
  std::vector<Started> waves;
};

class CountingMessage final : public RadioMessage {
 public:
  const char* TypeName() const override { return "Counting"; }
  void OnTransmitted(int32_t kind) override { kinds.push_back(kind); }
  std::vector<int32_t> kinds;
};

constexpr const char* kConfig =
    "class CfgVoice { class Male { protocol = \"Proto\"; directories[] = {\"male\\\"}; }; };"
    "class Proto { class Words { alpha[] = {\"alpha\"}; bravo[] = {\"bravo\"}; charlie[] = {\"charlie\"};"
    "  static[] = {\"\\sound\\static\"}; }; };";

class RadioWordPlaybackTest : public ::testing::Test {
 protected:
  RadioWordPlaybackTest() : silenced_(LogsSilenced()) {
    SetLogsSilenced(false);
    entities_test::ParseConfig(config_, kConfig);
    speaker_.speaker = Ref<BasicSpeaker>(new BasicSpeaker(config_, "Male"));
    speaker_.pitch = 1.2f;
  }
  ~RadioWordPlaybackTest() override { SetLogsSilenced(silenced_); }

  static RadioWordList Words(std::initializer_list<std::pair<const char*, float>> words) {
    RadioWordList list;
    for (const auto& [word, pause] : words) list.Add(RString(word), pause);
    return list;
  }

  RecordingFrameFunctions recorded_;
  bool silenced_;
  ParamFile config_;
  UnitSpeaker speaker_;
  Ref<CountingMessage> message_{new CountingMessage};
};

TEST_F(RadioWordPlaybackTest, TheWordsPlayInTurnWithTheirPausesAndTheMarkedWordDeliversWhenItStarts) {
  FakeScene scene;
  RadioWordPlayback playback(1, "static", RString());
  playback.SetAudible(true);
  playback.TransmitWords(Words({{"alpha", 0.2f}, {"XMIT", 0.0f}, {"bravo", 0.5f}, {"charlie", 0.005f}}), {},
                         speaker_, message_);

  // The first word plays at once, non-positional, with the noise looped under it.
  ASSERT_EQ(scene.Names(), (std::vector<std::string>{"voice\\male\\alpha.wss", "sound\\static.wss"}));
  EXPECT_FLOAT_EQ(scene.waves[0].volume, 0.8f);
  EXPECT_FLOAT_EQ(scene.waves[0].frequency, 1.2f);
  EXPECT_EQ(scene.waves[0].owner, nullptr);
  EXPECT_FALSE(scene.waves[0].looped);
  EXPECT_TRUE(scene.waves[1].looped);
  EXPECT_FLOAT_EQ(scene.waves[1].frequency, 1.0f);
  EXPECT_TRUE(message_->kinds.empty());

  playback.Advance(0.5f);  // alpha still sounds
  EXPECT_EQ(scene.waves.size(), 2u);
  scene.Finish(0);
  playback.Advance(0.1f);  // alpha done: its 0.2 s pause begins
  EXPECT_FALSE(*scene.waves[0].alive);
  playback.Advance(0.15f);
  EXPECT_EQ(scene.waves.size(), 2u);
  EXPECT_TRUE(message_->kinds.empty());
  playback.Advance(0.1f);  // the pause is over: bravo starts and delivers
  ASSERT_EQ(scene.waves.size(), 3u);
  EXPECT_EQ(scene.waves[2].name, "voice\\male\\bravo.wss");
  EXPECT_EQ(message_->kinds, std::vector<int32_t>{1});
  EXPECT_TRUE(message_->Transmitted());

  scene.Finish(2);
  playback.Advance(0.1f);
  playback.Advance(0.3f);
  EXPECT_EQ(scene.waves.size(), 3u);  // still in bravo's 0.5 s pause
  playback.Advance(0.3f);
  ASSERT_EQ(scene.waves.size(), 4u);
  EXPECT_EQ(scene.waves[3].name, "voice\\male\\charlie.wss");

  // A pause of 0.005 s adds no silence: once charlie ends so do the words
  // and the noise.
  scene.Finish(3);
  EXPECT_FALSE(playback.Terminated());
  playback.Advance(0.01f);
  EXPECT_TRUE(playback.Terminated());
  EXPECT_FALSE(*scene.waves[1].alive);
  EXPECT_EQ(message_->kinds, std::vector<int32_t>{1});
}

TEST_F(RadioWordPlaybackTest, TheNoiseAndTheWordsPlacementFollowTheChannelAndTheSpeaker) {
  ObjectPlain person(nullptr, {});
  struct Case {
    const char* label;
    int32_t kind;
    bool audible;
    bool ownPerson;
    const char* noise;
    bool noisePlays;
    bool positional;
    float setVolume;  // -1: never changed
  };
  const Case cases[] = {
      {"heard channel", 1, true, false, "static", true, false, -1.0f},
      {"unheard channel plays silently", 1, false, false, "static", false, false, 0.0f},
      {"the local player's own words", 1, true, true, "static", false, false, -1.0f},
      {"no noise word", 1, true, false, "", false, false, -1.0f},
      {"direct channel sounds at the person", 5, true, false, "static", false, true, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeScene scene;
    Ref<CountingMessage> message(new CountingMessage);
    RadioWordPlayback playback(c.kind, c.noise, RString());
    playback.SetAudible(c.audible);
    RadioWordSpeaker who;
    who.person = &person;
    who.position = Vector3(10, 2, 30);
    who.ownPerson = c.ownPerson;
    playback.TransmitWords(Words({{"xmit", 0.0f}, {"alpha", 0.0f}}), who, speaker_, message);
    ASSERT_EQ(scene.waves.size(), c.noisePlays ? 2u : 1u);
    EXPECT_EQ(playback.NoiseWave() != nullptr, c.noisePlays);
    const Started& word = scene.waves[0];
    EXPECT_EQ(word.owner, c.positional ? &person : nullptr);
    EXPECT_FLOAT_EQ(word.volume, c.positional ? 0.4f : 0.8f);
    EXPECT_FLOAT_EQ(word.distance, c.positional ? 100.0f : 0.0f);
    EXPECT_FLOAT_EQ(*word.setVolume, c.setVolume);
    // Heard or not, the word delivers its message.
    EXPECT_EQ(message->kinds, std::vector<int32_t>{c.kind});
  }
}

TEST_F(RadioWordPlaybackTest, BadWordsAreSkippedAndAMarkWithNoWordAfterItDeliversNothing) {
  FakeScene scene;
  RadioWordPlayback playback(1, "", RString());
  playback.SetAudible(true);
  playback.TransmitWords(Words({{"zulu", 0.0f}, {"", 0.0f}, {"alpha", 0.0f}, {"bravo", 0.0f}, {"xmit", 0.0f}}),
                         {}, speaker_, message_);
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Protocol Proto: Missing word zulu"));
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Empty word in sentence 'zulu' '' 'alpha' 'bravo' 'xmit' "));
  // The missing word made no wave, so the next one is the first.
  ASSERT_EQ(scene.Names(), std::vector<std::string>{"voice\\male\\alpha.wss"});
  scene.Finish(0);
  playback.Advance(0.1f);
  ASSERT_EQ(scene.Names(), (std::vector<std::string>{"voice\\male\\alpha.wss", "voice\\male\\bravo.wss"}));
  scene.Finish(1);
  playback.Advance(0.1f);
  EXPECT_TRUE(playback.Terminated());
  EXPECT_TRUE(message_->kinds.empty());
}

TEST_F(RadioWordPlaybackTest, AWordThatNeverEndsIsCutAtTheDeadline) {
  FakeScene scene;
  RadioWordPlayback playback(1, "static", RString());
  playback.SetAudible(true);
  playback.TransmitWords(Words({{"alpha", 0.0f}, {"bravo", 0.0f}}), {}, speaker_, message_);
  playback.Advance(RadioWordPlayback::kWordDeadline - 1.0f);
  EXPECT_FALSE(playback.Terminated());
  playback.Advance(1.5f);
  EXPECT_TRUE(playback.Terminated());
  EXPECT_FALSE(*scene.waves[0].alive);
  EXPECT_FALSE(*scene.waves[1].alive);
  EXPECT_EQ(scene.waves.size(), 2u);  // bravo never started
}

TEST_F(RadioWordPlaybackTest, AServerSceneMakesNoWaveSoNothingIsWaitedForOrDeliveredByWords) {
  NullSoundScene scene;
  InstallSoundScene(&scene);
  RadioWordPlayback playback(1, "static", RString());
  playback.SetAudible(true);
  playback.TransmitWords(Words({{"xmit", 0.0f}, {"alpha", 0.5f}, {"bravo", 0.0f}}), {}, speaker_, message_);
  EXPECT_TRUE(playback.Terminated());
  EXPECT_EQ(playback.CurrentWave(), nullptr);
  EXPECT_EQ(playback.NoiseWave(), nullptr);
  EXPECT_TRUE(message_->kinds.empty());
  InstallSoundScene(nullptr);
}

TEST_F(RadioWordPlaybackTest, WithoutASpeakerNothingIsSaid) {
  FakeScene scene;
  RadioWordPlayback playback(1, "static", RString());
  playback.SetAudible(true);
  playback.TransmitWords(Words({{"alpha", 0.0f}}), {}, UnitSpeaker{}, message_);
  EXPECT_TRUE(scene.waves.empty());
  EXPECT_TRUE(playback.Terminated());
}

}  // namespace
}  // namespace radio_word_playback_test
