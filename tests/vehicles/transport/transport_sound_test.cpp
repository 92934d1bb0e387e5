// The vehicle's sound step as a recording scene hears it: crash requests
// within a second of the last sound dropped, a crash heard inside muffled,
// the engine's start and stop sound (a stop cutting a start begins where
// the start had yet to play; a broken engine switches silently, except in
// a plane), the damage alarm's loop, and nothing started without output.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "entities/entity_world.h"
#include "objects/sound_scene.h"
#include "tests/support/still_entity_world.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/sounds_holder.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/vehicle_world.h"

namespace transport_sound_test {

using vehicles_test::VehicleTest;

struct Started {
  std::string name;
  float volume;
  SoundPlayback playback;
  // Stays at -1 until PlayFromShare is called, so a sound never given a starting point can be told
  // from one started at share 0.
  float fromShare = -1.0f;
};

// Every sound started, in order, with where it was started from; each
// plays at the share its test sets.
class RecordingScene final : public SoundScene {
 public:
  class Sound final : public PlayingSound {
   public:
    // The scene counts living Sound objects: the number falls when the vehicle destroys a sound,
    // not when it calls Stop. The index is kept instead of a pointer because the started list may
    // move its entries as it grows.
    Sound(RecordingScene& scene, size_t index) : scene_(scene), index_(index) { ++scene_.playing; }
    ~Sound() override { --scene_.playing; }
    // One flag and one played share serve the whole scene, so setting them affects every sound
    // still held.
    bool IsFinished() const override { return scene_.finished; }
    void SetMode(int32_t) override {}
    void MoveTo(const Vector3&, const Vector3&) override {}
    void Stop() override {}
    float PlayedShare() const override { return scene_.playedShare; }
    void PlayFromShare(float share) override { scene_.started[index_].fromShare = share; }

   private:
    RecordingScene& scene_;
    size_t index_;
  };

  RecordingScene() { InstallSoundScene(this); }
  ~RecordingScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    // The entry is added before the sound is made, so size() - 1 is the index of the sound's own
    // entry.
    started.push_back(Started{std::string(start.name), start.volume, start.playback});
    return std::make_unique<Sound>(*this, started.size() - 1);
  }

  std::vector<Started> started;
  int32_t playing = 0;
  float playedShare = 1.0f;
  bool finished = false;
};

// The camera's unit inside the vehicle's driver seat, in the internal view.
class InsideWorld final : public VehicleWorld {
 public:
  // The one unit answers as both camera unit and player. Installing returns the world that was
  // there before, which the destructor restores.
  explicit InsideWorld(Entity* unit) : unit_(unit), previous_(InstallVehicleWorld(this)) {}
  ~InsideWorld() override { InstallVehicleWorld(previous_); }
  Entity* CameraUnit() const override { return unit_; }
  Entity* PlayerEntity() const override { return unit_; }
  int32_t CurrentCameraType() const override { return kCameraInternal; }

 private:
  Entity* unit_;
  VehicleWorld* previous_;
};

class TransportSoundTest : public VehicleTest {
 protected:
  TransportSoundTest() {
    // The member is already built when this body runs and still alive when the destructor's body
    // runs, so the installed pointer is withdrawn before the clock it points to goes away.
    InstallEntityWorld(&world_);
    const std::string sounds =
        " insideSoundCoef = 0.25; soundCrash[] = {\"crash\", 2, 1, 100}; soundLandCrash[] = "
        "{\"land\", 1, 1, 100};"
        " soundDammage[] = {\"alarm\", 0.5, 1, 30}; soundEngineOnExt[] = {\"onExt\", 1, 1, 50};"
        " soundEngineOffExt[] = {\"offExt\", 1, 1, 50}; soundEngineOnInt[] = {\"onInt\", 1, 1, 50};"
        " soundEngineOffInt[] = {\"offInt\", 1, 1, 50};";
    UseVehicles(" class Van : VehicleBase { scope = 2;" + sounds + " };");
  }
  ~TransportSoundTest() override { InstallEntityWorld(nullptr); }

  // Time passes only through this call; the 0.05 handed to Sound does not move the clock.
  void After(float seconds) { world_.now = world_.now.AddSeconds(seconds); }

  vorn::test::StillEntityWorld world_;
};

