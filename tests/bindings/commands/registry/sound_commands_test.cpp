// Scripts fade and read the sound scene's channels, start or stop the
// mission's music by its class, and file sounds and sound sources into the
// World: the operands are checked before the scene or the World is asked,
// a scene without output answers 0 whatever was faded, and only a shared
// sound source is announced.

#include "bindings/commands/handlers/sound_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/readers/sound_pars.h"
#include "core/diagnostics.h"
#include "entities/dyn_sound_source.h"
#include "entities/sound_on_vehicle.h"
#include "bindings/commands/handlers/vehicle_creation_commands.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "missions/vehicle_creation.h"
#include "objects/sound_scene.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace vorn::test {
namespace {

// A scene that keeps what it was asked.
class RecordingScene final : public SoundScene {
 public:
  bool IsAudible(const Vector3&, float) const override { return false; }
  std::unique_ptr<PlayingSound> Play(const SoundStart&) override { return nullptr; }
  float GetMusicVolume() const override { return Volume(SoundChannel::kMusic); }
  float GetSoundVolume() const override { return Volume(SoundChannel::kEffects); }
  float GetSpeechVolume() const override { return Volume(SoundChannel::kSpeech); }
  float GetRadioVolume() const override { return Volume(SoundChannel::kRadio); }
  float GetVoipVolume() const override { return Volume(SoundChannel::kVoice); }
  // Fades are written down in call order and change no volume, so the getters keep answering their
  // fixed values afterwards.
  void FadeMusic(float volume, float seconds) override {
    fades.push_back({SoundChannel::kMusic, volume, seconds});
  }
  void FadeSound(float volume, float seconds) override {
    fades.push_back({SoundChannel::kEffects, volume, seconds});
  }
  void FadeSpeech(float volume, float seconds) override {
    fades.push_back({SoundChannel::kSpeech, volume, seconds});
  }
  void FadeRadio(float volume, float seconds) override {
    fades.push_back({SoundChannel::kRadio, volume, seconds});
  }
  void FadeVoip(float volume, float seconds) override {
    fades.push_back({SoundChannel::kVoice, volume, seconds});
  }
  void PlayMusic(const SoundPars&, float fromSeconds) override {
    // Keeps just the start offset. The sound's parameters are dropped, so a test tells starts
    // apart by their seconds.
    musicStarts.push_back(fromSeconds);
  }
  void StopMusic() override { ++musicStops; }

  struct Fade {
    SoundChannel channel;
    float volume;
    float seconds;
  };
  std::vector<Fade> fades;
  std::vector<float> musicStarts;
  int musicStops = 0;

 private:
  // Gives each channel its own answer, its enum number plus a half, so a command that reads the
  // wrong channel is noticed. Channel 3, for example, answers 3.5.
  static float Volume(SoundChannel channel) { return static_cast<float>(channel) + 0.5f; }
};

// A World that keeps what scripts file into it and announce, in a network
// game or not; it makes nothing by type name.
class FilingWorld final : public missions::VehicleCreationWorld {
 public:
  // Construction makes this the world the creation commands use, and destruction brings the
  // previous one back. Nested instances must therefore end in reverse order, which local variables
  // do by themselves.
  FilingWorld() : previous_(InstallScriptVehicleCreation(this)) {}
  ~FilingWorld() override { InstallScriptVehicleCreation(previous_); }
  // A copy would put the previous world back when it died, while the original was still meant to
  // be installed.
  FilingWorld(const FilingWorld&) = delete;
  FilingWorld& operator=(const FilingWorld&) = delete;

