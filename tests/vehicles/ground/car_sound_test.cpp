// The car's gear-change sound and its horn through the sound scene.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/readers/sound_pars.h"
#include "entities/weapons_state.h"
#include "objects/sound_scene.h"
#include "tests/vehicles/ground/car_fixtures.h"

namespace car_sound_test {

// Hears everything and keeps every sound playing until told.
class RecordingScene final : public SoundScene {
 public:
  // All waves refer to the scene's one finished flag, so setting it ends every wave at once, and
  // Stop from the car shows up in the scene too. Starting a sound clears it again.
  class Wave final : public PlayingSound {
   public:
    explicit Wave(bool& finished) : finished_(finished) {}
    bool IsFinished() const override { return finished_; }
    void SetMode(int32_t) override {}
    void MoveTo(const Vector3& position, const Vector3&) override { at = position; }
    void Stop() override { finished_ = true; }
    Vector3 at;

   private:
    bool& finished_;
  };
  // Installed for the fixture's lifetime and taken out in the destructor, so no later test reaches
  // a destroyed scene.
  RecordingScene() { InstallSoundScene(this); }
  ~RecordingScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float) const override { return audible; }
  // Name and distance are recorded at the same index. The raw pointer kept in waves is valid only
  // as long as the caller holds the returned wave.
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    started.push_back(std::string(start.name));
    distances.push_back(start.distance);
    finished = false;
    auto wave = std::make_unique<Wave>(finished);
    waves.push_back(wave.get());
    return wave;
  }
  bool audible = true;
  bool finished = false;
  std::vector<std::string> started;
  std::vector<float> distances;
  // Each started wave, while its owner keeps it.
  std::vector<Wave*> waves;
};

class CarSoundTest : public ground_test::CarTest {
 protected:
  // The last value of soundGear, 8, lies below the 20 m floor, so a start distance of 20 shows
  // that the floor was applied.
  CarSoundTest() {
    UseCars(" class TestCar : CarBase { scope = 2; model = \"data\\car\"; soundGear[] = {\"gear.wss\", 1, 1, 8}; };");
  }
  RecordingScene scene_;
};

TEST_F(CarSoundTest, AGearChangePlaysOneGearSoundAtATimeWhereTheSceneHearsIt) {
  Car& car = MakeCar("TestCar");
  car.gearShiftStarted = true;
  car.Sound(false, 0.02f);
  ASSERT_EQ(scene_.started.size(), 1u);
  EXPECT_EQ(scene_.started[0], "gear.wss");
  EXPECT_FLOAT_EQ(scene_.distances[0], 20.0f) << "heard at least 20 m away";
  EXPECT_FALSE(car.gearShiftStarted);
  EXPECT_TRUE(car.GearSoundPlaying());

  // A request made while the gear sound plays stays pending: the flag is still set after the step.
  car.gearShiftStarted = true;
  car.Sound(false, 0.02f);
  EXPECT_EQ(scene_.started.size(), 1u) << "no second sound while one plays";
  EXPECT_TRUE(car.gearShiftStarted);

  // The flag is not set again here; the second start comes from the request left pending above.
  scene_.finished = true;
  car.Sound(false, 0.02f);
  EXPECT_EQ(scene_.started.size(), 2u);

  // An unheard request is used up rather than kept, so it cannot sound late once the scene hears
  // again.
  scene_.finished = true;
  scene_.audible = false;
  car.gearShiftStarted = true;
  car.Sound(false, 0.02f);
  EXPECT_EQ(scene_.started.size(), 2u) << "nothing where the scene hears nothing, as on the server";
  EXPECT_FALSE(car.gearShiftStarted);
}

TEST_F(CarSoundTest, TheHornPlaysOnceAtATimeAndFollowsTheCar) {
  Car& car = MakeCar("TestCar");
  SoundPars horn;
  horn.name = "horn.wss";
  horn.volume = 1.0f;
  horn.frequency = 1.0f;
  horn.distance = 150.0f;
  EXPECT_TRUE(car.PlayHornSound(&horn));
  ASSERT_EQ(scene_.started.size(), 1u);
  EXPECT_EQ(scene_.started[0], "horn.wss");
  EXPECT_FLOAT_EQ(scene_.distances[0], 150.0f);
  EXPECT_TRUE(car.HornPlaying());
  // False means refused because a horn is still playing; true, as further down, does not promise
  // that a sound was started.
  EXPECT_FALSE(car.PlayHornSound(&horn)) << "not while it plays";
  EXPECT_FALSE(car.PlayHorn(WeaponModePtr())) << "not while it plays";
  EXPECT_EQ(scene_.started.size(), 1u);

  Matrix4 moved = car.GetTransform();
  moved.position = moved.position + Vector3(5.0f, 0.0f, 0.0f);
  car.SetTransform(moved);
  car.Sound(false, 0.02f);
  // Read before finished is set, while the car still holds the wave behind this raw pointer.
  EXPECT_NEAR(scene_.waves.back()->at.x, moved.position.x, 1e-4f) << "the horn follows the car";

  // Played out: a mode without a muzzle answers true and sounds nothing.
  scene_.finished = true;
  EXPECT_FALSE(car.HornPlaying());
  EXPECT_TRUE(car.PlayHorn(WeaponModePtr()));
  EXPECT_EQ(scene_.started.size(), 1u);
  // These parameters carry no sound name, so the call is accepted but starts nothing.
  SoundPars silent;
  EXPECT_TRUE(car.PlayHornSound(&silent));
  EXPECT_EQ(scene_.started.size(), 1u);
}

}  // namespace car_sound_test
