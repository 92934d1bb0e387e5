// A character's body sounds on a recording sound scene: which sources a
// step, a slide, a wound or tiredness start, when they stop, and the state
// the step keeps without sound output.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objects/sound_scene.h"
#include "tests/entities/entity_support.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace man_sound_test {
namespace {

// The scene and the sounds it hands out share one log, so a sound records its own stop there. Play
// adds one entry each to started, volumes and playbacks, so the last entries of these three belong
// to the same start; stopped and modes grow independently.
struct SceneLog {
  std::vector<std::string> started;
  std::vector<std::string> stopped;
  std::vector<float> volumes;
  std::vector<SoundPlayback> playbacks;
  std::vector<int32_t> modes;
};

// It reports itself finished only after Stop, so no sound runs out by itself here: a one-shot
// counts as playing until the character stops it.
class RecordedSound final : public PlayingSound {
 public:
  RecordedSound(std::shared_ptr<SceneLog> log, std::string name) : log_(std::move(log)), name_(std::move(name)) {}
  bool IsFinished() const override { return stopped_; }
  void SetMode(int32_t mode) override { log_->modes.push_back(mode); }
  void MoveTo(const Vector3&, const Vector3&) override {}
  void Stop() override {
    // A repeated Stop adds nothing, so the log counts stopped sounds and not calls. Destroying a
    // sound without a Stop leaves no entry.
    if (!stopped_) log_->stopped.push_back(name_);
    stopped_ = true;
  }

 private:
  std::shared_ptr<SceneLog> log_;
  std::string name_;
  bool stopped_ = false;
};

class RecordingScene final : public SoundScene {
 public:
  RecordingScene() { InstallSoundScene(this); }
  ~RecordingScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float) const override { return audible; }
  bool HearsInteriors() const override { return interiors; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    log->started.emplace_back(start.name);
    log->volumes.push_back(start.volume);
    log->playbacks.push_back(start.playback);
    return std::make_unique<RecordedSound>(log, std::string(start.name));
  }
  std::shared_ptr<SceneLog> log = std::make_shared<SceneLog>();
  bool audible = true;
  bool interiors = false;
};

// Sounds are named by their files, which take the default extension.
int32_t Count(const std::vector<std::string>& names, const std::string& name) {
  int32_t count = 0;
  // The whole file name is compared, so asking for "step" counts the entries "step.wss" and no
  // longer name that merely contains it.
  for (const std::string& each : names) count += each == name + ".wss" ? 1 : 0;
  return count;
}

// A soldier whose steps, equipment, vegetation, pain and breath each have
// one sound of their own.
class ManSoundTest : public man_type_test::ManTypeTest {
 protected:
  ManSoundTest() {
    InstallEntityWorld(&world_);
    UseMen(R"(
      class Noisy: ManBase {
        side = 1;
        soundEnviron[] = {"step", 1, 1, 30};
        class SoundEquipment { soldier[] = {{"walk", {"rattle", 1, 1, 20}}}; civilian[] = {}; };
        class SoundGear { primary[] = {{"walk", {"gun", 1, 1, 20}}}; };
        vegetationSounds[] = {"bush", 1};
        bush[] = {"bush", 1, 1, 20};
        class SoundBreath { calm[] = {{{{"breath", 1, 1}, 1}}}; };
        class HitDamage {
          class Body {
            probabilities[] = {};
            groups[] = {{"body", {"ouch", 1, 1, 40, 2, 4, 0, 0}}};
          };
        };
      };)");
    // The cast opens the bank's type for changes: the hit points and the moves are filled in by
    // hand and must be in place before the character is made from it. The head's index is used
    // later to shatter it.
    ManType& type = *const_cast<ManType*>(Man("Noisy"));
    type.hitHeadIndex = type.AddHitPointByName("head", 1.0f, -1);
    type.hitBodyIndex = type.AddHitPointByName("body", 1.0f, -1);
    type.moveType = TheMovesTypeManBank().Get("TestMoves");
    man_ = man_test::MakeTestMan(type);
    // On dry land, as its first ground step would find it.
    man_->SetWaterContact(false);
  }
  ~ManSoundTest() override {
    // The character goes first, while both the world and the scene are still installed. The scene
    // is the first member declared and so the last one destroyed, and uninstalls itself then.
    man_.Free();
    InstallEntityWorld(nullptr);
  }