  Object* Create(const char*) override { return nullptr; }
  void Discard(Object&) override {}
  float SurfaceHeight(float, float) override { return 0.0f; }
  Kind KindOf(Object&) override { return Kind::kOther; }
  bool IsInventoryItem(Object&) override { return false; }
  bool IsLightAI(Object&) override { return false; }
  bool IsTransportWithoutModel(Object&) override { return false; }
  bool HasBrain(Object&) override { return false; }
  bool IsItemOrStatic(Object&) override { return false; }
  bool IsAir(Object&) override { return false; }
  void PlaceOnSurface(Object&, Matrix4&) override {}
  // Passed on to the entity, unlike the placement calls around it that do nothing, so a transform
  // set here can be read back from the entity itself.
  void SetTransform(Object& entity, const Matrix4& transform) override { entity.SetTransform(transform); }
  float StartFlight(Object&) override { return 0.0f; }
  void CreateAIAgent(Object&) override {}
  void InitPlacement(Object&, const Matrix4&) override {}
  void SendEngineEvent2(Object&) override {}
  void RaiseInit(Object&) override {}
  void SetGroundLocation(Object&, const Matrix4&) override {}
  // Holds a reference, so a filed entity stays alive for inspection after the script value that
  // named it is gone.
  void AddSlowVehicle(Object& entity) override { slow.emplace_back(&entity); }
  void SetStatic(Object&, bool) override {}
  // Ordinary and fast vehicles, particle sources and animals share one list, since the tests ask
  // only whether something missed the slow list.
  void AddVehicle(Object& entity) override { other.emplace_back(&entity); }
  void AddFastVehicle(Object& entity) override { other.emplace_back(&entity); }
  void AddParticleSource(Object& entity) override { other.emplace_back(&entity); }
  void AddAnimal(Object& entity) override { other.emplace_back(&entity); }
  bool Multiplayer() override { return multiplayer; }
  void AnnounceInList(Object& entity, int32_t list) override { announced.push_back({&entity, list}); }
  // Class numbers are stored negated to keep them apart from list numbers in the same field: class
  // 3 becomes -3, while list 3 stays 3.
  void AnnounceByClass(Object& entity, int32_t classNumber) override { announced.push_back({&entity, -classNumber}); }
  bool AffectsNavMesh(Object&) override { return false; }
  void UpdateNavMeshAround(Object&) override {}

  struct Announcement {
    // Used to compare identity. The references that keep entities alive are in the two lists
    // above.
    const Object* entity;
    int32_t list;
  };
  bool multiplayer = false;
  std::vector<Ref<Object>> slow;
  std::vector<Ref<Object>> other;
  std::vector<Announcement> announced;

 private:
  missions::VehicleCreationWorld* previous_;
};

class SoundCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    // One class for each lookup: playMusic finds Theme, and createSoundSource finds Bird, whose
    // sound has a different name so that the two cannot be confused.
    const std::string text =
        "class CfgMusic { class Theme { sound[] = {\"music\\theme\", 1, 1}; }; };"
        "class CfgVehicles { class Bird { sound = \"BirdSong\"; }; };";
    // The config is global to the process, so it is emptied here as well as in TearDown; classes
    // left by another test would otherwise mix with these.
    GlobalConfig().Clear();
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    // A fatal failure in SetUp keeps the test body from running against a half-read config.
    ASSERT_EQ(GlobalConfig().ParseStream(in), LSOK);
  }
  void TearDown() override {
    // The scene is a member of this fixture and must not stay installed after it. A test that
    // installs none runs without sound output.
    InstallSoundScene(nullptr);
    GlobalConfig().Clear();
    GameCommandsTest::TearDown();
  }
  // Builds the text that the fixture's Text gives for a script that raised this error, so refusals
  // and ordinary answers fit in the same case tables.
  static std::string ErrorOf(EvalError error) { return "error " + std::to_string(error); }

  RecordingScene scene_;
  const ReportLinesWhileSilenced reported_;
  RecordingFrameFunctions report_;
};

TEST_F(SoundCommandsTest, FadesReachTheirChannelWithTheVolumeRightAndTheSecondsLeft) {
  InstallSoundScene(&scene_);
  // The seconds run from 2 to 6, so the loop below can expect i + 2. No command has equal
  // operands, so swapping them shows: the first must arrive as volume 0.5 over 2 seconds.
  Run("2 fadeMusic 0.5; 3 fadeSound 0.25; 4 fadeSpeech 1; 5 fadeRadio 0; 6 fadeVOIP 0.75");
  // The loop indexes five entries, so a missing fade has to stop the test here.
  ASSERT_EQ(scene_.fades.size(), 5u);
  const SoundChannel channels[] = {SoundChannel::kMusic, SoundChannel::kEffects, SoundChannel::kSpeech,
                                   SoundChannel::kRadio, SoundChannel::kVoice};
  const float volumes[] = {0.5f, 0.25f, 1.0f, 0.0f, 0.75f};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(scene_.fades[i].channel, channels[i]) << i;
    EXPECT_FLOAT_EQ(scene_.fades[i].volume, volumes[i]) << i;
    EXPECT_FLOAT_EQ(scene_.fades[i].seconds, static_cast<float>(i + 2)) << i;
  }
  // These come from the scene's getters and not from the fades just sent: radio was faded to 0 and
  // still answers 3.5.
  EXPECT_EQ(Text("[musicVolume, soundVolume, radioVolume, VOIPVolume]"), "[0.5,1.5,3.5,4.5]");
}

