// The car's gear-change sound through the sound scene.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/sound_scene.h"
#include "tests/vehicles/ground/car_fixtures.h"

namespace car_sound_test {

// Hears everything and keeps every sound playing until told.
class RecordingScene final : public SoundScene {
 public:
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
  RecordingScene() { InstallSoundScene(this); }
  ~RecordingScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float) const override { return audible; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    started.push_back(std::string(start.name));
    distances.push_back(start.distance);
    finished = false;
    return std::make_unique<Wave>(finished);
  }
  bool audible = true;
  bool finished = false;
  std::vector<std::string> started;
  std::vector<float> distances;
};

class CarSoundTest : public ground_test::CarTest {
 protected:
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

  car.gearShiftStarted = true;
  car.Sound(false, 0.02f);
  EXPECT_EQ(scene_.started.size(), 1u) << "no second sound while one plays";
  EXPECT_TRUE(car.gearShiftStarted);

  scene_.finished = true;
  car.Sound(false, 0.02f);
  EXPECT_EQ(scene_.started.size(), 2u);

  scene_.finished = true;
  scene_.audible = false;
  car.gearShiftStarted = true;
  car.Sound(false, 0.02f);
  EXPECT_EQ(scene_.started.size(), 2u) << "nothing where the scene hears nothing, as on the server";
  EXPECT_FALSE(car.gearShiftStarted);
}

}  // namespace car_sound_test