TEST_F(TransportSoundTest, ACrashWithinASecondOfTheLastIsDroppedAndOneHeardInsideIsMuffled) {
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  RecordingScene scene;
  van->crashSoundKind = 3;
  van->crashSoundVolume = 1.0f;
  van->Sound(false, 0.05f);
  ASSERT_EQ(scene.started.size(), 1u);
  EXPECT_EQ(scene.started[0].name, "crash.wss");
  EXPECT_FLOAT_EQ(scene.started[0].volume, 2.0f);
  EXPECT_EQ(van->crashSoundKind, 0) << "the request is taken";
  After(0.5f);
  van->crashSoundKind = 1;
  van->crashSoundVolume = 1.0f;
  van->Sound(false, 0.05f);
  EXPECT_EQ(scene.started.size(), 1u) << "half a second later: dropped";
  EXPECT_EQ(van->crashSoundKind, 0) << "and forgotten";
  // This makes 1.1 seconds since the crash that was heard but only 0.6 since the dropped one, so a
  // dropped request must not start the second anew.
  After(0.6f);
  van->crashSoundKind = 3;
  van->crashSoundVolume = 0.5f;
  van->Sound(true, 0.05f);
  ASSERT_EQ(scene.started.size(), 2u);
  // 2 from the config x 0.5 asked for x 0.25 inside gives 0.25.
  EXPECT_FLOAT_EQ(scene.started[1].volume, 2.0f * 0.5f * 0.25f)
      << "volume x request x inside coefficient";
}

TEST_F(TransportSoundTest, AStopCuttingAStartBeginsWhereTheStartHadYetToPlay) {
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  RecordingScene scene;
  // With nothing noted yet there is no change to hear, so this step must come before the engine is
  // switched on for the start sound to play.
  van->Sound(false, 0.05f);
  EXPECT_TRUE(scene.started.empty()) << "the first step only notes the engine";
  van->engineOff = false;
  van->Sound(false, 0.05f);
  ASSERT_EQ(scene.started.size(), 1u);
  EXPECT_EQ(scene.started[0].name, "onext.wss");
  EXPECT_FLOAT_EQ(scene.started[0].fromShare, 0.0f);
  // With 0.3 of the start sound played, 0.7 was left, and that is the share at which the stop
  // sound begins.
  scene.playedShare = 0.3f;
  van->engineOff = true;
  van->Sound(false, 0.05f);
  ASSERT_EQ(scene.started.size(), 2u);
  EXPECT_EQ(scene.started[1].name, "offext.wss");
  EXPECT_FLOAT_EQ(scene.started[1].fromShare, 0.7f);
  EXPECT_EQ(scene.playing, 1) << "the start sound gave way";
  // Played out: released, and a view change with nothing playing only
  // notes the listener.
  scene.finished = true;
  // A finished sound is let go by the next sound step, not at the moment it ends.
  van->Sound(false, 0.05f);
  EXPECT_EQ(scene.playing, 0);
  const Ref<Person> driver = MakePerson();
  ASSERT_TRUE(van->GetInDriver(*driver, false, true));
  const InsideWorld inside(driver.Get());
  // The view counts as inside only with all of this set up: the driver seated, the internal camera
  // type and the camera on the van. The count staying at 2 shows that the change of view starts
  // nothing by itself.
  world_.camera = van.Get();
  van->Sound(true, 0.05f);
  EXPECT_EQ(scene.started.size(), 2u);
  EXPECT_TRUE(van->GetStartStopHolder()->lastInside);
  world_.camera = nullptr;
  van->CleanUpCrew();
}

TEST_F(TransportSoundTest, TheDamageAlarmLoopsWhileRaisedAndNothingStartsWithoutOutput) {
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  {
    // The server's scene: the step runs, nothing is started.
    van->damageAlarm = true;
    van->crashSoundKind = 3;
    van->crashSoundVolume = 1.0f;
    van->Sound(false, 0.05f);
    // The request is used up even with no scene to play it, so the crash is not heard late: once a
    // scene exists below, only the alarm starts.
    EXPECT_EQ(van->crashSoundKind, 0);
    EXPECT_EQ(van->SoundsHolders().Size(), van->Type().sounds.Size());
    EXPECT_NE(van->GetStartStopHolder(), nullptr);
  }
  RecordingScene scene;
  // The alarm is a state and not a request, so it is still raised and starts at the first step
  // that has a scene.
  van->Sound(false, 0.05f);
  ASSERT_EQ(scene.started.size(), 1u);
  EXPECT_EQ(scene.started[0].name, "alarm.wss");
  EXPECT_EQ(scene.started[0].playback, SoundPlayback::kLooped);
  van->Sound(false, 0.05f);
  EXPECT_EQ(scene.started.size(), 1u) << "one loop";
  van->damageAlarm = false;
  // Lowering the flag is not enough by itself; the loop is released by the sound step that sees it
  // lowered.
  van->Sound(false, 0.05f);
  EXPECT_EQ(scene.playing, 0);
  van->UnloadSound();
  EXPECT_EQ(van->GetStartStopHolder(), nullptr);
}

}  // namespace transport_sound_test