TEST_F(SoundCommandsTest, ASceneWithoutOutputAnswersNothingOnEveryChannelAfterAnyFade) {
  // No scene is installed in this test, so the commands must also cope with having nobody to pass
  // the fade or the music to.
  Run("1 fadeMusic 1; 1 fadeSound 1; 1 fadeRadio 1; 1 fadeVOIP 1; playMusic \"Theme\"");
  EXPECT_EQ(Text("[musicVolume, soundVolume, radioVolume, VOIPVolume]"), "[0,0,0,0]");
}

TEST_F(SoundCommandsTest, MusicStartsByItsClassAndAnEmptyNameStopsIt) {
  InstallSoundScene(&scene_);
  Run("playMusic \"Theme\"; playMusic [\"Theme\", 12.5]");
  // A bare name starts at 0 seconds, while the record passes its second element on as the offset.
  EXPECT_EQ(scene_.musicStarts, (std::vector<float>{0.0f, 12.5f}));
  // Both forms stop the music when the name is empty, and the 3 seconds in the record start
  // nothing.
  Run("playMusic \"\"; playMusic [\"\", 3]");
  EXPECT_EQ(scene_.musicStops, 2);
  // A class the mission does not have plays nothing and is said.
  Run("playMusic \"http://example.invalid/theme.ogg\"");
  // Still the two starts from above, so neither the empty names nor the unknown class reached
  // PlayMusic.
  EXPECT_EQ(scene_.musicStarts.size(), 2u);
  EXPECT_TRUE(report_.Contains(Slot::LstF, "Music http://example.invalid/theme.ogg not found"));
}