  // This leaves a request behind and starts nothing; the next Sound call serves or drops it.
  void Step(const char* environment = "walk") {
    man_->stepSoundWanted = true;
    man_->soundEnvironment = environment;
  }
  // The 0.05 s passed here does not move the world's clock. A test that depends on pauses or
  // contact ages sets gameTime itself or calls Advance.
  void Sound() { man_->Sound(false, 0.05f); }
  void Advance(float seconds) { world_.gameTime = world_.gameTime.AddSeconds(seconds); }
  const SceneLog& Log() const { return *scene_.log; }

  RecordingScene scene_;
  entities_test::RecordingEntityWorld world_;
  Ref<man_test::TestMan> man_;
};

TEST_F(ManSoundTest, AStepStartsItsSoundsAndReleasingStopsEachOfThem) {
  world_.gameTime = Time(10000);
  // A touch 0.2 s old lies within the half second of rustling, so the bush joins the step's own
  // two sounds.
  man_->vegetationContactTime = world_.gameTime.SubSeconds(0.2f);
  Step();
  Sound();
  for (const char* name : {"step", "rattle", "bush"}) EXPECT_EQ(Count(Log().started, name), 1) << name;
  EXPECT_FALSE(man_->stepSoundWanted) << "the request is served";
  EXPECT_TRUE(man_->soundEnvironment.IsEmpty());

  // A second step of the same equipment lets its rattle play on.
  Step();
  Sound();
  EXPECT_EQ(Count(Log().started, "rattle"), 1);

  man_->ReleaseSounds();
  for (const char* name : {"step", "rattle", "bush"}) EXPECT_EQ(Count(Log().stopped, name), 1) << name;
  EXPECT_FALSE(man_->stepSound.IsPresent());
  EXPECT_FALSE(man_->vegetationSound.IsPresent());
}

TEST_F(ManSoundTest, NothingIsAskedForWhereNoListenerHearsOrWithoutARequest) {
  scene_.audible = false;
  Step();
  Sound();
  EXPECT_TRUE(Log().started.empty());
  EXPECT_FALSE(man_->stepSoundWanted) << "an unheard request is dropped, not kept";
  // The listener returns without a new Step, so a request that had been kept from the unheard call
  // would show up here as a started sound.
  scene_.audible = true;
  Sound();
  EXPECT_TRUE(Log().started.empty()) << "no step asked for one";
}

TEST_F(ManSoundTest, VegetationRustlesForHalfASecondAfterTheLastTouch) {
  struct Case {
    float sinceContact;
    bool rustles;
  };
  // One character runs through all the cases in order, so its rustle carries over: started at 0 s,
  // still playing at 0.49 s, stopped at 0.5 s and absent at 2 s. That order is what makes the
  // single stop counted below correct.
  for (const Case c : {Case{0.0f, true}, Case{0.49f, true}, Case{0.5f, false}, Case{2.0f, false}}) {
    SCOPED_TRACE(c.sinceContact);
    world_.gameTime = Time(50000);
    man_->vegetationContactTime = world_.gameTime.SubSeconds(c.sinceContact);
    Step();
    Sound();
    EXPECT_EQ(man_->vegetationSound.IsPlaying(), c.rustles);
  }
  // The rustle that played in the earlier steps was stopped once the
  // contact was older than half a second.
  EXPECT_EQ(Count(Log().stopped, "bush"), 1);
}

TEST_F(ManSoundTest, ASlideAsksForItsSoundOnceAndStopsAtOneTenth) {
  man_->slideSpeed = 0.5f;
  Sound();
  EXPECT_TRUE(man_->slideSoundPlaying);
  EXPECT_EQ(Count(Log().started, "step"), 1) << "the slide's sound is the step source's";
  Sound();
  EXPECT_EQ(Count(Log().started, "step"), 1) << "a running slide asks for nothing more";

  // The smallest excess over one tenth keeps the slide going, while exactly 0.1 ends it, so the
  // limit itself belongs to standing still. No Step is requested in this test; the slide speed
  // alone drives the source.
  man_->slideSpeed = 0.1000001f;
  Sound();
  EXPECT_TRUE(man_->slideSoundPlaying);
  man_->slideSpeed = 0.1f;
  Sound();
  EXPECT_FALSE(man_->slideSoundPlaying);
  EXPECT_EQ(Count(Log().stopped, "step"), 1);
  EXPECT_FALSE(man_->stepSound.IsPresent());
}

