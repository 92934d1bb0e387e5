// A vehicle's continuous sounds: each entry of a group that is heard where
// the vehicle sounds and that its expressions make loud enough plays looped
// in the group's submix; the others are let go; the submix is placed with
// the walls' muffling and the cone of its first coned entry. Updated every
// 50 ms while the engine runs, every 2 s while it does not, and at once on
// a switch. A scene that mixes nothing (the server's) plays none of it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/sound_scene.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/sounds_holder.h"
#include "vehicles/transport/transport.h"
#include "vehicles/vehicle_world.h"

namespace submix_waves_test {

struct WaveRecord {
  std::string name;
  SoundPlayback playback = SoundPlayback::kOnce;
  float volume = 0.0f;
  float frequency = 0.0f;
  float obstruction = -1.0f;
  bool playing = true;
};

struct SubmixRecord {
  int32_t voices = 0;
  bool coneEnabled = false;
  int32_t placed = 0;
  float distance = 0.0f;
  float obstruction = -1.0f;
  bool outside = false;
  float doppler = 1.0f;
};

// Hears every entry that carries as far as the listener stands; records
// the waves and the submix.
class MixingScene final : public SoundScene {
 public:
  class Wave final : public PlayingSound {
   public:
    explicit Wave(WaveRecord& record) : record_(record) {}
    ~Wave() override { record_.playing = false; }
    bool IsFinished() const override { return false; }
    void SetMode(int32_t) override {}
    void MoveTo(const Vector3&, const Vector3&) override {}
    void Stop() override { record_.playing = false; }
    void SetVolume(float volume, float frequency) override {
      record_.volume = volume;
      record_.frequency = frequency;
    }
    void SetObstruction(float obstruction, float, float) override { record_.obstruction = obstruction; }

   private:
    WaveRecord& record_;
  };
  class Submix final : public SoundSubmix {
   public:
    explicit Submix(SubmixRecord& record) : record_(record) {}
    void AddWave(PlayingSound&) override { ++record_.voices; }
    void RemoveWave(PlayingSound&) override { --record_.voices; }
    bool PlaysVoice() const override { return record_.voices > 0; }
    void SetCone(bool enabled, const float (&)[4], const Matrix3&) override { record_.coneEnabled = enabled; }
    float Place(float distance, float obstruction, float, const Vector3&, bool, bool outside, const Vector3&) override {
      ++record_.placed;
      record_.distance = distance;
      record_.obstruction = obstruction;
      record_.outside = outside;
      return record_.doppler;
    }

   private:
    SubmixRecord& record_;
  };

  MixingScene() { InstallSoundScene(this); }
  ~MixingScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float distance) const override { return distance >= listenerDistance; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    waves.push_back(std::make_unique<WaveRecord>());
    waves.back()->name = std::string(start.name);
    waves.back()->playback = start.playback;
    return std::make_unique<Wave>(*waves.back());
  }
  std::unique_ptr<SoundSubmix> CreateSubmix(int32_t, int32_t) override {
    submixes.push_back(std::make_unique<SubmixRecord>());
    return std::make_unique<Submix>(*submixes.back());
  }
  // The playing waves of that sound (its file, "<name>.wss").
  int32_t Playing(const std::string& name) const {
    int32_t count = 0;
    for (const auto& wave : waves) count += wave->name == name + ".wss" && wave->playing ? 1 : 0;
    return count;
  }
  const WaveRecord* Latest(const std::string& name) const {
    for (auto it = waves.rbegin(); it != waves.rend(); ++it) {
      if ((*it)->name == name + ".wss") return it->get();
    }
    return nullptr;
  }

  float listenerDistance = 50.0f;
  std::vector<std::unique_ptr<WaveRecord>> waves;
  std::vector<std::unique_ptr<SubmixRecord>> submixes;
};

// Walls that halve the sound for a listener outside.
class WalledWorld final : public VehicleWorld {
 public:
  WalledWorld() : previous_(InstallVehicleWorld(this)) {}
  ~WalledWorld() override { InstallVehicleWorld(previous_); }
  void GetSoundObstruction(const Transport&, float& obstruction, float& occlusion) const override {
    obstruction = 0.5f;
    occlusion = 0.5f;
  }

 private:
  VehicleWorld* previous_;
};

class SubmixWavesTest : public vehicles_test::VehicleTest {
 protected:
  SubmixWavesTest() {
    // One group (both members at volume 1, no cone) and a coned one.
    UseVehicles(
        " class Van : VehicleBase { scope = 2; class Sounds {"
        "   class Engine { sound[] = {\"engine\", 1, 1, 100}; frequency = \"1\"; volume = \"engineOn\"; };"
        "   class Far { sound[] = {\"far\", 1, 1, 400}; frequency = \"1\"; volume = \"1\"; };"
        "   class Horn { sound[] = {\"horn\", 10, 1, 300}; frequency = \"1\"; volume = \"1\"; cone[] = {1, 2, 3, 4}; };"
        " }; };");
  }
  void After(float seconds) { world_.gameTime = world_.gameTime.AddSeconds(seconds); }
};