TEST_F(SoundCommandsTest, AMusicRecordIsANameAndAStartAndIsRefusedOtherwise) {
  InstallSoundScene(&scene_);
  struct Case {
    const char* script;
    std::string answer;
  };
  // One or three elements fail on size. With the right size of two, a wrong type in either place
  // gives the type error.
  const Case cases[] = {
      {"playMusic [\"Theme\", 1, 2]", ErrorOf(EvalDim)},
      {"playMusic [\"Theme\"]", ErrorOf(EvalDim)},
      {"playMusic [\"Theme\", \"1\"]", ErrorOf(EvalType)},
      {"playMusic [1, 1]", ErrorOf(EvalType)},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  // A refusal has to come before the scene is touched. The stop count matters too, since a badly
  // read name could pass for an empty one.
  EXPECT_TRUE(scene_.musicStarts.empty());
  EXPECT_EQ(scene_.musicStops, 0);
}

TEST_F(SoundCommandsTest, ASoundSourceRecordIsATypeAndAPlacementAndIsRefusedOtherwise) {
  struct Case {
    const char* script;
    std::string answer;
  };
  // The record has exactly four elements, so three and five are both size errors. The product 1e30
  // * 1e30 is beyond the range of a float: the operand is still a number, so the answer is the
  // general error and not the type error.
  const Case cases[] = {
      {"createSoundSource [\"Bird\", [1, 2, 0], []]", ErrorOf(EvalDim)},
      {"createSoundSourceLocal [\"Bird\", [1, 2, 0], [], 0, 1]", ErrorOf(EvalDim)},
      {"createSoundSource [1, [1, 2, 0], [], 0]", ErrorOf(EvalType)},
      {"createSoundSource [\"Bird\", [1, 2, 0], [], 1e30 * 1e30]", ErrorOf(EvalGen)},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  // The error of the inner command comes out of the whole expression; isNull does not turn it into
  // true.
  EXPECT_EQ(Text("isNull (createSoundSource [\"Bird\", [1, 2, 0], []])"), ErrorOf(EvalDim));
}

TEST_F(SoundCommandsTest, ASoundRecordIsANameAndAnAccommodationFlagAndIsRefusedOtherwise) {
  struct Case {
    const char* script;
    std::string answer;
  };
  // Types are enforced inside the record alone. A bare operand that is neither text nor a record,
  // such as 5 or objNull, is ignored without an error.
  const Case cases[] = {
      {"playSound \"Bell\"", "<null>"},
      {"playSound [\"Bell\", true]", "<null>"},
      {"playSound [\"Bell\", true, 1]", ErrorOf(EvalDim)},
      {"playSound [\"Bell\", 1]", ErrorOf(EvalType)},
      {"playSound [1, true]", ErrorOf(EvalType)},
      {"playSound 5", "<null>"},
      {"playSound objNull", "<null>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
}

TEST_F(SoundCommandsTest, ASoundIsFiledAsASlowEntityOfNoVehicleAndOnlyTheRecordFormAccommodates) {
  FilingWorld world;
  // Switched on so that the empty announcement list below means something: in a single-player game
  // nothing would be announced anyway.
  world.multiplayer = true;
  Run("playSound \"Bell\"; playSound [\"Horn\", true]; playSound [\"Gong\", false]; playSound 5");
  // Four calls, three entities. The loop below indexes all three, so a wrong count must end the
  // test.
  ASSERT_EQ(world.slow.size(), 3u) << "a number plays nothing";
  const char* names[] = {"Bell", "Horn", "Gong"};
  const bool accommodated[] = {false, true, false};
  for (size_t i = 0; i < 3; ++i) {
    // The list holds plain objects, and the cast gives null if the command filed any other kind of
    // entity.
    const auto* const sound = dynamic_cast<const SoundOnVehicle*>(world.slow[i].Get());
    ASSERT_NE(sound, nullptr) << i;
    EXPECT_STREQ(sound->SoundName().CStr(), names[i]);
    EXPECT_EQ(sound->Vehicle(), nullptr);
    EXPECT_EQ(sound->Accommodation(), accommodated[i]) << names[i];
  }
  EXPECT_TRUE(world.announced.empty()) << "every machine makes its own";
  EXPECT_TRUE(world.other.empty());
}

TEST_F(SoundCommandsTest, AMadeSoundSourcePlaysItsClassSoundWhereItWasPutAndOnlyTheSharedFormIsAnnounced) {
  FilingWorld world;
  const WorldScriptObjects objects;
  world.multiplayer = true;
  const GameValue made = Run("createSoundSource [\"Bird\", [10, 20, 0], [], 0]");
  // Checked before the first element is used here and in the lines that follow.
  ASSERT_EQ(world.slow.size(), 1u);
  const auto* const source = dynamic_cast<const DynSoundSource*>(world.slow[0].Get());
  ASSERT_NE(source, nullptr);
  // The name comes from the class's sound entry, not from the class name Bird that the script
  // passed.
  EXPECT_STREQ(source->SoundName().CStr(), "BirdSong");
  EXPECT_EQ(GameValueToWorldObject(made), world.slow[0].Get()) << "the answer is the filed source";
  const Vector3 at = source->FutureVisualState().Position();
  EXPECT_FLOAT_EQ(at.x, 10.0f);
  // A script writes the height last, while the engine's vector has it in y, so the second script
  // number, 20, arrives in z.
  EXPECT_FLOAT_EQ(at.z, 20.0f);
  ASSERT_EQ(world.announced.size(), 1u);
  EXPECT_EQ(world.announced[0].entity, world.slow[0].Get());
  EXPECT_EQ(world.announced[0].list, missions::kSlowVehiclesList);

  Run("createSoundSourceLocal [\"Bird\", [10, 20, 0], [], 0]");
  // The local source is filed like the shared one; the announcement is the one thing it lacks.
  EXPECT_EQ(world.slow.size(), 2u);
  EXPECT_EQ(world.announced.size(), 1u) << "the local form is never announced";
  // The shared command runs again with nothing but this flag changed, so the unchanged
  // announcement count is due to the flag.
  world.multiplayer = false;
  Run("createSoundSource [\"Bird\", [10, 20, 0], [], 0]");
  EXPECT_EQ(world.slow.size(), 3u);
  EXPECT_EQ(world.announced.size(), 1u) << "no network game, nobody to tell";
  // Three elements where four are needed: the size check has to come before anything is created or
  // filed.
  Run("createSoundSource [\"Bird\", [1, 2, 0], []]");
  EXPECT_EQ(world.slow.size(), 3u) << "a refused record files nothing";
}

TEST_F(SoundCommandsTest, APreloadIsDoneAtOnceForAnyNameWithoutSoundOutput) {
  // Neither name is in the config from SetUp and no scene is installed, yet the answer is true.
  // The second call covers a name with a leading @.
  EXPECT_EQ(Text("preloadSound \"NoSuchSound\""), "true");
  EXPECT_EQ(Text("preloadSound \"@NoSuchSound\""), "true");
}

}  // namespace
}  // namespace vorn::test