TEST_F(ManSoundTest, BreathingFollowsTirednessAndTheHeldBreathReserve) {
  struct Case {
    float tired;
    float reserve;
    float held;
    float intensity;
  };
  // Tiredness alone gives nothing at 0.19, a half at 0.6 and no more than 1 at 3.0. An empty
  // reserve gives the full intensity to a rested character, and a fully held breath silences even
  // that.
  for (const Case c : {Case{0.6f, 1.0f, 0.0f, 0.5f}, Case{0.19f, 1.0f, 0.0f, 0.0f}, Case{0.0f, 0.0f, 0.0f, 1.0f},
                       Case{0.0f, 0.0f, 1.0f, 0.0f}, Case{0.3f, 0.2f, 0.5f, 0.25f}, Case{3.0f, 1.0f, 0.0f, 1.0f}}) {
    EXPECT_NEAR(Man::BreathIntensity(c.tired, c.reserve, c.held), c.intensity, 1e-5f)
        << c.tired << " " << c.reserve << " " << c.held;
  }
  man_->tired = 0.6f;
  Sound();
  ASSERT_EQ(Count(Log().started, "breath"), 1);
  EXPECT_NEAR(Log().volumes.back(), 0.5f, 1e-5f);
  EXPECT_EQ(Log().playbacks.back(), SoundPlayback::kLooped);
  Sound();
  EXPECT_EQ(Count(Log().started, "breath"), 1) << "the same breath plays on";

  man_->tired = 0.0f;
  Sound();
  EXPECT_EQ(Count(Log().stopped, "breath"), 1) << "a rested character's breath is not heard";
}

TEST_F(ManSoundTest, AWoundedCharacterCriesOutAfterItsPauseAndStopsBreathingMeanwhile) {
  world_.gameTime = Time(100000);
  // Full tiredness would make the breath audible, so its absence below is due to the cry and not
  // to a rested character.
  man_->tired = 1.0f;
  man_->SetDamage(0.5f, true);
  Sound();
  ASSERT_EQ(Count(Log().started, "ouch"), 1);
  EXPECT_EQ(Count(Log().started, "breath"), 0) << "no breath while the cry plays";
  // The pause varies between 2 and 4 s, so it is read back instead of assumed. One second later is
  // too early for any value in that range; advancing by the whole pause on top of it is late
  // enough for all of them.
  const float pause = man_->nextPainSoundTime.Diff(world_.gameTime);
  EXPECT_GE(pause, 2.0f);
  EXPECT_LE(pause, 4.0f);

  Advance(1.0f);
  Sound();
  EXPECT_EQ(Count(Log().started, "ouch"), 1) << "not before the pause is over";
  Advance(pause);
  Sound();
  EXPECT_EQ(Count(Log().started, "ouch"), 2);
  EXPECT_EQ(Count(Log().stopped, "ouch"), 1) << "the earlier cry is let go";

  // A shattered head cries no more.
  man_->SetHitValueRaw(man_->Type().hitHeadIndex, 0.95f);
  // Ten seconds exceed the longest pause of 4 s, so the silence comes from the head's damage and
  // not from a cry that is not yet due.
  Advance(10.0f);
  Sound();
  EXPECT_EQ(Count(Log().started, "ouch"), 2);
}

TEST_F(ManSoundTest, OnlyAnInteriorSurfaceOfAHearingSceneIsIndoors) {
  struct Case {
    const char* surface;
    bool interiors;
    float indoor;
  };
  man_->tired = 1.0f;
  // The prefix counts in either letter case, but needs something after it: a bare "int_" is
  // outdoors. Full tiredness keeps a breath playing through the cases, so there is a sound whose
  // mode can be set; clearing the modes each time ties the entries to one surface.
  for (const Case c : {Case{"int_wood", true, 1.0f}, Case{"INT_tiles", true, 1.0f}, Case{"int_", true, 0.0f},
                       Case{"grass", true, 0.0f}, Case{"int_wood", false, 0.0f}}) {
    SCOPED_TRACE(c.surface);
    scene_.interiors = c.interiors;
    scene_.log->modes.clear();
    man_->surfaceName = c.surface;
    Sound();
    EXPECT_FLOAT_EQ(man_->GetIndoorSound(), c.indoor);
    EXPECT_EQ(!scene_.log->modes.empty(), c.indoor > 0.0f) << "the breath plays in the interior mode";
  }
}

TEST_F(ManSoundTest, ADeadCharacterAsksForNothing) {
  // The character is tired and a step is requested, so both breath and step would have a cause to
  // start if death did not rule them out.
  man_->tired = 1.0f;
  man_->SetDamage(1.0f, true);
  Step();
  Sound();
  EXPECT_TRUE(Log().started.empty());
}

}  // namespace
}  // namespace man_sound_test