TEST_F(SubmixWavesTest, EntriesHeardAndLoudEnoughPlayLoopedInTheSubmixAndTheOthersAreLetGo) {
  MixingScene scene;
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  van->engineOff = true;
  van->EvaluateSoundControllers();
  van->Sound(false, 0.05f);
  ASSERT_EQ(van->SoundsHolders().Size(), 2) << "the plain group and the coned one";
  ASSERT_EQ(scene.submixes.size(), 2u);
  const SubmixRecord& plain = *scene.submixes[0];
  EXPECT_EQ(scene.Playing("engine"), 0) << "its expression silences it while the engine is off";
  EXPECT_EQ(scene.Playing("far"), 1);
  ASSERT_NE(scene.Latest("far"), nullptr);
  EXPECT_EQ(scene.Latest("far")->playback, SoundPlayback::kLooped);
  EXPECT_EQ(plain.voices, 1);
  EXPECT_FLOAT_EQ(plain.distance, 400.0f) << "placed with the last entry heard";
  EXPECT_FALSE(plain.coneEnabled);
  EXPECT_TRUE(scene.submixes[1]->coneEnabled) << "the coned group heard from outside";

  // The engine starts: the next step updates at once.
  van->engineOff = false;
  van->EvaluateSoundControllers();
  van->Sound(false, 0.05f);
  EXPECT_EQ(scene.Playing("engine"), 1);
  EXPECT_EQ(scene.Playing("far"), 1) << "a playing wave is kept, not started again";
  EXPECT_EQ(plain.voices, 2);

  // The listener steps back beyond the engine's reach: nothing changes
  // before the running engine's next update, then its wave is let go.
  scene.listenerDistance = 150.0f;
  van->Sound(false, 0.01f);
  EXPECT_EQ(scene.Playing("engine"), 1) << "within the update's wait";
  After(0.06f);
  van->Sound(false, 0.05f);
  EXPECT_EQ(scene.Playing("engine"), 0);
  EXPECT_EQ(scene.Playing("far"), 1);
  EXPECT_EQ(plain.voices, 1);
  van->UnloadSound();
}

TEST_F(SubmixWavesTest, TheWallsMuffleTheWavesForAListenerOutsideAndThePlacedMixShiftsTheirFrequency) {
  MixingScene scene;
  const WalledWorld walls;
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  van->engineOff = false;
  van->EvaluateSoundControllers();
  van->Sound(false, 0.05f);
  ASSERT_FALSE(scene.submixes.empty());
  SubmixRecord& plain = *scene.submixes[0];
  ASSERT_NE(scene.Latest("far"), nullptr);
  EXPECT_FLOAT_EQ(scene.Latest("far")->obstruction, 0.5f);
  EXPECT_FLOAT_EQ(plain.obstruction, 0.5f);
  EXPECT_TRUE(plain.outside);
  plain.doppler = 1.25f;
  After(0.06f);
  van->Sound(true, 0.05f);
  EXPECT_FLOAT_EQ(scene.Latest("far")->obstruction, 1.0f) << "no walls between a listener inside and the sound";
  EXPECT_FALSE(plain.outside);
  EXPECT_FALSE(scene.submixes[1]->coneEnabled) << "no cone for a listener inside";
  After(0.06f);
  van->Sound(true, 0.05f);
  EXPECT_FLOAT_EQ(scene.Latest("far")->frequency, 1.25f) << "the last placing's shift";
  van->UnloadSound();
}

TEST_F(SubmixWavesTest, AnIdleEngineUpdatesItsSoundsEverySecondOrTwoAndAServerPlaysNone) {
  {
    MixingScene scene;
    const Ref<Transport> van = MakeVehicle("Van");
    ASSERT_TRUE(van);
    van->engineOff = true;
    van->Sound(false, 0.05f);
    const int32_t placed = scene.submixes[0]->placed;
    After(0.9f);
    van->Sound(false, 0.05f);
    EXPECT_EQ(scene.submixes[0]->placed, placed) << "not before a second";
    After(1.2f);
    van->Sound(false, 0.05f);
    EXPECT_EQ(scene.submixes[0]->placed, placed + 1) << "within two";
    van->UnloadSound();
  }
  // The server's scene: no output, no submix.
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  van->engineOff = false;
  van->Sound(false, 0.05f);
  ASSERT_EQ(van->SoundsHolders().Size(), 2) << "the holders are made";
  for (const Ref<SoundsHolder>& holder : van->SoundsHolders()) {
    EXPECT_FALSE(holder->HasSubmix());
    EXPECT_TRUE(holder->Waves().empty()) << "with no wave slots";
  }
}

}  // namespace submix_waves_test
